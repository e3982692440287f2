// Shows the settings and printouts pages of a sample practice for looking
// at by hand:
//   settings_pages_demo SETTINGS_FOLDER PRINTOUTS_FOLDER
// opens the main window (1280 x 800) on a practice in a temporary folder,
// saves the screen (ImageMagick's import) on every settings tab, with the
// visit type dialog open, on the printouts page and with the designer
// opened from it, and the two pages again at the smallest window size.
// Nothing is kept. Not a test; built with the tests so that screenshots can
// be taken under Xvfb.

#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "records/VisitType.h"
#include "storage/LocalSettings.h"
#include "storage/Settings.h"
#include "ui/MainForm.h"
#include "ui/lists/KuvoListView.h"
#include "ui/main/KuvoApplication.h"
#include "ui/main/KuvoStyle.h"
#include "ui/printouts/PrintoutsPage.h"
#include "ui/settings/EmailSettingsTab.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/VisitTypeDialog.h"
#include "ui/settings/VisitTypesFrame.h"

#include "tests/support/Screenshots.h"

#include "tests/invoice_email_ui/ModalSteps.h"

#include <QDir>
#include <QEventLoop>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Fills the demo practice through the main window's stores. Company, bank, payment and mail texts
// go to the database settings, and the mail server and visit field heights go to this machine's
// settings. Visit types and report templates are then changed or added, so the pages shot later
// are not empty.
void FillPractice(TFormMain& form) {
  TKuvoSettings& s = *form.Settings();
  s.SetString(SettingKey::CompanyName, QStringLiteral("Fysioterapia Äijälä"));
  s.SetString(SettingKey::CompanyAddress,
              QStringLiteral("Terapiakatu 1 B 12\n00100 Helsinki\npuh. 040 123 4567"));
  s.SetString(SettingKey::CompanyId, QStringLiteral("1234567-8"));
  s.SetString(SettingKey::BankNames, QStringLiteral("Nordea\nOsuuspankki"));
  s.SetString(SettingKey::IBANs, QStringLiteral("FI21 1234 5600 0007 85\nFI79 5000 0120 1234 56"));
  s.SetString(SettingKey::BICs, QStringLiteral("NDEAFIHH\nOKOYFIHH"));
  s.SetString(SettingKey::TermsOfPayment, QStringLiteral("14 päivää netto"));
  s.SetString(SettingKey::PeriodForComplaints, QStringLiteral("7 päivää"));
  s.SetInt(SettingKey::PaymentDays, 14);
  // Amounts are stored in hundredths, as the settings page test shows: 1150 here is shown as
  // "11,5", and the NotificationFee of 500 as "5".
  s.SetInt(SettingKey::InterestOnArrears, 1150);
  s.SetInt(SettingKey::NotificationFee, 500);
  s.SetString(SettingKey::InvoiceEmailSubject,
              QStringLiteral("Lasku [InvoiceNumber] - [CompanyName]"));
  s.SetString(SettingKey::InvoiceEmailBody,
              QStringLiteral("Hei,\n\nliitteenä lasku [InvoiceNumber] käynneistänne.\nEräpäivä on "
                             "[InvoiceDueDate] ja summa [InvoiceTotalPayment] euroa.\n\n"
                             "Ystävällisin terveisin\n[CompanyName]"));
  s.SetString(SettingKey::FirstReminderEmailSubject,
              QStringLiteral("Maksumuistutus: lasku [InvoiceNumber]"));
  s.SetString(SettingKey::FirstReminderEmailBody,
              QStringLiteral("Hei,\n\nemme ole vielä saaneet maksua laskusta [InvoiceNumber].\n"
                             "Liitteenä maksukehotus.\n\nYstävällisin terveisin\n[CompanyName]"));
  s.SetString(SettingKey::SecondReminderEmailSubject,
              QStringLiteral("Toinen maksumuistutus: lasku [InvoiceNumber]"));
  s.SetString(SettingKey::SecondReminderEmailBody,
              QStringLiteral("Hei,\n\nlasku [InvoiceNumber] on edelleen maksamatta.\n\n"
                             "Ystävällisin terveisin\n[CompanyName]"));
  s.SetString(SettingKey::ReceiptEmailSubject, QStringLiteral("Kuitti: [InvoiceNumber]"));
  s.SetString(SettingKey::ReceiptEmailBody,
              QStringLiteral("Hei,\n\nkiitos maksusta. Liitteenä kuitti.\n\n[CompanyName]"));

  TKuvoLocalSettings& local = form.LocalSettings();
  local.SetValue(LocalKey::SMTPServerName, QStringLiteral("smtp.fysioaijala.fi"));
  local.SetValue(LocalKey::SMTPServerPort, 587);
  local.SetValue(LocalKey::SMTPUserName, QStringLiteral("laskutus@fysioaijala.fi"));
  local.SetValue(LocalKey::SMTPSenderName, QStringLiteral("Fysioterapia Äijälä"));
  local.SetValue(LocalKey::SMTPSenderAddress, QStringLiteral("laskutus@fysioaijala.fi"));
  local.SetValue(LocalKey::SMTPBCCAddress, QStringLiteral("arkisto@fysioaijala.fi"));
  // Heights are kept per visit field; the settings test reads 3 for a field with no stored height,
  // so only these two rows differ from the default.
  local.SetValue(LocalKey::VisitFieldHeight(vfExamination), 6);
  local.SetValue(LocalKey::VisitFieldHeight(vfTreatment), 5);

  // Fees and descriptions of the default types, and a disabled one.
  const struct {
    int fee;
    int vat;
    const char* description;
  } fees[] = {
      {7500, 0, "Fysioterapia, ensikäynti 60 min"},  {6000, 0, "Fysioterapia 45 min"},
      {6500, 0, "Lasten fysioterapia, ensikäynti"},  {5500, 0, "Lasten fysioterapia 45 min"},
      {5000, 2550, "Eläinfysioterapia, ensikäynti"}, {4550, 2550, "Eläinfysioterapia 30 min"}};
  TVisitTypes types(*form.Database());
  // Loads the existing types before the loop reads Count() and VisitTypeAtRow().
  types.Query(false);
  // fees has six entries, one per row in the order the query returns them, and the row < 6 bound
  // keeps the index inside it; a practice with fewer types leaves the later entries unused.
  for (int row = 0; row < types.Count() && row < 6; ++row) {
    auto type = types.VisitTypeAtRow(row);
    type->SetFee(fees[row].fee);
    type->SetVAT(fees[row].vat);
    type->SetDescription(QString::fromUtf8(fees[row].description));
    type->Save();
  }
  // The extra type is first saved with its name, fee and field lists, then disabled and saved a
  // second time, so the stored practice holds one disabled type next to the enabled ones.
  TVisitType home(*form.Database());
  home.SetName(QStringLiteral("Kotikäynti"));
  home.SetDescription(QStringLiteral("Kotikäynti, matkakulut sis."));
  home.SetFee(9500);
  home.SetFields1({vfDate, vfVisitReason, vfExamination, vfPayment});
  home.SetFields2({vfTreatment, vfInfo});
  home.SetFields3({vfSummary});
  home.Save();
  home.SetEnabled(false);
  home.Save();

  TReports& reports = form.Session()->Reports();
  TPrintouts& printouts = form.Session()->Printouts();
  reports.AddReport(ReportKind::Client, QStringLiteral("Asiakaskortti ilman kuvia"));
  reports.AddReport(ReportKind::Invoice, QStringLiteral("Lasku logolla"));
  // Index 0 of the invoice reports gets the built-in invoice text as its data; the other added
  // reports carry only a name.
  reports.SetReportData(ReportKind::Invoice, 0, printouts.BuiltInText(brInvoice));
  reports.AddReport(ReportKind::Invoice, QStringLiteral("Huomautus, ruotsinkielinen"));
  reports.AddReport(ReportKind::Monthly, QStringLiteral("Kirjanpitäjälle (lyhyt)"));
}

}  // namespace

