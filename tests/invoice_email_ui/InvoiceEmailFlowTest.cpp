// The printouts in the main window and the invoice e-mail from its menu:
// the template chooser, the sending dialog against a real SMTP server, the
// invoice made sent.

#include "invoicing/Invoice.h"
#include "invoicing/Invoices.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "records/Visits.h"
#include "session/Session.h"
#include "storage/KuvoDatabase.h"
#include "storage/LocalSettings.h"
#include "storage/Settings.h"
#include "ui/MainForm.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/email/FormSendEmail.h"
#include "ui/email/InvoiceEmailFlow.h"
#include "ui/printouts/FormReportSelection.h"

#include "tests/email/MailTestHome.h"
#include "tests/email/SmtpTestServer.h"
#include "tests/invoice_email/EmailTestSupport.h"
#include "tests/invoice_email_ui/ModalSteps.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Widgets.h"
#include "ui/lists/KuvoListView.h"

#include <QAction>
#include <QTimer>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

class InvoiceEmailFlow : public ::testing::Test {
protected:
  InvoiceEmailFlow() {
    TMainFormOptions options;
    options.dataFolder = m_folder.Path();
    m_form = std::make_unique<TFormMain>(options);
    TKuvoSettings& settings = *m_form->Settings();
    settings.SetString(SettingKey::InvoiceEmailSubject, "Lasku [InvoiceNumber]");
    settings.SetString(SettingKey::InvoiceEmailBody, "Hei [InvoiceName],\nliitteenä lasku.");
    settings.SetString(SettingKey::FirstReminderEmailSubject, "Muistutus [InvoiceNumber]");
    m_client = AddClient("Virtanen", "Aino");
    m_ui.messages.clear();  // the new database's
  }

  int AddClient(const QString& lastName, const QString& firstNames) {
    auto client = TClient::CreateNew(*m_form->Database());
    client->SetLastName(lastName);
    client->SetFirstNames(firstNames);
    client->SetEmail(lastName.toLower() + "@example.com");
    client->Save();
    return client->ID();
  }

  // A saved, unsent invoice of the client over one new visit.
  int AddInvoice(int clientId, int payment) {
    auto visit = TVisit::CreateNew(*m_form->Database(), clientId);
    visit->SetDate(TDateTime::FromDate(2024, 3, 1));
    visit->SetPayment(payment);
    visit->SetDescription("Hoito");
    visit->Save();
    auto client = TClient::Load(*m_form->Database(), clientId);
    auto invoice = TInvoice::CreateNew(*m_form->Database(), client.get(), {visit->ID()});
    invoice->Save();
    return invoice->ID();
  }

  void ShowInvoice(int id) {
    m_form->Session()->TakeInvoice(TInvoice::Load(*m_form->Database(), id));
    m_form->ShowPage(pnInvoiceData);
  }

  // The chooser's step: selects the position and presses OK, or Peruuta.
  void ChooseOnDialog(int position, bool ok = true) {
    OnModal(*m_form, QStringLiteral("FormReportSelection"), [this, position, ok](QWidget& dialog) {
      auto& list = Child<TKuvoListView>(dialog, "ListBoxReports");
      m_chooserItems = list.RowCount();
      list.SelectRow(position);
      Child<QPushButton>(dialog, ok ? "Button1" : "Button2").click();
    });
  }

  TTempFolder m_folder;
  TOwnTempDir m_tmp;
  TMailTestHome m_home;
  TScriptedInteraction m_ui;
  TClockGuard m_clock{TDateTime::FromDateTime(2024, 3, 15, 9, 0, 0)};
  std::unique_ptr<TFormMain> m_form;
  int m_client = 0;
  int m_chooserItems = 0;
};

