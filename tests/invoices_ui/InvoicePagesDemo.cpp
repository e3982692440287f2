// Shows the invoice pages of a sample practice for looking at by hand:
//   invoices_ui_demo FOLDER [WIDTH HEIGHT]
// opens the main window on a new practice in a temporary folder, with
// invoices in every status, a guardian's invoice for the visits of her
// children and an overdue invoice with its fees, and saves the screen
// (ImageMagick's import) on the search page, the list page, the data page,
// the payment batch dialog after a run and the export dialog, as PNG
// files in FOLDER. Not a test; built with the tests so that screenshots
// can be taken under Xvfb.

#include "foundation/Clock.h"
#include "invoicing/Invoice.h"
#include "invoicing/InvoiceCreation.h"
#include "invoicing/ReferenceNumber.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "storage/Settings.h"
#include "ui/MainForm.h"
#include "ui/controls/KuvoControls.h"
#include "ui/invoices/InvoiceBatchForm.h"
#include "ui/invoices/InvoiceDataPage.h"
#include "ui/invoices/InvoiceExportDialog.h"
#include "ui/invoices/InvoiceListPage.h"
#include "ui/invoices/InvoiceSearchPage.h"
#include "ui/lists/KuvoListView.h"
#include "ui/main/KuvoApplication.h"
#include "ui/main/KuvoStyle.h"

#include "tests/invoice_email_ui/ModalSteps.h"
#include "tests/support/Screenshots.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Holds the IDs of the two invoices that FillPractice makes for later use: the overdue one, whose
// fees main computes and whose exact due the bank file pays, and the one made through the
// guardian's child. Both stay 0 until FillPractice sets them.
struct TSample {
  int overdueInvoice = 0;
  int guardianInvoice = 0;
};

// Wraps the form's database so each sample record is made with one call and saved at once, before
// its ID is returned.
class TDemoPractice {
public:
  explicit TDemoPractice(TFormMain& form) : m_form(form), m_db(*form.Database()) {}

  // A guardian of 0 is the default for a client with no guardian; a child passes the guardian's
  // ID. Returns the ID given on Save.
  int Client(const QString& last, const QString& first, const QString& address,
             const QString& phone, const QString& email, int guardian = 0) {
    auto client = TClient::CreateNew(m_db);
    client->SetLastName(last);
    client->SetFirstNames(first);
    client->SetAddress(address);
    client->SetPhone(phone);
    client->SetEmail(email);
    client->SetGuardianID(guardian);
    client->Save();
    return client->ID();
  }

  void Visit(int client, int daysAgo, const QString& reason, const QString& description,
             int payment, int vat = 0) {
    auto visit = TVisit::CreateNew(m_db, client);
    // Places the visit daysAgo days before today at hour 9 + daysAgo % 7, with the value counted
    // in days as the /24 implies. A visit 62 days ago gives 62 % 7 = 6, so it falls at 15 o'clock.
    // This spreads the times over the day.
    visit->SetDate(
        TDateTime(KuvoClock::Today().AddDays(-daysAgo).Value() + (9.0 + daysAgo % 7) / 24));
    visit->SetReason(reason);
    visit->SetDescription(description);
    visit->SetPayment(payment);
    visit->SetPaymentVAT(vat);
    visit->Save();
  }

  // "Tee lasku" for the client made daysAgo, with the status reached.
  int Invoice(int client, int daysAgo, int status) {
    // Turns the clock back so the invoice is dated daysAgo days earlier, then fixes it again at
    // the saved moment. Since main has already fixed the clock, Now() is that fixed moment and the
    // restore returns to it exactly.
    const TDateTime today = KuvoClock::Now();
    KuvoClock::SetFixed(today.AddDays(-daysAgo));
    auto invoice = CreateInvoiceForClient(m_db, client);
    invoice->SetStatus(status);
    invoice->Save();
    KuvoClock::SetFixed(today);
    return invoice->ID();
  }

private:
  TFormMain& m_form;
  TKuvoDatabase& m_db;
};

