/*
 * Makes a new invoice for a client's payer, changes an invoice's number together with its
 * reference, and works out overdue fees. CreateInvoiceForClient picks the visits, creates the
 * invoice, sets its due date and reference, and saves it, all inside one transaction. If anything
 * throws, an invoice already created is told to Forget and the exception goes on to the caller.
 * The overdue fees are first computed as the text the field shows. The cents value is then parsed
 * back from that same text, so both forms always agree.
 */
#include "invoicing/InvoiceCreation.h"

#include "foundation/Clock.h"
#include "foundation/DecimalNumber.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "invoicing/Amounts.h"
#include "invoicing/Invoice.h"
#include "invoicing/ReferenceNumber.h"
#include "records/Client.h"
#include "records/Visits.h"
#include "storage/Settings.h"
#include "storage/Transaction.h"

#include <cmath>
#include <limits>

// DateOnly drops the time of day. A call at 10:30 with 14 payment days gives midnight 14 days
// later.
TDateTime DueDateForNewInvoice(const TKuvoSettings& settings, TDateTime today) {
  return today.DateOnly().AddDays(
      settings.GetInt(SettingKey::PaymentDays, SettingDefault::PaymentDaysForNewInvoice));
}

std::unique_ptr<TInvoice> CreateInvoiceForClient(TKuvoDatabase& database, int clientId) {
  std::unique_ptr<TInvoice> invoice;
  {
    // The visits are chosen under the write lock, so another program (or
    // another kuvo-cli) making an invoice at the same time waits and then
    // finds them invoiced.
    TTransaction transaction(database);
    try {
      std::unique_ptr<TClient> payer = TClient::Load(database, clientId);
      // Only one step is taken: if the guardian has a guardian of its own, that one is not
      // followed.
      if (payer->GuardianID() != 0) {
        payer = TClient::Load(database, payer->GuardianID());
      }
      TVisits visits(database);
      // When Query yields false, invoice stays null. The transaction still commits, and the
      // message is shown after the block.
      if (visits.Query(vstDate, true, payer->ID(), false, true, true)) {
        std::vector<int> visitIds;
        visitIds.reserve(static_cast<size_t>(visits.Count()));
        for (int row = 0; row < visits.Count(); ++row) {
          visitIds.push_back(visits.ID(row));
        }
        invoice = TInvoice::CreateNew(database, payer.get(), visitIds);
        const TKuvoSettings settings(database);
        invoice->SetDueDate(DueDateForNewInvoice(settings, KuvoClock::Today()));
        const int form =
            settings.GetInt(SettingKey::ReferenceNumberForm, SettingDefault::ReferenceNumberForm);
        // Any setting value other than rfCreditor falls back to the national form.
        invoice->SetReferenceNumber(MakeReferenceNumber(
            invoice->InvoiceNumber(), form == rfCreditor ? rfCreditor : rfNational));
        invoice->Save();
        // "Peru muutokset" returns to the invoice as created.
        invoice->FinishCreation();
      }
      // Commit runs even when no invoice was made, so the lock taken for choosing visits ends
      // normally.
      transaction.Commit();
    } catch (...) {
      // Commit is not reached on this path. An invoice object created before the failure is passed
      // to Forget before the exception propagates.
      if (invoice) {
        invoice->Forget();
      }
      throw;
    }
  }
  // The message is shown only after the transaction block has closed.
  if (!invoice) {
    ShowMessage(Msg("rsnoinvoicablevisits"));
  }
  return invoice;
}

bool ChangeInvoiceNumber(TInvoice& invoice, const QString& enteredText) {
  if (enteredText.isEmpty()) {
    return false;
  }
  const int number = ParseInvoiceNumber(enteredText);
  if (number <= 0) {
    ShowMessage(Msg("rsinvalidinvoicenumber"));
    return false;
  }
  // The new reference keeps the form the invoice carries.
  const bool creditor = IsCreditorReference(invoice.ReferenceNumber());
  invoice.SetInvoiceNumber(number);
  invoice.SetReferenceNumber(MakeReferenceNumber(number, creditor ? rfCreditor : rfNational));
  return true;
}

QString CalculateOverdueFeesText(const TInvoice& invoice, const TKuvoSettings& settings,
                                 TDateTime today) {
  if (!IsDateSet(invoice.DueDate())) {
    return DecimalText(0.0, 2);
  }
  // Whole days from the due date to today's midnight. A due date 9 days back gives 9, and one not
  // yet reached gives a negative count.
  const double days = std::trunc(today.DateOnly().Value() - invoice.DueDate().Value());
  const double open = static_cast<double>(invoice.OpenTotal(pttTotalWithVAT)) / 100.0;
  const int rate = settings.GetInt(SettingKey::InterestOnArrears,
                                   SettingDefault::InterestOnArrearsInCalculation);
  // With rate 800, open 100.00 and 36 days: 36 × (800 × 100 / 10000) / 360 = 0.80.
  double fees = days * (rate * open / 10000.0) / 360.0;
  // A negative count of days gives negative interest, which is held at zero.
  if (fees < 0) {
    fees = 0;
  }
  // The fee setting is in cents and is added only once at least one whole day has passed, so 500
  // adds 5.00.
  if (days > 0) {
    fees += settings.GetInt(SettingKey::NotificationFee, SettingDefault::NotificationFee) / 100.0;
  }
  return DecimalText(fees, 2);
}

int CalculateOverdueFees(const TInvoice& invoice, const TKuvoSettings& settings, TDateTime today) {
  // The cents come from parsing the displayed text, so they match the two-decimal rounding that
  // DecimalText applied.
  return OverdueFeesFromText(CalculateOverdueFeesText(invoice, settings, today));
}

int OverdueFeesFromText(const QString& text) {
  // An unparsable text, or a value outside the int range, both give 0 rather than an error.
  const std::optional<qint64> cents = ParseHundredths(text, drRounded);
  if (!cents || *cents > std::numeric_limits<int>::max() ||
      *cents < std::numeric_limits<int>::min()) {
    return 0;
  }
  return static_cast<int>(*cents);
}

QString OverdueFeesText(int cents) {
  return MoneyText(cents);
}
