// The main window's shell: page switching with its history, breadcrumbs
// and menus, the keyboard rules, the periodic saving and status line, and
// the window geometry.

#include "foundation/Guarded.h"
#include "foundation/KuvoError.h"
#include "foundation/UserInteraction.h"
#include "records/Client.h"
#include "storage/KuvoDatabase.h"
#include "storage/LocalSettings.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "ui/MainForm.h"
#include "ui/frontpage/FrontPage.h"
#include "ui/main/FocusScroller.h"
#include "ui/main/IdleTimer.h"
#include "ui/main/KuvoApplication.h"
#include "ui/main/WindowGeometry.h"

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

class MainWindow : public ::testing::Test {
protected:
  std::unique_ptr<TFormMain> NewForm() {
    TMainFormOptions options;
    options.dataFolder = m_folder.Path();
    return std::make_unique<TFormMain>(options);
  }

  // A client row with the given name, shown by the window.
  void ShowClient(TFormMain& form, const QString& lastName, const QString& firstNames) {
    std::unique_ptr<TClient> client = TClient::CreateNew(*form.Database());
    client->SetLastName(lastName);
    client->SetFirstNames(firstNames);
    client->Save();
    form.Session()->TakeClient(std::move(client));
  }

  void Press(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&target, &press);
  }

  TTempFolder m_folder;
  TScriptedInteraction m_ui;
  TClockGuard m_clock{TDateTime::FromDateTime(2024, 3, 15, 9, 0, 0)};
};

/// After 101 remembered page changes the history holds the latest 100; back
/// walks it from the most recent end, and back on an empty history stays
/// on the front page.
TEST_F(MainWindow, HistoryKeepsTheLatestHundred) {
  auto form = NewForm();
  form->GoBack();
  EXPECT_EQ(form->CurrentPage(), pnFrontPage);
  for (int i = 0; i < 101; ++i) {
    form->ShowPage(i % 2 ? pnPrintouts : pnSettings, true);
  }
  // Pushed: 1, 11, 7, 11, ..., 7 (101 entries); the front page was dropped.
  EXPECT_EQ(form->History().Count(), TPageHistory::kMaxEntries);
  EXPECT_EQ(form->History().Pages().first(), pnSettings);
  EXPECT_EQ(form->History().Pages().last(), pnPrintouts);
  EXPECT_EQ(form->CurrentPage(), pnSettings);
  form->GoBack();
  EXPECT_EQ(form->CurrentPage(), pnPrintouts);
  EXPECT_EQ(form->History().Count(), 99);
}