// The company and fee settings are written before any client, visit or invoice is made.
TSample FillPractice(TFormMain& form) {
  TKuvoSettings& settings = *form.Settings();
  settings.SetString(SettingKey::CompanyName, QStringLiteral("Terapia Äijälä"));
  settings.SetString(SettingKey::CompanyAddress, QStringLiteral("Terapiakatu 1\n00100 Helsinki"));
  settings.SetInt(SettingKey::InterestOnArrears, 950);
  settings.SetInt(SettingKey::NotificationFee, 500);
  settings.SetInt(SettingKey::PaymentDays, 14);

  TDemoPractice p(form);
  TSample sample;
  // Aino's two visits come before her invoice, which is made 50 days ago and marked sent, so its
  // 14 payment days have long run out.
  const int aino = p.Client("Virtanen", "Aino Maria", "Kauppakatu 12 B 7\n00100 Helsinki",
                            "040 123 4567", "aino.virtanen@example.com");
  p.Visit(aino, 62, "Alaselkäkipu", "Hieronta 60 min", 6500, 2550);
  p.Visit(aino, 55, "Alaselkäkipu, kontrolli", "Hieronta 60 min", 6500, 2550);
  sample.overdueInvoice = p.Invoice(aino, 50, isSent);

  // Pirjo is the guardian of Eetu and Ella. The invoice is made through Ella after all four visits
  // exist and is kept as guardianInvoice.
  const int pirjo = p.Client("Korhonen", "Pirjo", "Koivukuja 4\n02100 Espoo", "050 765 4321",
                             "pirjo.korhonen@example.com");
  const int eetu = p.Client("Korhonen", "Eetu", "Koivukuja 4\n02100 Espoo", "", "", pirjo);
  const int ella = p.Client("Korhonen", "Ella", "Koivukuja 4\n02100 Espoo", "", "", pirjo);
  p.Visit(pirjo, 48, "Niskan jäykkyys", "Osteopaattinen hoito", 7500);
  p.Visit(eetu, 47, "Polven kuntoutus", "Fysioterapia 45 min", 5500);
  p.Visit(ella, 47, "Ryhtiongelmat", "Fysioterapia 45 min", 5500);
  p.Visit(eetu, 40, "Polven kuntoutus, kontrolli", "Fysioterapia 45 min", 5500);
  sample.guardianInvoice = p.Invoice(ella, 38, isFirstReminder);

  struct {
    const char* last;
    const char* first;
    const char* address;
    const char* reason;
    int daysAgo;
    int status;
  } others[] = {
      {"Mäkinen", "Liisa", "Rantatie 3\n33100 Tampere", "Olkapään kipu", 44, isPaid},
      {"Nieminen", "Pekka", "Mäntypolku 8\n20100 Turku", "Päänsärky", 2, isUnsent},
      {"Hämäläinen", "Jukka", "Asemakatu 21\n40100 Jyväskylä", "Lonkkakipu", 120, isInCollection},
      {"Laine", "Sari", "Puistokatu 5 A 3\n90100 Oulu", "Iskias", 75, isSecondReminder},
      {"Heikkinen", "Timo", "Tehtaankatu 9\n15100 Lahti", "Nilkan nyrjähdys", 30, isAnnulled},
      {"Koskinen", "Anna", "Satamakatu 14\n28100 Pori", "Jännityspäänsärky", 9, isSent},
      {"Järvinen", "Matti", "Kirkkokatu 2\n80100 Joensuu", "Selän jumi", 20, isPaid},
      {"Lehtonen", "Kaisa", "Hallituskatu 6\n33200 Tampere", "Tenniskyynärpää", 5, isSent},
  };
  for (const auto& other : others) {
    const QString last = QString::fromUtf8(other.last);
    const int id =
        p.Client(last, QString::fromUtf8(other.first), QString::fromUtf8(other.address),
                 QStringLiteral("044 555 0%1").arg(other.daysAgo, 3, 10, QLatin1Char('0')),
                 last.toLower() + QStringLiteral("@example.com"));
    p.Visit(id, other.daysAgo + 6, QString::fromUtf8(other.reason),
            QStringLiteral("Hieronta 45 min"), 5200, 2550);
    p.Invoice(id, other.daysAgo, other.status);
  }
  return sample;
}

