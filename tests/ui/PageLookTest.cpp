// Nothing of a page is cut at the smallest window the program is made for:
// with a practice's long real-world data, at 800 × 600 and at 1280 × 800,
// every page of the main window (each tab of a tabbed page) and the separate
// windows show all their controls without a sideways scroll bar, and every
// button is at least as wide as its caption needs, in Finnish and in
// English. With KUVO_SCREENSHOT_DIR set, each view is also saved there (in
// a folder per language) as a PNG for looking at.

#include "foundation/Clock.h"
#include "foundation/KuvoPoTranslator.h"
#include "invoicing/Invoice.h"
#include "invoicing/InvoiceCreation.h"
#include "printouts/PrintPages.h"
#include "printouts/Printouts.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitType.h"
#include "reportdesigner/ReportDesigner.h"
#include "reportdesigner/ReportPreview.h"
#include "session/Session.h"
#include "storage/Settings.h"
#include "tests/support/TestSupport.h"
#include "ui/FormAbout.h"
#include "ui/FormInputQuery.h"
#include "ui/MainForm.h"
#include "ui/attachments/AttachmentDialog.h"
#include "ui/clients/ClientExportDialog.h"
#include "ui/clients/FormGuardianSelection.h"
#include "ui/email/FormSendEmail.h"
#include "ui/invoices/InvoiceBatchForm.h"
#include "ui/invoices/InvoiceExportDialog.h"
#include "ui/main/FormBackup.h"
#include "ui/main/KuvoStyle.h"
#include "ui/main/PagePanel.h"
#include "ui/printouts/FormReportSelection.h"
#include "ui/settings/VisitTypeDialog.h"
#include "ui/visits/FormCopyVisitFields.h"
#include "ui/visits/VisitForm.h"
#include "ui/visits/VisitPage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A practice as real ones are: long double-barrelled names, a four-line
// address, Ä/Å/Ö, long visit and invoice texts.
struct TLongPractice {
  int client = 0;
  int visit = 0;
  int invoice = 0;
};

TLongPractice FillPractice(TFormMain& form) {
  TKuvoDatabase& db = *form.Database();
  TKuvoSettings& settings = *form.Settings();
  settings.SetString(SettingKey::CompanyName,
                     QStringLiteral("Fysioterapia- ja hierontapalvelut Åkerblom-Öhman Oy"));
  settings.SetString(SettingKey::CompanyAddress,
                     QStringLiteral("Pohjoisesplanadi 33 A 12\nc/o Yrityshautomo Äijälä\n"
                                    "PL 1234\n00100 Helsinki"));
  TLongPractice practice;
  auto client = TClient::CreateNew(db);
  client->SetLastName(QStringLiteral("Åkerblom-Väisänen-Öhmanninen"));
  client->SetFirstNames(QStringLiteral("Anna-Maria Kristiina Äijänen"));
  client->SetAddress(
      QStringLiteral("Kuninkaankartanonkatu 123 B 45\nc/o Hyvönen-Pöyhönen\n"
                     "Pääskysenpesäntie 7\n99999 Ylöjärvi-Äänekoski"));
  client->SetPhone(QStringLiteral("+358 40 123 4567, työ 09 8765 4321"));
  client->SetEmail(QStringLiteral("anna-maria.akerblom-vaisanen@esimerkkiyritys-osakeyhtio.fi"));
  client->SetOccupation(QStringLiteral("Ylilääkärin sijainen, työterveyshuolto"));
  client->SetPlaceOfBirth(QStringLiteral("Ähtäri"));
  client->SetIdentityNumber(QStringLiteral("010180-123A"));
  client->SetInitialVisitReason(QStringLiteral("Niska-hartiaseudun kivut ja päänsärky"));
  client->Save();
  practice.client = client->ID();
  for (int i = 0; i < 3; ++i) {
    auto visit = TVisit::CreateNew(db, practice.client);
    visit->SetDate(TDateTime::FromDate(2026, 10, 5 + 7 * i));
    visit->SetReason(QStringLiteral("Niska-hartiaseudun lihasjännitys ja jännityspäänsärky"));
    visit->SetDescription(
        QStringLiteral("Osteopaattinen hoito 60 min, kaularangan mobilisaatio ja kotiohjeet"));
    visit->SetPayment(12550);
    visit->SetPaymentVAT(2550);
    visit->Save();
    practice.visit = visit->ID();
  }
  // More of the same kind, so that the lists have rows to show.
  for (const char* last : {"Hyvärinen-Äyräväinen", "Öhman-Ålander", "Pitkäranta-Väänänen"}) {
    auto other = TClient::CreateNew(db);
    other->SetLastName(QString::fromUtf8(last));
    other->SetFirstNames(QStringLiteral("Juha-Pekka Mikael"));
    other->SetAddress(client->Address());
    other->Save();
  }
  auto invoice = CreateInvoiceForClient(db, practice.client);
  invoice->Save();
  practice.invoice = invoice->ID();
  form.Session()->TakeClient(TClient::Load(db, practice.client));
  form.Session()->TakeInvoice(TInvoice::Load(db, practice.invoice));
  return practice;
}

