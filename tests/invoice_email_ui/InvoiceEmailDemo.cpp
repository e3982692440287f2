// Shows the invoice e-mail of a sample invoice for looking at by hand:
//   invoice_email_demo FOLDER
// opens the main window on a new practice in a temporary folder, runs
// "Lähetä sähköpostilla..." and saves the screen (ImageMagick's import)
// while the template chooser and then the sending dialog are open, as
// FOLDER/template-chooser.png and FOLDER/send-dialog.png; the dialog is
// then cancelled, so nothing is sent. Not a test; built with the tests so
// that screenshots can be taken under Xvfb.

#include "invoicing/Invoice.h"
#include "invoicing/InvoiceCreation.h"
#include "printouts/Reports.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "storage/LocalSettings.h"
#include "storage/Settings.h"
#include "ui/MainForm.h"
#include "ui/controls/KuvoControls.h"
#include "ui/email/FormSendEmail.h"
#include "ui/main/KuvoApplication.h"
#include "ui/main/KuvoStyle.h"
#include "ui/printouts/FormReportSelection.h"

#include "tests/support/Screenshots.h"

#include "tests/invoice_email_ui/ModalSteps.h"
#include "ui/lists/KuvoListView.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Sets up a sample practice: the e-mail texts, an SMTP account, one user invoice template and a
// client with two visits. It ends with that client's saved invoice as the shown one, which the
// e-mail menu action works on.
void FillPractice(TFormMain& form) {
  TKuvoSettings& settings = *form.Settings();
  settings.SetString(SettingKey::CompanyName, QStringLiteral("Terapia Äijälä"));
  settings.SetString(SettingKey::CompanyAddress, QStringLiteral("Terapiakatu 1\n00100 Helsinki"));
  // The bracketed placeholders are filled in from the shown invoice and the company settings when
  // the sending dialog opens.
  settings.SetString(SettingKey::InvoiceEmailSubject,
                     QStringLiteral("Lasku [InvoiceNumber] - [CompanyName]"));
  settings.SetString(
      SettingKey::InvoiceEmailBody,
      QStringLiteral("Hei [InvoiceName],\n\nliitteenä lasku [InvoiceNumber] käynneistänne. "
                     "Eräpäivä on [InvoiceDueDate] ja summa [InvoiceTotalPayment] euroa; "
                     "käytättehän maksaessa viitenumeroa [InvoiceReferenceNumber].\n\n"
                     "Ystävällisin terveisin\n[CompanyName]\n[CompanyAddress1]\n"
                     "[CompanyAddress2]"));
  TKuvoLocalSettings& local = form.LocalSettings();
  // These values only fill the sender fields of the sending dialog; the dialog is cancelled, so no
  // connection is ever made.
  local.SetValue(LocalKey::SMTPServerName, QStringLiteral("smtp.terapia.fi"));
  local.SetValue(LocalKey::SMTPSenderName, QStringLiteral("Terapia Äijälä"));
  local.SetValue(LocalKey::SMTPSenderAddress, QStringLiteral("laskutus@terapia.fi"));
  local.SetValue(LocalKey::SMTPBCCAddress, QStringLiteral("arkisto@terapia.fi"));
  // A user template next to the built-ins, so that the chooser screenshot shows both kinds.
  form.Session()->Reports().AddReport(ReportKind::Invoice, QStringLiteral("Lasku logolla"));

  TKuvoDatabase& database = *form.Database();
  auto client = TClient::CreateNew(database);
  client->SetLastName(QStringLiteral("Meikäläinen"));
  client->SetFirstNames(QStringLiteral("Matti"));
  client->SetAddress(QStringLiteral("Kauppakatu 1\n00100 Helsinki"));
  client->SetEmail(QStringLiteral("matti.meikalainen@example.com"));
  client->Save();
  // Two visits, on 3 and 17 March, give the invoice two rows.
  for (const int day : {3, 17}) {
    auto visit = TVisit::CreateNew(database, client->ID());
    visit->SetDate(TDateTime::FromDate(2026, 3, day));
    visit->SetPayment(6500);
    visit->SetPaymentVAT(2550);
    visit->SetDescription(QStringLiteral("Hieronta 60 min"));
    visit->Save();
  }
  auto invoice = CreateInvoiceForClient(database, client->ID());
  invoice->Save();
  // Handing the invoice to the session makes it the shown invoice, which the menu action sends.
  form.Session()->TakeInvoice(std::move(invoice));
}

}  // namespace

int main(int argc, char** argv) {
  TKuvoApplication app(argc, argv);
  DemoSetUp(app);
  // The application is built before the check, so a usage error still returns only after the Qt
  // setup.
  if (argc < 2) {
    std::fprintf(stderr, "usage: invoice_email_demo FOLDER\n");
    return 2;
  }
  const QString folder = DemoFolder(argv[1]);
  // The practice's data lives here and is removed when main returns.
  QTemporaryDir data;
  const std::unique_ptr<TFormMain> mainForm = DemoMainForm(data.path());
  if (!mainForm) {
    return 1;
  }
  TFormMain& form = *mainForm;
  FillPractice(form);
  form.setGeometry(90, 40, 1100, 720);
  form.show();
  form.ShowPage(pnInvoiceData);

  // Both modal steps are registered before the action runs, and each acts when a dialog with that
  // name opens. The chooser picks row 0, the first built-in template, and presses OK, which leads
  // to the sending dialog.
  OnModal(form, QStringLiteral("FormReportSelection"), [&folder](QWidget& dialog) {
    DemoScreenshot(folder + QStringLiteral("/template-chooser.png"));
    dialog.findChild<TKuvoListView*>(QStringLiteral("ListBoxReports"))->SelectRow(0);
    dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  });
  OnModal(form, QStringLiteral("FormSendEmail"), [&folder](QWidget& dialog) {
    auto& sendForm = static_cast<TFormSendEmail&>(dialog);
    DemoScreenshot(folder + QStringLiteral("/send-dialog.png"));
    // Cancelling the dialog leaves the invoice unsent and sends nothing.
    sendForm.findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->click();
  });
  // The 300 ms delay lets the shown window appear before the dialogs open over it. quit runs after
  // trigger returns, which ends exec.
  QTimer::singleShot(300, &form, [&form] {
    form.Action(maSendInvoiceEmail)->trigger();
    QApplication::quit();
  });
  return QApplication::exec();
}