/// The page table: titles, breadcrumbs and the caption of each page.
TEST_F(MainWindow, TitlesAndBreadcrumbs) {
  auto form = NewForm();
  ShowClient(*form, QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const struct {
    TPageNumber from;
    TPageNumber page;
    const char* title;
    QStringList crumbs;
  } cases[] = {
      {pnFrontPage, pnClientSearch, "Asiakkaan haku", {}},
      {pnFrontPage, pnClientList, "Asiakkaan valinta", {"Haku"}},
      {pnFrontPage, pnClientData, "Asiakastiedot - Virtanen, Maija", {"Haku", "Asiakkaat"}},
      {pnClientData, pnClientInvoice, "Laskun tiedot", {"Haku", "Asiakkaat", "Virtanen, Maija"}},
      {pnClientList, pnClientInvoice, "Laskun tiedot", {"Haku", "Asiakkaat"}},
      {pnClientData, pnVisit, "Käynnin tiedot", {"Haku", "Asiakkaat", "Virtanen, Maija"}},
      {pnFrontPage, pnPrintouts, "Tulosteet", {}},
      {pnFrontPage, pnInvoiceSearch, "Laskun haku", {}},
      {pnFrontPage, pnInvoiceList, "Laskun valinta", {"Haku"}},
      {pnFrontPage, pnInvoiceData, "Laskun tiedot", {"Haku", "Laskut"}},
      {pnClientData, pnSettings, "Asetukset", {}},
      {pnSettings, pnFrontPage, "Etusivu", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    form->ShowPage(c.from);
    form->ShowPage(c.page);
    EXPECT_EQ(S(Child<TTitleBar>(*form, "PanelTitle").Title()), c.title);
    QStringList crumbs;
    for (const QLabel* label : Child<TTitleBar>(*form, "PanelTitle").BreadcrumbLabels()) {
      crumbs.append(label->text());
    }
    EXPECT_EQ(crumbs, c.crumbs);
    EXPECT_EQ(S(form->windowTitle()),
              std::string(c.title).empty() ? "Kuvo" : "Kuvo - " + std::string(c.title));
  }
}

/// A deleted client's title carries the mark; a name of 40 characters shows
/// in the breadcrumb as its first 30 characters and "...", with the full
/// name as tooltip.
TEST_F(MainWindow, LongNameAndDeletedMark) {
  auto form = NewForm();
  ShowClient(*form, QStringLiteral("Kallioniemi-Järvenpää"), QStringLiteral("Anna-Kaisa Elinia"));
  const QString full = form->Session()->ShownClient()->FullName();
  ASSERT_EQ(full.size(), 40);
  form->ShowPage(pnClientData);
  form->ShowPage(pnVisit);
  const QLabel* crumb = Child<TTitleBar>(*form, "PanelTitle").BreadcrumbLabels().at(2);
  EXPECT_EQ(crumb->text(), full.left(30) + QStringLiteral("..."));
  EXPECT_EQ(crumb->toolTip(), full);
  EXPECT_TRUE(crumb->font().underline());
  EXPECT_FALSE(crumb->font().bold());

  form->ShowPage(pnClientData);
  form->Session()->ShownClient()->Delete();
  form->RefreshTitle();
  EXPECT_EQ(Child<TTitleBar>(*form, "PanelTitle").Title(),
            QStringLiteral("Asiakastiedot - ") + full + QStringLiteral(" (poistettu)"));
}

/// A breadcrumb click, handled once the click is over, pops the history
/// through the target page and shows it without remembering.
TEST_F(MainWindow, BreadcrumbClickGoesBack) {
  auto form = NewForm();
  form->show();
  form->ShowPage(pnInvoiceSearch, true);
  form->ShowPage(pnInvoiceList, true);
  form->ShowPage(pnInvoiceData, true);
  QLabel* search = Child<TTitleBar>(*form, "PanelTitle").BreadcrumbLabels().at(0);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), search->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(search, &release);
  EXPECT_EQ(form->CurrentPage(), pnInvoiceData);  // not yet
  QCoreApplication::processEvents();
  EXPECT_EQ(form->CurrentPage(), pnInvoiceSearch);
  EXPECT_EQ(form->History().Pages(), (QList<TPageNumber>{pnFrontPage}));
}

/// "Asiakkaat" returns to the last client page, but to the client list
/// when that was the data page and no client is shown; "Laskut" likewise
/// to the last invoice page.
TEST_F(MainWindow, NavigationButtonsReturnToTheirSection) {
  auto form = NewForm();
  form->Action(maClients)->trigger();
  EXPECT_EQ(form->CurrentPage(), pnClientSearch);
  form->ShowPage(pnClientData, true);
  form->Action(maFrontPage)->trigger();
  form->Action(maClients)->trigger();
  EXPECT_EQ(form->CurrentPage(), pnClientList);

  ShowClient(*form, QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  form->ShowPage(pnClientData, true);
  form->Action(maInvoices)->trigger();
  EXPECT_EQ(form->CurrentPage(), pnInvoiceSearch);
  form->ShowPage(pnInvoiceList, true);
  form->Action(maClients)->trigger();
  EXPECT_EQ(form->CurrentPage(), pnClientData);
  form->Action(maInvoices)->trigger();
  EXPECT_EQ(form->CurrentPage(), pnInvoiceList);
}

/// Menus follow the page; an item whose handler another page provides is
/// unavailable until it is provided.
TEST_F(MainWindow, MenusFollowThePage) {
  auto form = NewForm();
  TMainActions& actions = form->Actions();
  for (TMainAction action : {maUndo, maPrintClientList, maPrintClient, maShowVisitChanges}) {
    form->ProvideAction(action, [] {});
  }
  const struct {
    TPageNumber page;
    bool undo, clientMenu, printList, printClient, visitMenu, invoiceMenu;
  } cases[] = {
      {pnFrontPage, false, false, false, false, false, false},
      {pnClientList, false, true, true, false, false, false},
      {pnClientData, true, true, false, true, false, false},
      {pnClientInvoice, true, false, false, false, false, true},
      {pnVisit, true, false, false, false, true, false},
      {pnInvoiceList, false, false, false, false, false, true},
      {pnInvoiceData, true, false, false, false, false, true},
      {pnSettings, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    form->ShowPage(c.page);
    EXPECT_EQ(actions.Action(maUndo)->isEnabled(), c.undo);
    EXPECT_EQ(actions.Menu(mmClient)->menuAction()->isEnabled(), c.clientMenu);
    EXPECT_EQ(actions.Action(maPrintClientList)->isEnabled(), c.printList);
    EXPECT_EQ(actions.Action(maPrintClient)->isEnabled(), c.printClient);
    EXPECT_EQ(actions.Menu(mmVisit)->menuAction()->isEnabled(), c.visitMenu);
    EXPECT_EQ(actions.Menu(mmInvoice)->menuAction()->isEnabled(), c.invoiceMenu);
    // The client data page provides it; it is available there only.
    EXPECT_EQ(actions.Action(maOpenVisitInNewWindow)->isEnabled(), c.page == pnClientData);
    EXPECT_TRUE(actions.Action(maCreateBackup)->isEnabled());
  }
  EXPECT_EQ(S(actions.Action(maInvoiceStatusFirstReminder)->text()), "1. huomautus");
  // The same order as the invoice list's pop-up: annulling before paying.
  QStringList statuses;
  for (const QAction* item : actions.Menu(mmInvoiceStatus)->actions()) {
    statuses.append(item->text());
  }
  EXPECT_EQ(statuses, (QStringList{"Lähettämättä", "Lähetetty", "1. huomautus", "2. huomautus",
                                   "Perinnässä", "Mitätöity", "Maksettu"}));
  EXPECT_EQ(actions.Action(maQuit)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

/// Escape goes back and Ctrl+Tab / Ctrl+Shift+Tab move through the shown
/// page's tabs (the client data page's sections), wherever the focus is in
/// the window.
TEST_F(MainWindow, KeyboardOnThePages) {
  auto form = NewForm();
  ShowClient(*form, QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  form->show();
  form->activateWindow();
  form->ShowPage(pnClientSearch, true);
  form->ShowPage(pnClientData, true);
  auto& tabs = Child<QTabWidget>(*form, "PageControlClient");
  ASSERT_TRUE(tabs.isVisible());
  QWidget& field = Child<QWidget>(*form, "EditLastName");

  Press(field, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(tabs.currentIndex(), 1);
  Press(field, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  Press(field, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(tabs.currentIndex(), tabs.count() - 1);  // wraps around

  Press(field, Qt::Key_Escape);
  EXPECT_EQ(form->CurrentPage(), pnClientSearch);
}

/// The autosave timer saves a modified client with "Tallentaa..." in the
/// status line; a tick that arrives while that save still runs is ignored.
TEST_F(MainWindow, AutosaveWithReentranceGuard) {
  auto form = NewForm();
  ShowClient(*form, QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  form->ShowPage(pnClientData);
  form->Session()->ShownClient()->SetLastName(QStringLiteral("Korhonen"));
  TIdleTimer* timer = &Child<TIdleTimer>(*form, "IdleTimerSave");
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 5000);

  // A second tick arrives while the first one's save repaints the status.
  bool secondRan = true;
  QStringList statuses;
  QTimer::singleShot(0, form.get(), [&] {
    statuses.append(Child<TTitleBar>(*form, "PanelTitle").StatusLabel()->text());
    secondRan = timer->Tick();
  });
  EXPECT_TRUE(timer->Tick());
  EXPECT_FALSE(secondRan);
  EXPECT_EQ(statuses, QStringList{QStringLiteral("Tallentaa...")});
  EXPECT_FALSE(form->Session()->ShownClient()->Modified());
  EXPECT_EQ(S(Child<TTitleBar>(*form, "PanelTitle").Title()), "Asiakastiedot - Korhonen, Maija");
  EXPECT_FALSE(timer->Busy());

  // The status text is emptied when its timer fires.
  form->ShowStatus(QStringLiteral("Valmis"));
  QTimer* reset = &Child<QTimer>(*form, "IdleTimerResetStatus");
  EXPECT_TRUE(reset->isActive());
  EXPECT_EQ(reset->interval(), 5000);
  reset->start(1);
  QElapsedTimer waited;
  waited.start();
  while (reset->isActive() && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  EXPECT_EQ(S(Child<TTitleBar>(*form, "PanelTitle").StatusLabel()->text()), "");
  EXPECT_FALSE(Child<QTimer>(*form, "IdleTimerResetStatus").isActive());
}

/// Work that fails leaves the timer ready for the next tick.
TEST(IdleTimer, FailureClearsTheGuard) {
  int runs = 0;
  TIdleTimer timer(QStringLiteral("IdleTimerTest"), 5000, [&] {
    ++runs;
    throw EKuvoError(QStringLiteral("levy täynnä"));
  });
  EXPECT_THROW(timer.Tick(), EKuvoError);
  EXPECT_FALSE(timer.Busy());
  EXPECT_THROW(timer.Tick(), EKuvoError);
  EXPECT_EQ(runs, 2);
}

// Error boxes that, like modal ones, run the event loop while they are
// open.
class TModalErrorBoxes final : public TUserInteraction {
public:
  TModalErrorBoxes() { SetUserInteraction(this); }
  ~TModalErrorBoxes() override { SetUserInteraction(nullptr); }
  void ShowMessage(const QString&) override {}
  void ShowErrorBox(const QString& title, const QString& text) override {
    errors.append(title + QStringLiteral(": ") + text);
    ++open;
    mostOpen = std::max(mostOpen, open);
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 60) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    --open;
  }
  bool AskYesNo(const QString&, const QString&) override { return false; }

  QStringList errors;
  int open = 0;
  int mostOpen = 0;
};

/// A save of the timer that fails is shown in the error box; while the box
/// is open no timer under the same guard starts a save (nor a box over this
/// one), and the next tick after it tries again.
TEST(IdleTimer, FailureIsShownOnce) {
  TModalErrorBoxes boxes;
  int runs = 0;
  int otherRunsWhileOpen = 0;
  TIdleTimer timer(QStringLiteral("IdleTimerTest"), 1, [&] {
    ++runs;
    throw EKuvoError(QStringLiteral("levy täynnä"));
  });
  TIdleTimer other(QStringLiteral("IdleTimerOther"), 1,
                   [&] { otherRunsWhileOpen += boxes.open > 0 ? 1 : 0; });
  other.ShareGuard(timer.Guard());
  timer.start();
  other.start();
  QElapsedTimer waited;
  waited.start();
  while (runs < 2 && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  timer.stop();
  other.stop();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(boxes.mostOpen, 1);
  EXPECT_EQ(otherRunsWhileOpen, 0);
  EXPECT_EQ(boxes.errors.first(), QStringLiteral("Virhe: levy täynnä"));
  EXPECT_FALSE(timer.Busy());
}

/// A guarded slot shows its exception in the "Virhe" box instead of letting
/// it cross Qt's signal machinery; the signal's arguments reach it.
TEST(GuardedSlot, ShowsTheErrorBox) {
  TScriptedInteraction ui;
  QPushButton button;
  QObject::connect(&button, &QPushButton::clicked, &button,
                   Guarded([] { throw EKuvoError(QStringLiteral("Levy on täynnä")); }));
  button.click();
  EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Virhe: Levy on täynnä")});
  int seen = 0;
  QLineEdit edit;
  QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                   Guarded([&seen](const QString& text) { seen = static_cast<int>(text.size()); }));
  edit.setText(QStringLiteral("kolme"));
  EXPECT_EQ(seen, 5);
  EXPECT_FALSE(GuardedCall([] { throw EKuvoError(QStringLiteral("Ei tilaa")); }));
  EXPECT_EQ(ui.errors.size(), 2);
}

/// Stored geometry: off-screen values are pulled back, a minimised window
/// opens normal, no stored state centres an 800 x 600 window.
TEST(WindowGeometry, RestoredPlacement) {
  const QSize screen(1920, 1080);
  const QSize design(800, 600);
  const struct {
    int state, left, top, width, height;
    TWindowPlacement expected;
  } cases[] = {
      {-1, 0, 0, 0, 0, {wsvNormal, QRect(560, 240, 800, 600)}},
      {0, 5000, 100, 1000, 700, {wsvNormal, QRect(1870, 100, 1000, 700)}},
      {0, 100, 3000, 1000, 700, {wsvNormal, QRect(100, 1030, 1000, 700)}},
      {0, -300, -20, 1000, 700, {wsvNormal, QRect(0, 0, 1000, 700)}},
      {1, 40, 50, 900, 650, {wsvNormal, QRect(40, 50, 900, 650)}},
      {0, 10, 10, 120, 80, {wsvNormal, QRect(10, 10, 400, 300)}},
      {2, 40, 50, 900, 650, {wsvMaximised, QRect(560, 240, 800, 600)}},
  };
  for (const auto& c : cases) {
    TKuvoLocalSettings settings;
    if (c.state != -1) {
      settings.SetValue(LocalKey::MainWindowState, c.state);
      settings.SetValue(LocalKey::MainWindowLeft, c.left);
      settings.SetValue(LocalKey::MainWindowTop, c.top);
      settings.SetValue(LocalKey::MainWindowWidth, c.width);
      settings.SetValue(LocalKey::MainWindowHeight, c.height);
    }
    const TWindowPlacement placement = RestoredPlacement(settings, design, screen);
    EXPECT_EQ(placement.state, c.expected.state) << c.state << " " << c.left;
    EXPECT_EQ(placement.rect, c.expected.rect) << c.state << " " << c.left;
  }
}

/// The window opens where it was left, pulled back onto the screen, and
/// stores its place when it closes.
TEST_F(MainWindow, GeometryRestoredAndStored) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  {
    TKuvoLocalSettings settings(m_folder.Path(QStringLiteral("settings.xml")));
    settings.SetValue(LocalKey::MainWindowState, 0);
    settings.SetValue(LocalKey::MainWindowLeft, 5000);
    settings.SetValue(LocalKey::MainWindowTop, 20);
    settings.SetValue(LocalKey::MainWindowWidth, 640);
    settings.SetValue(LocalKey::MainWindowHeight, 480);
  }
  {
    auto form = NewForm();
    EXPECT_EQ(form->pos(), QPoint(screen.width() - 50, 20));
    EXPECT_EQ(form->size(), QSize(640, 480));
    form->move(30, 40);
    form->resize(700, 500);
  }
  TKuvoLocalSettings settings(m_folder.Path(QStringLiteral("settings.xml")));
  EXPECT_EQ(settings.GetValue(LocalKey::MainWindowLeft, 0), 30);
  EXPECT_EQ(settings.GetValue(LocalKey::MainWindowTop, 0), 40);
  EXPECT_EQ(settings.GetValue(LocalKey::MainWindowWidth, 0), 700);
  EXPECT_EQ(settings.GetValue(LocalKey::MainWindowHeight, 0), 500);
}

/// The front-page labels are links: underlined, and a click on one runs
/// its search (the client list with every client).
TEST_F(MainWindow, FrontPageLinks) {
  auto form = NewForm();
  ShowClient(*form, QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  auto& clients = Child<QLabel>(*form, "LabelFrontPageClientCount");
  EXPECT_TRUE(clients.font().underline());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), clients.mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&clients, &release);
  EXPECT_EQ(form->CurrentPage(), pnClientList);
  EXPECT_EQ(form->Session()->Clients().Count(), 1);
}

/// "Kieli / Language": each item stores its language for the next start
/// (the settings file is written when the window closes) and says so in
/// English; the running window keeps its language and no item is checked.
TEST_F(MainWindow, LanguageMenuTakesEffectAtNextStart) {
  const QString file = m_folder.Path(QStringLiteral("settings.xml"));
  const QString changed = QStringLiteral(
      "Language has been changed. The new language will take effect when the program is "
      "restarted.");
  for (const auto& [action, language] : {std::pair{maEnglish, "en"}, std::pair{maFinnish, "fi"}}) {
    SCOPED_TRACE(language);
    m_ui.messages.clear();
    {
      auto form = NewForm();
      m_ui.messages.clear();
      QAction* item = form->Action(action);
      ASSERT_TRUE(item->isEnabled());
      EXPECT_FALSE(item->isCheckable());
      item->trigger();
      EXPECT_EQ(m_ui.messages, QStringList{changed});
      EXPECT_EQ(S(form->windowTitle()), "Kuvo - Etusivu");
      EXPECT_EQ(S(form->Action(maFrontPage)->text()), "Etusivu");
    }
    EXPECT_EQ(S(TKuvoLocalSettings(file).GetValue(LocalKey::Language, QString())), language);
  }
}

/// A focused control inside a scrolling area is scrolled into view with 8
/// pixels below it, or 4 pixels above it when it lies above the view.
TEST(FocusScrolling, ScrollsTheNearestArea) {
  QScrollArea area;
  auto* content = new QWidget;
  content->resize(300, 2000);
  auto* low = new QLineEdit(content);
  low->setGeometry(10, 1000, 200, 30);
  auto* high = new QLineEdit(content);
  high->setGeometry(10, 100, 200, 30);
  area.setWidget(content);
  area.resize(320, 300);
  area.show();
  const int viewport = area.viewport()->height();

  TFocusScroller::ScrollIntoView(area, *low);
  EXPECT_EQ(area.verticalScrollBar()->value(), 1000 + 30 + 8 - viewport);
  TFocusScroller::ScrollIntoView(area, *high);
  EXPECT_EQ(area.verticalScrollBar()->value(), 96);
  TFocusScroller::ScrollIntoView(area, *high);  // already in view
  EXPECT_EQ(area.verticalScrollBar()->value(), 96);
}

}  // namespace