void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
  }
}

QString Describe(const QWidget& widget) {
  QString text = QString::fromLatin1(widget.metaObject()->className());
  if (!widget.objectName().isEmpty()) {
    text += QLatin1Char(' ') + widget.objectName();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
    text += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
  }
  return text;
}

bool InsideItemView(const QWidget& widget) {
  for (const QWidget* w = widget.parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(w) != nullptr) {
      return true;
    }
  }
  return false;
}

// The part of a widget that shows in the window: its rectangle clipped by
// every widget it lies in (empty when scrolled out of sight).
QRect VisibleRect(const QWidget& widget, const QWidget& window) {
  QRect rect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
  for (const QWidget* parent = widget.parentWidget(); parent != nullptr && parent != &window;
       parent = parent->parentWidget()) {
    rect &= QRect(parent->mapTo(&window, QPoint(0, 0)), parent->size());
  }
  return rect;
}

// What is cut in a shown window: a scroll box that scrolls sideways, a
// button narrower than its caption needs, a control that reaches past the
// right edge of something that shows it, controls drawn over each other.
QStringList CutParts(const QWidget& window) {
  QStringList cut;
  for (const QScrollArea* area : window.findChildren<QScrollArea*>()) {
    if (area->isVisible() && area->horizontalScrollBar()->isVisible()) {
      cut.append(QStringLiteral("scrolls sideways: ") + Describe(*area));
    }
  }
  // A tool bar too narrow for its tools hides the rest behind an arrow.
  for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
    const auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
    if (bar->isVisible() && more != nullptr && more->isVisible()) {
      cut.append(QStringLiteral("tools hidden behind the arrow: ") + Describe(*bar));
    }
  }
  std::vector<std::pair<const QWidget*, QRect>> shown;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    const bool control = qobject_cast<const QPushButton*>(widget) != nullptr ||
                         qobject_cast<const QLineEdit*>(widget) != nullptr ||
                         qobject_cast<const QComboBox*>(widget) != nullptr ||
                         qobject_cast<const QCheckBox*>(widget) != nullptr ||
                         qobject_cast<const QAbstractItemView*>(widget) != nullptr;
    if (!control || !widget->isVisible() || InsideItemView(*widget)) {
      continue;
    }
    shown.emplace_back(widget, VisibleRect(*widget, window));
    if (qobject_cast<const QPushButton*>(widget) != nullptr &&
        widget->width() < widget->sizeHint().width()) {
      cut.append(QStringLiteral("narrow button: %1 (%2 < %3)")
                     .arg(Describe(*widget))
                     .arg(widget->width())
                     .arg(widget->sizeHint().width()));
    }
    // The control's right edge against every widget it lies in.
    int right = widget->width();
    const QWidget* child = widget;
    for (const QWidget* parent = widget->parentWidget(); child != &window && parent != nullptr;
         parent = parent->parentWidget()) {
      right += child->x();
      if (right > parent->width() + 1) {
        cut.append(QStringLiteral("cut at the right: %1 in %2 (%3 > %4)")
                       .arg(Describe(*widget), Describe(*parent))
                       .arg(right)
                       .arg(parent->width()));
        break;
      }
      child = parent;
    }
  }
  // No control drawn over another (a row of buttons taller than the room
  // it was given).
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const auto& [a, aRect] = shown[i];
      const auto& [b, bRect] = shown[j];
      if (aRect.intersects(bRect) && !a->isAncestorOf(b) && !b->isAncestorOf(a)) {
        cut.append(QStringLiteral("overlap: %1 and %2").arg(Describe(*a), Describe(*b)));
      }
    }
  }
  return cut;
}

// Every view of a window: the window as it is, then each tab of each
// visible tab widget in turn.
void ForEachView(QWidget& window, const std::function<void(const QString&)>& check) {
  check(QString());
  for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
    if (!tabs->isVisible()) {
      continue;
    }
    const int shown = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (i != shown && tabs->isTabEnabled(i)) {
        tabs->setCurrentIndex(i);
        Settle();
        check(QStringLiteral("-tab%1").arg(i));
      }
    }
    tabs->setCurrentIndex(shown);
  }
}