/// "Lähetä sähköpostilla..." of the invoice menu on the invoice page: the
/// chooser offers the invoice templates, the sending dialog opens filled for the shown invoice
/// with the chosen printout attached, and once the message has gone the
/// unsent invoice is sent and saved, and the choice is remembered.
TEST_F(InvoiceEmailFlow, MenuSendsTheShownInvoice) {
  TSmtpTestServer server({});
  TMailTestHome::StoreAccount(m_form->LocalSettings(), server.Port(), ssNone);
  m_form->Session()->Reports().AddReport(ReportKind::Invoice, "Oma lasku");
  const int id = AddInvoice(m_client, 8500);
  ShowInvoice(id);
  QAction* action = m_form->Action(maSendInvoiceEmail);

  // On the invoice list the shown invoice need not be the selected row:
  // the menu leaves it to the list.
  m_form->ShowPage(pnInvoiceList);
  ASSERT_TRUE(action->isEnabled());
  bool opened = false;
  QTimer::singleShot(0, m_form.get(), [&opened] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      opened = true;
      dialog->close();
    }
  });
  action->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(opened);

  m_form->ShowPage(pnInvoiceData);

  ChooseOnDialog(1);
  QString attachment;
  OnModal(*m_form, QStringLiteral("FormSendEmail"), [&attachment](QWidget& dialog) {
    auto& form = static_cast<TFormSendEmail&>(dialog);
    EXPECT_EQ(S(Child<TKuvoEdit>(form, "EditSender").text()), "Terapia Äijälä <t@terapia.fi>");
    EXPECT_EQ(S(Child<TKuvoEdit>(form, "EditRecipient").text()), "virtanen@example.com");
    EXPECT_EQ(S(Child<TKuvoEdit>(form, "EditSubject").text()), "Lasku 1");
    EXPECT_EQ(S(Child<TKuvoMemo>(form, "MemoMessage").toPlainText()),
              "Hei Virtanen, Aino,\nliitteenä lasku.");
    attachment = Child<TKuvoEdit>(form, "EditAttachment").text();
    Child<TKuvoButton>(form, "ButtonSendEmail").click();
  });
  action->trigger();

  EXPECT_EQ(m_chooserItems, 4);
  EXPECT_TRUE(m_ui.messages.isEmpty() && m_ui.errors.isEmpty())
      << S((m_ui.messages + m_ui.errors).join(';'));
  EXPECT_TRUE(attachment.endsWith("/Lasku_1.pdf")) << S(attachment);
  EXPECT_EQ(m_form->Session()->ShownInvoice()->Status(), isSent);
  EXPECT_FALSE(m_form->Session()->ShownInvoice()->Modified());
  EXPECT_EQ(m_form->LocalSettings().GetValue(SelectedReportKey(ReportKind::Invoice), 0), 1);
  ASSERT_EQ(server.Messages().size(), 1);
  const QJsonObject message = server.Messages().constFirst();
  EXPECT_EQ(S(ReceivedPart(message, 1).value("filename").toString()), "Lasku_1.pdf");
  EXPECT_TRUE(PdfText(ReceivedPayload(message, 1)).contains("MAKSUKEHOTUS"));
}

/// Nothing is sent and the invoice stays unsent when the chooser is
/// cancelled (no sending dialog opens) or when the mail program has no
/// command; with no invoice shown the flow does nothing at all.
TEST_F(InvoiceEmailFlow, CancelAndMissingCommand) {
  EXPECT_FALSE(EmailShownInvoice(m_form->Practice(), *m_form->Session()));
  ShowInvoice(AddInvoice(m_client, 8500));

  ChooseOnDialog(2, false);
  EXPECT_FALSE(EmailShownInvoice(m_form->Practice(), *m_form->Session()));
  EXPECT_EQ(m_form->LocalSettings().GetValue(SelectedReportKey(ReportKind::Invoice), 0), 2);

  m_form->LocalSettings().SetValue(LocalKey::EmailSendMethod, QStringLiteral("external"));
  ChooseOnDialog(0);
  EXPECT_FALSE(EmailShownInvoice(m_form->Practice(), *m_form->Session()));
  EXPECT_EQ(m_ui.messages,
            QStringList{"Sähköpostin lähetyskomentoa ei ole määritelty. Tarkista asetukset."});
  EXPECT_EQ(m_form->Session()->ShownInvoice()->Status(), isUnsent);
}

/// The window's printouts hold the built-in templates captured at start
/// and read the window's records: an invoice-list printout opens each
/// listed invoice as the shown one (saving the one shown before), so the
/// last listed invoice is shown afterwards; a client opened by a printout
/// comes with its visit list.
TEST_F(InvoiceEmailFlow, PrintoutsReadTheWindow) {
  TPrintouts& printouts = m_form->Session()->Printouts();
  for (int report = 0; report < kBuiltInReportCount; ++report) {
    EXPECT_TRUE(
        printouts.BuiltInText(static_cast<TBuiltInReport>(report)).startsWith(QLatin1Char('<')));
  }
  const int first = AddInvoice(m_client, 8500);
  AddInvoice(AddClient("Korhonen", "Eino"), 6000);
  ShowInvoice(first);
  m_form->Session()->ShownInvoice()->SetPhone("040 123");

  TInvoices& search = m_form->Session()->Invoices();
  search.SetStatus(issAll);
  search.Search(istCreateDate, true);
  ASSERT_EQ(search.Count(), 2);
  TReport& report = printouts.StartInvoiceListPrintout(
      printouts.TemplateText(m_form->Session()->Reports(), ReportKind::InvoiceList, 0),
      InvoiceListSearchTerms(search));
  ASSERT_TRUE(report.Prepare()) << S(report.PrepareError());
  EXPECT_EQ(m_form->Session()->ShownInvoice()->ID(), search.ID(1));
  EXPECT_EQ(S(TInvoice::Load(*m_form->Database(), first)->Phone()), "040 123");

  TSession& pages = *m_form->Session();
  EXPECT_EQ(pages.VisitRowCount(), 0);
  pages.ShowClient(m_client);
  EXPECT_EQ(m_form->Session()->ShownClient()->ID(), m_client);
  ASSERT_EQ(pages.VisitRowCount(), 1);
  EXPECT_EQ(TVisit::Load(*m_form->Database(), pages.VisitRowID(0))->ClientID(), m_client);
}

}  // namespace
