#pragma once

#include "invoicing/Invoice.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "storage/Settings.h"
#include "tests/records/RecordsFixture.h"

#include <memory>
#include <vector>

// A new database with helpers that make clients, visits and invoices the
// way the program does.
class TInvoicingTest : public TRecordsTest {
protected:
  int AddClient(const QString& lastName, const QString& firstNames = QString(),
                int guardianId = 0) {
    auto client = TClient::CreateNew(Db());
    client->SetLastName(lastName);
    client->SetFirstNames(firstNames);
    client->SetGuardianID(guardianId);
    client->SetAddress("Kauppakatu 1\n00100 Helsinki");
    client->SetEmail(lastName.toLower() + "@example.com");
    client->Save();
    return client->ID();
  }

  // A visit on the day (midnight unless a time is given) with the fee, paid
  // amount and VAT.
  int AddVisit(int clientId, TDateTime date, int payment, int paid = 0, int vat = 0,
               const QString& description = "Hoito", const QString& reason = "Niskakipu") {
    auto visit = TVisit::CreateNew(Db(), clientId);
    visit->SetDate(date);
    visit->SetPayment(payment);
    visit->SetPaid(paid);
    visit->SetPaymentVAT(vat);
    visit->SetDescription(description);
    visit->SetReason(reason);
    visit->Save();
    return visit->ID();
  }

  // A saved invoice of the client over the visits.
  std::unique_ptr<TInvoice> NewInvoice(int clientId, const std::vector<int>& visits) {
    auto client = TClient::Load(Db(), clientId);
    auto invoice = TInvoice::CreateNew(Db(), client.get(), visits);
    invoice->Save();
    return invoice;
  }

  int SavedInvoice(int clientId, const std::vector<int>& visits, int status = isUnsent,
                   const QString& reference = QString()) {
    auto invoice = NewInvoice(clientId, visits);
    invoice->SetStatus(status);
    invoice->SetReferenceNumber(reference);
    invoice->Save();
    return invoice->ID();
  }

  QString InvoiceColumn(int id, const QString& column) {
    return Raw("select " + column + " from Invoice where ID=" + QString::number(id));
  }
};
