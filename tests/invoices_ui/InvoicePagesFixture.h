#pragma once

#include "foundation/DateTime.h"
#include "invoicing/Invoice.h"
#include "invoicing/ReferenceNumber.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "ui/MainForm.h"
#include "ui/controls/KuvoControls.h"
#include "ui/invoices/InvoiceDataPage.h"
#include "ui/invoices/InvoiceListPage.h"
#include "ui/invoices/InvoiceSearchPage.h"
#include "ui/printouts/FormReportSelection.h"

#include "tests/invoice_email_ui/ModalSteps.h"
#include "tests/support/ListViews.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <vector>

inline std::string S(const QString& text) {
  return text.toStdString();
}

// The main window on a new practice in a temporary folder, the clock at
// 15 March 2024 9:00, with helpers that make clients, visits and invoices
// and reach the three invoice pages.
class InvoicePagesTest : public ::testing::Test {
protected:
  InvoicePagesTest() {
    TMainFormOptions options;
    options.dataFolder = m_folder.Path();
    m_form = std::make_unique<TFormMain>(options);
    m_ui.messages.clear();  // the new database's
  }

  TKuvoDatabase& Db() { return *m_form->Database(); }

  int AddClient(const QString& lastName, const QString& firstNames, int guardianId = 0) {
    auto client = TClient::CreateNew(Db());
    client->SetLastName(lastName);
    client->SetFirstNames(firstNames);
    client->SetAddress(QStringLiteral("Kuusitie 3\n00100 Helsinki"));
    client->SetPhone(QStringLiteral("040 111 2233"));
    client->SetEmail(lastName.toLower() + QStringLiteral("@example.com"));
    client->SetGuardianID(guardianId);
    client->Save();
    return client->ID();
  }

  int AddVisit(int clientId, int payment, const QString& reason = QStringLiteral("Selkäkipu"),
               TDateTime date = TDateTime::FromDateTime(2024, 3, 1, 14, 0, 0), int paid = 0) {
    auto visit = TVisit::CreateNew(Db(), clientId);
    visit->SetDate(date);
    visit->SetReason(reason);
    visit->SetDescription(QStringLiteral("Hoito"));
    visit->SetPayment(payment);
    visit->SetPaymentVAT(2400);
    visit->SetPaid(paid);
    visit->Save();
    return visit->ID();
  }

  // A saved invoice to the client over the visits, with its reference
  // number, due on 29 March 2024.
  int AddInvoice(int clientId, const std::vector<int>& visits, int status = isUnsent) {
    auto client = TClient::Load(Db(), clientId);
    auto invoice = TInvoice::CreateNew(Db(), client.get(), visits);
    invoice->SetReferenceNumber(MakeReferenceNumber(invoice->InvoiceNumber()));
    invoice->SetDueDate(TDateTime::FromDate(2024, 3, 29));
    invoice->SetStatus(status);
    invoice->Save();
    return invoice->ID();
  }

  std::unique_ptr<TInvoice> Stored(int id) { return TInvoice::Load(Db(), id); }

  TInvoiceSearchPage& SearchPage() {
    return *qobject_cast<TInvoiceSearchPage*>(m_form->PagePanel(pnInvoiceSearch));
  }
  TInvoiceListPage& ListPage() {
    return *qobject_cast<TInvoiceListPage*>(m_form->PagePanel(pnInvoiceList));
  }
  TInvoiceDataPage& DataPage() {
    return *qobject_cast<TInvoiceDataPage*>(m_form->PagePanel(pnInvoiceData));
  }
  TKuvoListView& InvoiceList() { return Child<TKuvoListView>(ListPage(), "ListViewInvoices"); }
  TKuvoListView& InvoiceVisitList() {
    return Child<TKuvoListView>(DataPage(), "ListViewInvoiceVisits");
  }

  // The invoice on page 10 as if opened from the list.
  void OpenInvoice(int id) { m_form->Requests().openInvoice(id, false); }

  // "Hae" with every term cleared and the status choice given.
  void SearchAll(int status = 1 /* issAll */) {
    m_form->ShowPage(pnInvoiceSearch);
    SearchPage().ButtonClearInvoiceSearchTermsClick();
    Child<TKuvoComboBox>(SearchPage(), "ComboBoxInvoiceSearchStatus").setCurrentIndex(status);
    SearchPage().ButtonInvoiceSearchClick();
  }

  // Selects the list row of the invoice.
  void SelectRow(int invoiceId) {
    if (InvoiceList().SelectID(invoiceId)) {
      return;
    }
    ADD_FAILURE() << "invoice " << invoiceId << " is not listed";
  }

  // The IDs of the list rows, top to bottom.
  QList<int> ListedIDs() {
    QList<int> ids;
    for (const QString& id : ListColumn(InvoiceList(), TListModel::kIDColumn)) {
      ids.append(id.toInt());
    }
    return ids;
  }

  // The template chooser's step: selects the position and presses OK, or
  // Peruuta.
  void ChooseTemplate(int position, bool ok = true) {
    OnModal(*m_form, QStringLiteral("FormReportSelection"), [position, ok](QWidget& dialog) {
      Child<TKuvoListView>(dialog, "ListBoxReports").SelectRow(position);
      Child<QPushButton>(dialog, ok ? "Button1" : "Button2").click();
    });
  }

  // Lets the event loop run for a while (one-shot timers).
  static void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // The input dialog's step: types the text and presses OK.
  void AnswerInput(const QString& text) {
    OnModal(*m_form, QStringLiteral("FormInputQuery"), [text](QWidget& dialog) {
      dialog.findChild<QLineEdit*>(QStringLiteral("EditInput"))->setText(text);
      dialog.findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
    });
  }

  TTempFolder m_folder;
  TScriptedInteraction m_ui;
  TClockGuard m_clock{TDateTime::FromDateTime(2024, 3, 15, 9, 0, 0)};
  std::unique_ptr<TFormMain> m_form;
};