// Presses a page's button as the user does and lets the window draw what
// it did.
void Click(QWidget& window, const char* name) {
  auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
  ASSERT_NE(button, nullptr) << name;
  button->click();
  Settle();
}

// Run in Finnish and in English, whose captions are often longer.
class PageLook : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    const QString language = QString::fromLatin1(GetParam());
    ASSERT_EQ(
        SetupTranslation(language, SourceDir() + QStringLiteral("/translations")).toStdString(),
        "");
    KuvoStyle::Apply(*qApp);
    TMainFormOptions options;
    options.dataFolder = m_folder.Path();
    m_form = std::make_unique<TFormMain>(options);
    m_practice = FillPractice(*m_form);
    m_shots = qEnvironmentVariable("KUVO_SCREENSHOT_DIR");
    if (!m_shots.isEmpty()) {
      m_shots += QLatin1Char('/') + language;
      QDir().mkpath(m_shots);
    }
  }

  void TearDown() override {
    m_form.reset();
    ResetTranslation();
  }

  // Checks the window and its tabs; saves each view when asked to.
  void Check(QWidget& window, const QString& name) {
    Settle();
    ForEachView(window, [&](const QString& view) {
      const QString shot = name + view;
      for (const QString& part : CutParts(window)) {
        ADD_FAILURE() << shot.toStdString() << ": " << part.toStdString();
      }
      if (!m_shots.isEmpty()) {
        window.grab().save(m_shots + QLatin1Char('/') + shot + QStringLiteral(".png"));
      }
    });
  }

  TTempFolder m_folder;
  TClockGuard m_clock{TDateTime::FromDateTime(2026, 12, 14, 9, 0, 0)};
  std::unique_ptr<TFormMain> m_form;
  TLongPractice m_practice;
  QString m_shots;
};

const QSize kWindowSizes[] = {{800, 600}, {1280, 800}};

/// Every page of the main window, at both sizes.
TEST_P(PageLook, PagesShowEverythingAtBothSizes) {
  TFormMain& form = *m_form;
  form.show();
  const struct {
    TPageNumber page;
    const char* name;
    std::function<void()> prepare;
  } pages[] = {
      {pnFrontPage, "front", {}},
      {pnClientSearch, "client-search", {}},
      {pnClientList, "client-list", [&] { Click(form, "ButtonSearchClient"); }},
      {pnClientData, "client-data", {}},
      {pnVisit, "visit", [&] { form.Requests().openVisit(m_practice.visit); }},
      {pnClientInvoice, "client-invoice", {}},
      {pnPrintouts, "printouts", {}},
      {pnInvoiceSearch, "invoice-search", {}},
      {pnInvoiceList, "invoice-list", [&] { Click(form, "ButtonInvoiceSearch"); }},
      {pnInvoiceData, "invoice-data", {}},
      {pnSettings, "settings", {}},
  };
  for (const QSize& size : kWindowSizes) {
    form.resize(size);
    Settle();
    ASSERT_EQ(form.size(), size) << "the window does not shrink to the size";
    for (const auto& page : pages) {
      SCOPED_TRACE(page.name);
      if (page.prepare) {
        page.prepare();
      }
      if (form.CurrentPage() != page.page) {
        form.ShowPage(page.page);
      }
      Check(form, QStringLiteral("%1-%2x%3")
                      .arg(QString::fromLatin1(page.name))
                      .arg(size.width())
                      .arg(size.height()));
    }
  }
}

/// The windows opened from the pages: the separate visit window, the print
/// preview and the report designer, at both sizes.
TEST_P(PageLook, SeparateWindowsShowEverythingAtBothSizes) {
  TFormMain& form = *m_form;
  form.resize(1280, 800);
  form.show();
  form.ShowPage(pnClientData);
  auto& visitPage = static_cast<TVisitPage&>(*form.PagePanel(pnVisit));
  TVisitForm* visitWindow = visitPage.OpenVisitInWindow(m_practice.visit);
  ASSERT_NE(visitWindow, nullptr);
  TReport& invoiceReport = form.Session()->Printouts().frReportInvoice;
  ASSERT_TRUE(invoiceReport.Prepare()) << invoiceReport.PrepareError().toStdString();
  TReportPreview preview(invoiceReport.Prepared());
  TReportDesigner designer(invoiceReport);
  const struct {
    QWidget* window;
    const char* name;
  } windows[] = {
      {visitWindow, "visit-window"},
      {&preview, "preview"},
      {&designer, "designer"},
  };
  for (const QSize& size : kWindowSizes) {
    for (const auto& window : windows) {
      SCOPED_TRACE(window.name);
      window.window->show();
      window.window->resize(size);
      Settle();
      EXPECT_EQ(window.window->size(), size) << "the window does not shrink to the size";
      Check(*window.window, QStringLiteral("%1-%2x%3")
                                .arg(QString::fromLatin1(window.name))
                                .arg(size.width())
                                .arg(size.height()));
      window.window->hide();
    }
  }
  visitWindow->close();
}