// A statement of the bank in the default layout: the Aino Virtanen invoice
// paid to the cent, one with a wrong amount, one unknown reference, one
// for an unsent invoice and an outgoing payment (left out).
QString WriteBankFile(TFormMain& form, const QString& folder, const TSample& sample) {
  // The due is the open total with VAT plus the overdue fees, in cents. For example, 13000 cents
  // print as 130.00, using the locale's decimal separator.
  const auto invoice = [&form](int id) { return TInvoice::Load(*form.Database(), id); };
  const auto dueOf = [](const TInvoice& i) {
    return QLocale().toString((i.OpenTotal(pttTotalWithVAT) + i.OverdueFees()) / 100.0, 'f', 2);
  };
  const QString today =
      QLocale().toString(KuvoClock::Today().ToQDate(), QStringLiteral("d.M.yyyy"));
  const auto aino = invoice(sample.overdueInvoice);
  const auto pirjo = invoice(sample.guardianInvoice);
  // Finds the first unsent invoice by loading IDs from 1 upward. A failing load ends the search,
  // since it is taken as the end of the stored IDs. In FillPractice only Nieminen's invoice is
  // unsent, which matches the row paid by NIEMINEN PEKKA.
  int unsent = 0;
  for (int id = 1; id < 40; ++id) {
    try {
      if (invoice(id)->Status() == isUnsent) {
        unsent = id;
        break;
      }
    } catch (const std::exception&) {
      break;
    }
  }
  // The first line holds the column names and the rest are rows separated by semicolons. Aino's
  // reference uses its comparison form after leading zeros, while Pirjo's uses the reference as
  // stored.
  const QString lines[] = {
      QStringLiteral("Kirjauspäivä;Arvopäivä;Määrä;Laji;Selitys;Saaja/Maksaja;Tili;Viite"),
      QStringLiteral("%1;%1;%2;710;VIITESIIRTO;VIRTANEN AINO;FI21 1234 5600 0007 85;0000000000%3")
          .arg(today, dueOf(*aino), ReferenceComparisonForm(aino->ReferenceNumber())),
      QStringLiteral("%1;%1;180,00;710;VIITESIIRTO;KORHONEN PIRJO;FI21 1234 5600 0007 85;%2")
          .arg(today, pirjo->ReferenceNumber()),
      QStringLiteral("%1;%1;-45,90;106;TILISIIRTO;HELEN OY;FI21 1234 5600 0007 85;"
                     "1 23455 00987")
          .arg(today),
      QStringLiteral("%1;%1;52,00;710;VIITESIIRTO;NIEMINEN PEKKA;FI21 1234 5600 0007 85;%2")
          .arg(today, invoice(unsent)->ReferenceNumber()),
      QStringLiteral("%1;%1;65,00;710;VIITESIIRTO;AALTO ERKKI;FI21 1234 5600 0007 85;4 56781")
          .arg(today),
  };
  const QString path = folder + QStringLiteral("/tiliote.csv");
  QFile file(path);
  // If the file cannot be opened, nothing is written, but the path is still returned.
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    for (const QString& line : lines) {
      file.write(line.toUtf8() + '\n');
    }
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  TKuvoApplication app(argc, argv);
  DemoSetUp(app);
  // With no folder given, the program prints its usage and exits with 2.
  if (argc < 2) {
    std::fprintf(stderr, "usage: invoices_ui_demo FOLDER [WIDTH HEIGHT]\n");
    return 2;
  }
  const QString folder = DemoFolder(argv[1]);
  // A size is used only when both WIDTH and HEIGHT are given; a lone WIDTH falls back to 1280x800.
  // Only then do the file names get a suffix, as in "2-list-1024x768.png".
  const int width = argc > 3 ? QString::fromLocal8Bit(argv[2]).toInt() : 1280;
  const int height = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 800;
  const QString suffix = argc > 3 ? QStringLiteral("-%1x%2").arg(width).arg(height) : QString();
  // The practice lives in a temporary folder that Qt removes when data goes out of scope at the
  // end of main.
  QTemporaryDir data;
  const std::unique_ptr<TFormMain> mainForm = DemoMainForm(data.path());
  if (!mainForm) {
    return 1;
  }
  TFormMain& form = *mainForm;
  // Freezing the clock gives every relative date in FillPractice and the bank file the same today.
  KuvoClock::SetFixed(KuvoClock::Now());
  const TSample sample = FillPractice(form);
  form.setGeometry(0, 0, width, height);
  form.show();

  const auto shot = [&](const QString& name) {
    DemoScreenshot(folder + QLatin1Char('/') + name + suffix + QStringLiteral(".png"));
  };
  // The steps run from the event loop 300 ms after show(), so the window is on screen before the
  // first shot.
  QTimer::singleShot(300, &form, [&] {
    auto& search = *qobject_cast<TInvoiceSearchPage*>(form.PagePanel(pnInvoiceSearch));
    auto& list = *qobject_cast<TInvoiceListPage*>(form.PagePanel(pnInvoiceList));
    auto& dataPage = *qobject_cast<TInvoiceDataPage*>(form.PagePanel(pnInvoiceData));
    form.ShowPage(pnInvoiceSearch, true);
    shot(QStringLiteral("1-search"));

    search.findChild<TKuvoComboBox*>(QStringLiteral("ComboBoxInvoiceSearchStatus"))
        ->setCurrentIndex(1);  // "Kaikki"
    search.ButtonInvoiceSearchClick();
    shot(QStringLiteral("2-list"));

    // The overdue invoice with its fees.
    dataPage.ShowInvoice(sample.overdueInvoice);
    dataPage.findChild<TKuvoButton*>(QStringLiteral("ButtonCalculateOverdueFees"))->click();
    form.Session()->SaveInvoice();

    // The guardian's invoice for her own and her children's visits.
    auto* rows = list.findChild<TKuvoListView*>(QStringLiteral("ListViewInvoices"));
    // The guardian invoice is selected in the list that the search filled, then opened through the
    // list page like a user would.
    rows->SelectID(sample.guardianInvoice);
    list.OpenSelectedInvoice();
    dataPage.findChild<TKuvoButton*>(QStringLiteral("ButtonCalculateOverdueFees"))->click();
    shot(QStringLiteral("3-data"));
    // The overdue invoice is shown again for a second data-page shot, after the guardian invoice.
    dataPage.ShowInvoice(sample.overdueInvoice);
    shot(QStringLiteral("3-data-overdue"));

    // The batch, export and pop-up shots are taken only at the default size.
    if (suffix.isEmpty()) {
      const QString bankFile = WriteBankFile(form, data.path(), sample);
      // The handler is registered before the dialog opens, because the modal dialog blocks the
      // call that opens it. The file chooser is replaced so no file dialog appears. Rejecting the
      // dialog lets ActionMarkInvoicesAsPaidExecute return.
      OnModal(form, QStringLiteral("InvoiceBatchForm"), [&](QWidget& dialog) {
        auto& batch = static_cast<TInvoiceBatchForm&>(dialog);
        batch.SetFileChooser([&](QWidget*, const QString&) { return bankFile; });
        batch.findChild<QPushButton*>(QStringLiteral("ButtonLoadFile"))->click();
        batch.findChild<QPushButton*>(QStringLiteral("ButtonAddRows"))->click();
        batch.findChild<QPushButton*>(QStringLiteral("ButtonMarkAsPaid"))->click();
        shot(QStringLiteral("4-batch"));
        batch.reject();
      });
      search.ActionMarkInvoicesAsPaidExecute();

      // GoBack leaves the page the batch run left showing; the export dialog is then opened from
      // the list page and closed with the same modal handling.
      form.GoBack();
      OnModal(form, QStringLiteral("InvoiceExportDialog"), [&](QWidget& dialog) {
        shot(QStringLiteral("5-export"));
        static_cast<QDialog&>(dialog).reject();
      });
      list.ButtonInvoiceListExportClick();
      // Row 2 is selected and the pop-up menu opens at the center of that row's name cell. The
      // menu is closed after its shot, before the program quits.
      rows->SelectRow(2);
      list.findChild<QMenu*>(QStringLiteral("PopupMenuInvoice"))
          ->popup(rows->viewport()->mapToGlobal(
              rows->visualRect(rows->Model().index(2, TInvoiceListPage::icName)).center()));
      shot(QStringLiteral("6-popup"));
      list.findChild<QMenu*>(QStringLiteral("PopupMenuInvoice"))->close();
    }
    // Quitting ends QApplication::exec, so main returns its result.
    QApplication::quit();
  });
  return QApplication::exec();
}