// Usage is checked after DemoSetUp. Exit code 2 means missing folder arguments, 1 means no main
// form could be made, and 0 means all screenshots were taken.
int main(int argc, char** argv) {
  TKuvoApplication app(argc, argv);
  DemoSetUp(app);
  if (argc < 3) {
    std::fprintf(stderr, "usage: settings_pages_demo SETTINGS_FOLDER PRINTOUTS_FOLDER\n");
    return 2;
  }
  const QString settingsFolder = DemoFolder(argv[1]);
  const QString printoutsFolder = DemoFolder(argv[2]);
  // The practice lives in a temporary folder that QTemporaryDir removes when data is destroyed, so
  // nothing the demo writes is kept.
  QTemporaryDir data;
  // Set before DemoMainForm, so the variable is already in the environment when the practice in
  // data.path() is opened.
  qputenv("KUVO_PASSPHRASE", "passphrase of the demo");
  const std::unique_ptr<TFormMain> mainForm = DemoMainForm(data.path());
  if (!mainForm) {
    return 1;
  }
  TFormMain& form = *mainForm;
  FillPractice(form);
  // The window is placed and shown before the first screenshot; a DemoPause also follows the later
  // resize.
  form.setGeometry(0, 0, 1280, 800);
  form.show();
  DemoPause(500);

  // The settings tabs.
  form.ShowPage(pnSettings, true);
  auto* settings = qobject_cast<TSettingsPage*>(form.PagePanel(pnSettings));
  QTabWidget* tabs = settings->findChild<QTabWidget*>(QStringLiteral("PageControlSettings"));
  // One name per tab, in tab order. The loop runs to tabs->count(), so this array needs at least
  // that many entries.
  const char* names[] = {"1-company",    "2-bank",    "3-visittypes",
                         "4-fieldsizes", "5-invoice", "6-email"};
  for (int tab = 0; tab < tabs->count(); ++tab) {
    tabs->setCurrentIndex(tab);
    DemoScreenshot(settingsFolder +
                   QStringLiteral("/settings-%1.png").arg(QLatin1String(names[tab])));
  }
  TEmailSettingsTab* email =
      settings->findChild<TEmailSettingsTab*>(QStringLiteral("TabSheetEmailSettings"));
  // Scrolling to the maximum brings the lower part of the e-mail tab into view for the sending
  // screenshot.
  email->verticalScrollBar()->setValue(email->verticalScrollBar()->maximum());
  DemoScreenshot(settingsFolder + QStringLiteral("/settings-6-email-sending.png"));
  email->findChild<QRadioButton*>(QStringLiteral("RadioButtonSendEmailExternal"))->click();
  // The chooser is replaced before the button is clicked. When the program is not in its usual
  // places, the button asks the chooser, which here returns a fixed path instead of opening a
  // dialog.
  email->SetFileChooser([](QWidget*, const QString&, const QString&, const QString&) {
    return QStringLiteral("/usr/bin/thunderbird");
  });
  email->findChild<TKuvoButton*>(QStringLiteral("ButtonThunderbird"))->click();
  DemoScreenshot(settingsFolder + QStringLiteral("/settings-6-email-external.png"));
  // Puts the internal method back, which stores "internal" in this machine's settings, as the
  // settings test shows.
  email->findChild<QRadioButton*>(QStringLiteral("RadioButtonSendEmailKuvo"))->click();

  // The visit type dialog on the first type.
  tabs->setCurrentIndex(2);
  // Tab index 2 is the visit types tab, the third entry of names.
  TVisitTypesFrame* visitTypes =
      settings->findChild<TVisitTypesFrame*>(QStringLiteral("FrameVisitTypes"));
  visitTypes->findChild<TKuvoListView*>(QStringLiteral("ListViewVisitTypes"))->SelectRow(0);
  // The handler is registered before the edit button is clicked. The dialog is modal, so the
  // callback takes the screenshot and cancels the dialog, which lets ButtonEditVisitTypeClick
  // return.
  OnModal(form, QStringLiteral("FormVisitType"), [&settingsFolder](QWidget& dialog) {
    DemoScreenshot(settingsFolder + QStringLiteral("/settings-3-visittype-dialog.png"));
    static_cast<TVisitTypeDialog&>(dialog)
        .findChild<QPushButton*>(QStringLiteral("ButtonCancel"))
        ->click();
  });
  visitTypes->ButtonEditVisitTypeClick();

  // The printouts page, and the designer opened from its invoice list.
  form.ShowPage(pnPrintouts, true);
  DemoScreenshot(printoutsFolder + QStringLiteral("/printouts-page.png"));
  auto* printouts = qobject_cast<TPrintoutsPage*>(form.PagePanel(pnPrintouts));
  auto* invoices = printouts->findChild<TKuvoListView*>(QStringLiteral("ListBoxInvoiceReports"));
  // Row 3 of the invoice list is selected before the user-template screenshot, and the same
  // selection is the one activated below.
  invoices->SelectRow(3);
  DemoScreenshot(printoutsFolder + QStringLiteral("/printouts-page-user-template.png"));
  // The designer is resized to the main window's 1280 x 800 before its screenshot, and is closed
  // so that the emit below returns.
  OnModal(form, QStringLiteral("ReportDesigner"), [&printoutsFolder](QWidget& dialog) {
    dialog.setGeometry(0, 0, 1280, 800);
    DemoScreenshot(printoutsFolder + QStringLiteral("/printouts-designer.png"));
    dialog.close();
  });
  // Activating the selected row opens the designer as a modal window, which the OnModal handler
  // above captures and closes.
  emit invoices->RowActivated();

  // The smallest window.
  form.setGeometry(0, 0, 400, 300);
  DemoPause(300);
  DemoScreenshot(printoutsFolder + QStringLiteral("/printouts-page-400x300.png"));
  form.ShowPage(pnSettings, true);
  tabs->setCurrentIndex(4);
  DemoScreenshot(settingsFolder + QStringLiteral("/settings-5-invoice-400x300.png"));
  // mainForm is declared after data, so it is destroyed first and the practice is closed before
  // its temporary folder is removed.
  return 0;
}