/// The dialogs opened from the pages, each at the size it opens in on an
/// 800 × 600 screen (the test's offscreen screen, see CMakeLists.txt).
TEST_P(PageLook, DialogsShowEverything) {
  TFormMain& form = *m_form;
  form.resize(800, 600);
  form.show();
  TKuvoDatabase& db = *form.Database();
  form.Session()->SearchClients(TClientSearchTerms{});
  TVisitTypes types(db);
  types.Query(false);
  ASSERT_GT(types.Count(), 0);
  std::unique_ptr<TVisitType> visitType = types.VisitTypeAtRow(0);
  ASSERT_NE(visitType, nullptr);
  // Opened as the program opens them: a dialog run with Execute is
  // checked while it runs, then cancelled.
  const auto shown = [](QWidget& dialog) { dialog.show(); };
  const auto run = [](auto execute) {
    return [execute](QWidget& dialog) {
      QTimer::singleShot(0, &dialog, [&dialog] { static_cast<QDialog&>(dialog).reject(); });
      execute(dialog);
    };
  };
  const struct {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<void(QWidget&)> open;
  } dialogs[] = {
      {"payment-batch", [&] { return std::make_unique<TInvoiceBatchForm>(&form); },
       run([&](QWidget& d) { static_cast<TInvoiceBatchForm&>(d).Execute(*form.Session(), *form.Settings()); })},
      {"invoice-export", [&] { return std::make_unique<TInvoiceExportDialog>(&form); }, shown},
      {"client-export",
       [&] { return std::make_unique<TClientExportDialog>(db, form.Session()->Clients(), &form); },
       shown},
      {"guardian", [&] { return std::make_unique<TFormGuardianSelection>(db, &form); }, shown},
      {"visit-type", [&] { return std::make_unique<TVisitTypeDialog>(&form); },
       run([&](QWidget& d) { static_cast<TVisitTypeDialog&>(d).Execute(*visitType, db); })},
      {"attachment", [&] { return std::make_unique<TAttachmentDialog>(&form); }, shown},
      {"send-email", [&] { return std::make_unique<TFormSendEmail>(&form); }, shown},
      {"report-selection", [&] { return std::make_unique<TFormReportSelection>(&form); }, shown},
      {"backup",
       [&] { return std::make_unique<TFormBackup>(m_folder.Path() + "/kuvo.zip", &form); }, shown},
      {"copy-visit-fields",
       [&] { return std::make_unique<TFormCopyVisitFields>(form.LocalSettings(), &form); }, shown},
      {"about", [&] { return std::make_unique<TFormAbout>(&form); }, shown},
      {"input-query", [&] { return std::make_unique<TFormInputQuery>(&form); }, shown},
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.name);
    std::unique_ptr<QWidget> window = dialog.make();
    bool checked = false;
    // Checked once shown (for a running dialog, before the cancel above).
    QTimer::singleShot(0, window.get(), [&] {
      Settle();
      // All of it, frame included, on the 800 × 600 screen.
      const QRect screen = window->screen()->availableGeometry();
      const QRect frame = window->frameGeometry();
      EXPECT_TRUE(screen.contains(frame))
          << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
          << " on " << screen.width() << "x" << screen.height();
      Check(*window, QString::fromLatin1(dialog.name));
      checked = true;
    });
    dialog.open(*window);
    Settle();
    EXPECT_TRUE(checked);
    window->hide();
  }
}

/// A scroll bar's handle is seen against its track: well darker, in the
/// program's look, at rest and when the bar has the mouse.
TEST(PageLookStyle, ScrollBarHandleStandsOut) {
  KuvoStyle::Apply(*qApp);
  QScrollBar bar(Qt::Vertical);
  bar.setRange(0, 100);
  bar.setPageStep(20);
  bar.resize(bar.sizeHint().width(), 300);
  bar.show();
  Settle();
  const QImage image = bar.grab().toImage();
  const int x = image.width() / 2;
  // The handle starts below the arrow at the top; the track below it is
  // empty.
  const int handle = qGray(image.pixel(x, image.height() / 8));
  const int track = qGray(image.pixel(x, image.height() * 3 / 4));
  EXPECT_GE(track - handle, 50) << "handle " << handle << ", track " << track;
}

INSTANTIATE_TEST_SUITE_P(Languages, PageLook, ::testing::Values("fi", "en"));

}  // namespace
