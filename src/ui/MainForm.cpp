/*
 * Builds the main window, switches its pages, and runs the backup and restore flows on one
 * practice. Setup fills in any option hooks left empty and builds the navigation column, title
 * bar, page stack and actions, then installs an application-wide key filter. If the practice is
 * open, it goes on to restore the geometry, create the session, build and wire the pages, and show
 * the front page. Every page switch goes through ShowPage: it leaves the old page, keeps history,
 * and prepares the new one. m_pages maps page numbers to panels (one panel serves two numbers),
 * and m_terminating silences switching and status once set. The destructor's steps must keep their
 * order: geometry, pages, session, panels, practice.
 */
#include "ui/MainForm.h"

#include "foundation/Clock.h"
#include "foundation/Guarded.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "invoicing/Invoice.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "records/Client.h"
#include "storage/Backup.h"
#include "storage/KuvoDatabase.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "storage/Restore.h"
#include "storage/Settings.h"
#include "ui/FormAbout.h"
#include "ui/FormInputQuery.h"
#include "ui/clients/ClientDataPage.h"
#include "ui/clients/ClientListPage.h"
#include "ui/clients/ClientPages.h"
#include "ui/clients/ClientSearchPage.h"
#include "ui/frontpage/FrontPage.h"
#include "ui/invoices/InvoiceDataPage.h"
#include "ui/invoices/InvoiceListPage.h"
#include "ui/invoices/InvoiceSearchPage.h"
#include "ui/main/FocusScroller.h"
#include "ui/main/FormBackup.h"
#include "ui/main/IdleTimer.h"
#include "ui/main/KuvoIcons.h"
#include "ui/main/KuvoStyle.h"
#include "ui/main/NavigationPanel.h"
#include "ui/main/PasswordFlow.h"
#include "ui/main/WindowGeometry.h"
#include "ui/printouts/PrintoutsPage.h"
#include "ui/settings/SettingsPage.h"
#include "ui/visits/VisitPage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The section of the navigation column that holds a page.
TMainAction SectionOf(TPageNumber page) {
  // Any number not listed, such as pnFrontPage or pnNone, falls to the front-page section, so its
  // navigation button is the one marked current.
  switch (page) {
    case pnClientSearch:
    case pnClientList:
    case pnClientData:
    case pnClientInvoice:
    case pnVisit:
      return maClients;
    case pnPrintouts:
      return maPrintouts;
    case pnInvoiceSearch:
    case pnInvoiceList:
    case pnInvoiceData:
      return maInvoices;
    case pnSettings:
      return maSettings;
    default:
      return maFrontPage;
  }
}

// A range test, so every page numbered from pnClientSearch through pnVisit counts as a client
// page; the enum's order decides membership.
bool IsClientPage(TPageNumber page) {
  return page >= pnClientSearch && page <= pnVisit;
}
bool IsInvoicePage(TPageNumber page) {
  return page >= pnInvoiceSearch && page <= pnInvoiceData;
}

// Used only by the options-only constructor: it copies the folder and database hook, turns
// translation set-up off and opens at once. Success is not checked here; Setup reads it later
// through IsOpen.
std::unique_ptr<TPractice> OwnPractice(const TMainFormOptions& options) {
  TPracticeOptions practice;
  practice.dataFolder = options.dataFolder;
  practice.configureDatabase = options.configureDatabase;
  practice.setUpTranslation = false;
  auto opened = std::make_unique<TPractice>(std::move(practice));
  opened->Open();
  return opened;
}

}  // namespace

// With a caller's practice m_ownPractice stays empty, so the destructor closes nothing and
// TakePractice returns nullptr.
TFormMain::TFormMain(TPractice& practice, TMainFormOptions options, QWidget* parent)
    : QMainWindow(parent), m_options(std::move(options)), m_practice(&practice) {
  Setup();
}

// m_practice takes m_ownPractice.get() after the move; this works because m_ownPractice is
// declared before m_practice and so is initialised first.
TFormMain::TFormMain(std::unique_ptr<TPractice> practice, TMainFormOptions options, QWidget* parent)
    : QMainWindow(parent),
      m_options(std::move(options)),
      m_ownPractice(std::move(practice)),
      m_practice(m_ownPractice.get()) {
  Setup();
}

// options is passed by copy to the target constructor, so OwnPractice still sees the full options
// whichever argument is evaluated first.
TFormMain::TFormMain(TMainFormOptions options, QWidget* parent)
    : TFormMain(OwnPractice(options), options, parent) {}

void TFormMain::Setup() {
  // Only empty hooks get the program's defaults, so a test can replace any one dialog and keep the
  // others.
  if (!m_options.chooseBackup) {
    m_options.chooseBackup = ChooseBackup;
  }
  if (!m_options.chooseRestoreFile) {
    m_options.chooseRestoreFile = ChooseRestoreFile;
  }
  if (!m_options.askRestorePassword) {
    // password is edited in place, so in RestoreBackup's retry loop the dialog opens on the
    // previous entry; true makes the edit masked.
    m_options.askRestorePassword = [](QWidget*, QString& password) {
      return AskText(Msg("rsrestoretitle"), Msg("rsrestorepasswordprompt"), password, true);
    };
  }
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(QStringLiteral("Kuvo"));
  // Kept so RefreshTitle can build "Kuvo - title" each time without adding titles onto titles.
  m_baseCaption = windowTitle();
  setMinimumSize(kMinimumWindowSize);
  resize(kFirstWindowSize);

  // The window parts and actions are built even for an unusable practice, because the destructor
  // stops both timers without checking them.
  BuildWindow();
  ProvideOwnActions();
  // The filter sees key presses of every object in the program; eventFilter narrows them to this
  // window.
  qApp->installEventFilter(this);

  // Returning here leaves m_geometryRestored false, so the destructor does not write geometry for
  // a practice that never opened.
  if (!m_practice->IsOpen()) {
    // The practice has told the user why it cannot be used.
    Terminate();
    return;
  }
  // Restored before the session is made, so even when a later step throws, the destructor still
  // stores the geometry.
  RestoreWindowGeometry();
  try {
    CreateSession();
    BuildPages();
    new TFocusScroller(*this);
    // m_currentPage is still pnNone and remember is false, so nothing goes into the history.
    ShowPage(pnFrontPage);
  } catch (const std::exception& e) {
    // A database that fails during the set-up ends the program after the
    // message, as one that cannot be opened does.
    UserInteraction().ShowErrorBox(Msg("rserrordlgtitle"), ExceptionText(e));
    // Cleared so ReleasePages skips the pages and the key filter stays off; any panels already
    // built are still deleted by the destructor.
    m_databaseOpen = false;
    Terminate();
    return;
  }
  // Autosaving starts only after a complete set-up.
  m_idleTimerSave->start();
  // Each note is added only when its own condition holds; two notes become one status line joined
  // by a space.
  if (!m_practice->TightenedFiles().isEmpty() || LocalSettings().RecoveredFromBackup()) {
    QStringList notes;
    if (!m_practice->TightenedFiles().isEmpty()) {
      notes << Msg("rsfilesmadeprivate");
    }
    if (LocalSettings().RecoveredFromBackup()) {
      notes << Msg("rssettingsrecovered");
    }
    ShowStatus(notes.join(QLatin1Char(' ')));
  }
}

TKuvoLocalSettings& TFormMain::LocalSettings() const {
  return m_practice->LocalSettings();
}

// Afterwards m_practice is null, so the destructor skips the geometry; Practice() and
// LocalSettings() must not be called any more.
std::unique_ptr<TPractice> TFormMain::TakePractice() {
  m_practice = nullptr;
  return std::move(m_ownPractice);
}

TFormMain::~TFormMain() {
  // Removed first so no key press reaches HandleKey while the window is torn down.
  qApp->removeEventFilter(this);
  m_idleTimerSave->stop();
  m_idleTimerResetStatus->stop();
  // Makes ShowPage and ShowStatus do nothing, for example when the session's status handler fires
  // during ReleaseAll.
  m_terminating = true;
  if (m_geometryRestored && m_practice) {
    // Only when geometry was restored and the practice has not been taken away by TakePractice.
    CallShowingErrors([this] { StoreWindowGeometry(); });
  }
  // The pages let go of their records before the session releases everything.
  ReleasePages();
  if (m_session) {
    CallShowingErrors([this] { m_session->ReleaseAll(); });
    // The pages are child widgets and go after the session: nothing of
    // theirs may reach it any more.
    m_session->disconnect(this);
  }
  // The pages (and their references to the session) go before it.
  for (TPagePanel* panel : DistinctPanels()) {
    // Deleted through DistinctPanels so the invoice panel shared by pnInvoiceData and
    // pnClientInvoice is deleted once; deleting a child widget also takes it out of the stack.
    delete panel;
  }
  // Cleared so nothing later points at deleted panels.
  m_pages = {};
  m_frontPage = nullptr;
  m_session.reset();
  // Last: closing an owned practice writes the settings file (a failure is
  // shown by the practice).
  m_ownPractice.reset();
}

// m_pagesReleased makes this run at most once: RestoreBackup calls it, and the destructor calls it
// again after the close.
void TFormMain::ReleasePages() {
  if (!m_databaseOpen || m_pagesReleased) {
    return;
  }
  m_pagesReleased = true;
  for (TPagePanel* panel : DistinctPanels()) {
    // Goes over distinct panels, so the shared invoice panel gets a single Release.
    CallShowingErrors([panel] { panel->Release(); });
  }
}

// --- Building the window -----------------------------------------------------

void TFormMain::BuildWindow() {
  m_actions = new TMainActions(*this);
  // The five section icons use the navigation text colour; the back icon below uses the title
  // colour, matching the bar it sits in.
  m_actions->Action(maFrontPage)
      ->setIcon(KuvoIcon(QStringLiteral("front"), KuvoStyle::NavigationText()));
  m_actions->Action(maClients)->setIcon(
      KuvoIcon(QStringLiteral("clients"), KuvoStyle::NavigationText()));
  m_actions->Action(maInvoices)
      ->setIcon(KuvoIcon(QStringLiteral("invoices"), KuvoStyle::NavigationText()));
  m_actions->Action(maPrintouts)
      ->setIcon(KuvoIcon(QStringLiteral("printouts"), KuvoStyle::NavigationText()));
  m_actions->Action(maSettings)
      ->setIcon(KuvoIcon(QStringLiteral("settings"), KuvoStyle::NavigationText()));
  m_actions->Action(maBack)->setIcon(KuvoIcon(QStringLiteral("back"), KuvoStyle::TitleText()));
  for (QAction* action :
       {m_actions->Action(maFrontPage), m_actions->Action(maClients), m_actions->Action(maInvoices),
        m_actions->Action(maPrintouts), m_actions->Action(maSettings), m_actions->Action(maBack)}) {
    // The same actions show icons on the navigation buttons but not in menus.
    action->setIconVisibleInMenu(false);
  }

  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("PanelMain"));
  m_navigation = new TNavigationPanel(central);
  m_navigation->AddButton(m_actions->Action(maFrontPage), QStringLiteral("ButtonFrontPage"));
  m_navigation->AddButton(m_actions->Action(maClients), QStringLiteral("ButtonClients"));
  m_navigation->AddButton(m_actions->Action(maInvoices), QStringLiteral("ButtonInvoices"));
  m_navigation->AddButton(m_actions->Action(maPrintouts), QStringLiteral("ButtonPrintouts"));
  m_navigation->AddButton(m_actions->Action(maSettings), QStringLiteral("ButtonSettings"));

  m_titleBar = new TTitleBar(central);
  m_titleBar->setAutoFillBackground(true);
  // The rule targets the object name PanelTitle: a white background with only a bottom border in
  // the style's border colour.
  m_titleBar->setStyleSheet(
      QStringLiteral(
          "#PanelTitle { background: white; border: none; border-bottom: 1px solid %1; }")
          .arg(KuvoStyle::Border().name()));
  connect(m_titleBar, &TTitleBar::BackClicked, this, Guarded([this] { GoBack(); }));
  connect(m_titleBar, &TTitleBar::BreadcrumbClicked, this,
          Guarded([this](int page) { BreadcrumbClick(page); }));

  m_panelRight = new QStackedWidget(central);
  m_panelRight->setObjectName(QStringLiteral("PanelRight"));

  // The title bar sits above the page stack in the right column; stretch factor 1 gives the stack
  // all extra height.
  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  right->addWidget(m_titleBar);
  right->addWidget(m_panelRight, 1);
  // The navigation column keeps its own width; the right column takes the rest of the width.
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_navigation);
  layout->addLayout(right, 1);
  setCentralWidget(central);

  // Fires every kAutosaveIntervalMs (5000); the null test covers ticks before CreateSession.
  m_idleTimerSave = new TIdleTimer(
      QStringLiteral("IdleTimerSave"), kAutosaveIntervalMs,
      [this] {
        if (m_session) {
          m_session->Autosave();
        }
      },
      this);
  m_idleTimerResetStatus = new QTimer(this);
  m_idleTimerResetStatus->setObjectName(QStringLiteral("IdleTimerResetStatus"));
  m_idleTimerResetStatus->setInterval(kStatusResetMs);
  // The timer stops itself, so it clears the status once, 5000 ms after the latest ShowStatus
  // restarted it.
  connect(m_idleTimerResetStatus, &QTimer::timeout, this, Guarded([this] {
            m_idleTimerResetStatus->stop();
            m_titleBar->SetStatus(QString());
          }));
}

// The indexOf test lets one panel be placed under two page numbers without being added to the
// stack twice.
void TFormMain::PlacePage(TPageNumber page, TPagePanel* panel) {
  m_pages[page] = panel;
  if (m_panelRight->indexOf(panel) < 0) {
    m_panelRight->addWidget(panel);
  }
}

void TFormMain::BuildPages() {
  // The context holds references to the session, so BuildPages must run after CreateSession.
  const TPageContext context{*m_practice, *m_session, *this};

  m_frontPage = new TFrontPage(context, m_panelRight);
  PlacePage(pnFrontPage, m_frontPage);
  m_frontPage->ShowBackupReminder();

  auto* clientSearch = new TClientSearchPage(m_panelRight);
  auto* clientList = new TClientListPage(context, m_panelRight);
  auto* clientData = new TClientDataPage(context, m_panelRight);
  // Parented to the window, not the stack: it coordinates the three client pages but is not a page
  // itself.
  auto* clientPages = new TClientPages(context, *clientSearch, *clientList, *clientData, this);
  PlacePage(pnClientSearch, clientSearch);
  PlacePage(pnClientList, clientList);
  PlacePage(pnClientData, clientData);
  connect(clientSearch, &TClientSearchPage::SearchRequested, this,
          Guarded([clientPages] { clientPages->Search(); }));
  connect(clientSearch, &TClientSearchPage::AddClientRequested, this,
          Guarded([clientPages] { clientPages->AddClient(); }));
  connect(clientList, &TClientListPage::AddClientRequested, this,
          Guarded([clientPages] { clientPages->AddClient(); }));
  connect(clientList, &TClientListPage::OpenClientRequested, this,
          Guarded([clientPages](int clientId) { clientPages->OpenClientID(clientId); }));

  auto* visitPage = new TVisitPage(context, m_panelRight);
  PlacePage(pnVisit, visitPage);

  auto* invoiceData = new TInvoiceDataPage(context, m_panelRight);
  // The construction order follows the references: the list needs the data page, and the search
  // page needs the list.
  auto* invoiceList = new TInvoiceListPage(context, *invoiceData, m_panelRight);
  auto* invoiceSearch = new TInvoiceSearchPage(context, *invoiceList, m_panelRight);
  PlacePage(pnInvoiceSearch, invoiceSearch);
  PlacePage(pnInvoiceList, invoiceList);
  PlacePage(pnInvoiceData, invoiceData);
  // One panel answers two numbers; PageTitle and PageBreadcrumbs tell them apart by the number,
  // and the section follows it too.
  PlacePage(pnClientInvoice, invoiceData);

  PlacePage(pnPrintouts, new TPrintoutsPage(context, m_panelRight));
  PlacePage(pnSettings, new TSettingsPage(context, m_panelRight));

  // What pages ask of each other.
  m_requests.openVisit = [visitPage](int visitId) { visitPage->OpenVisit(visitId); };
  m_requests.openVisitInWindow = [visitPage](int visitId) {
    visitPage->OpenVisitInWindow(visitId);
  };
  m_requests.copyVisit = [visitPage](int visitId) { return visitPage->CopyVisit(visitId); };
  m_requests.openClient = [clientPages](int clientId) { clientPages->OpenClientID(clientId); };
  // madeForShownClient picks pnClientInvoice, which keeps the client section marked and gives
  // client breadcrumbs; remember lets Back return to the requester.
  m_requests.openInvoice = [this, invoiceData](int invoiceId, bool madeForShownClient) {
    invoiceData->ShowInvoice(invoiceId);
    ShowPage(madeForShownClient ? pnClientInvoice : pnInvoiceData, true);
  };
  m_requests.showInvoicesOfClient = [invoiceList](int clientId) {
    invoiceList->ShowInvoicesOfClient(clientId);
  };
  connect(m_frontPage, &TFrontPage::ClientCountClicked, this,
          Guarded([clientPages] { clientPages->ShowAllClients(); }));
  connect(m_frontPage, &TFrontPage::InvoiceCountClicked, this,
          Guarded([invoiceSearch] { invoiceSearch->ShowOpenInvoices(); }));
  // The front page's backup link fires the same action as the menu, so both go through
  // CreateBackup.
  connect(m_frontPage, &TFrontPage::BackupClicked, m_actions->Action(maCreateBackup),
          &QAction::trigger);

  // The title shows the shown records' names and deleted marks.
  connect(m_session.get(), &TSession::Saved, this, Guarded([this] { RefreshTitle(); }));
  connect(m_session.get(), &TSession::ShownClientChanged, this,
          Guarded([this] { RefreshTitle(); }));
  connect(m_session.get(), &TSession::ShownInvoiceChanged, this,
          Guarded([this] { RefreshTitle(); }));

  // Runs after all wiring is done, once for each distinct panel.
  for (TPagePanel* panel : DistinctPanels()) {
    panel->Initialize();
  }
  // Only the stack changes here; m_currentPage stays pnNone until Setup calls ShowPage.
  m_panelRight->setCurrentWidget(m_frontPage);
}

void TFormMain::ProvideOwnActions() {
  m_actions->Provide(maBack, [this] { GoBack(); });
  m_actions->Provide(maFrontPage, [this] { ShowPage(pnFrontPage, true); });
  m_actions->Provide(maClients, [this] { ActionClientsExecute(); });
  m_actions->Provide(maInvoices, [this] { ActionInvoicesExecute(); });
  m_actions->Provide(maPrintouts, [this] { ShowPage(pnPrintouts, true); });
  m_actions->Provide(maSettings, [this] { ShowPage(pnSettings, true); });
  m_actions->Provide(maCreateBackup, [this] { CreateBackup(); });
  m_actions->Provide(maRestoreBackup, [this] { RestoreBackup(); });
  // Both handlers read LocalSettings at trigger time, not when they are bound.
  m_actions->Provide(maChangePassword, [this] { ChangePassword(LocalSettings()); });
  m_actions->Provide(maFinnish, [this] { ChangeLanguage(LocalSettings(), QStringLiteral("fi")); });
  m_actions->Provide(maEnglish, [this] { ChangeLanguage(LocalSettings(), QStringLiteral("en")); });
  m_actions->Provide(maQuit, [this] { close(); });
  m_actions->Provide(maAbout, [this] { ShowAbout(); });
  // Each page reverts its own record (TPagePanel::Undo).
  m_actions->Provide(maUndo, [this] {
    // PagePanel returns nullptr for pnNone, so Undo before the first page does nothing.
    if (TPagePanel* panel = PagePanel(m_currentPage)) {
      panel->Undo(m_currentPage);
    }
  });
}

void TFormMain::ProvideAction(TMainAction action, std::function<void()> handler) {
  m_actions->Provide(action, std::move(handler));
}

// --- Start ---------------------------------------------------------------------

void TFormMain::Terminate() {
  // Setting the flag matters more than quit before the event loop runs.
  m_terminating = true;
  // Only ends a running event loop; before it runs the caller sees
  // Terminating() and does not start it.
  QCoreApplication::quit();
}

void TFormMain::RestoreWindowGeometry() {
  // Falls back to the primary screen, then to a fixed size, so RestoredPlacement always gets a
  // screen size.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QSize screenSize = screen ? screen->geometry().size() : QSize(1920, 1080);
  const TWindowPlacement placement =
      RestoredPlacement(LocalSettings(), kFirstWindowSize, screenSize);
  move(placement.rect.topLeft());
  resize(placement.rect.size());
  // Only the maximised state is reapplied; a stored minimised state opens as a normal window.
  setWindowState(placement.state == wsvMaximised ? Qt::WindowMaximized : Qt::WindowNoState);
  m_geometryRestored = true;
}

void TFormMain::StoreWindowGeometry() {
  TWindowPlacement placement;
  // Position and size are read as Qt reports them, whatever the window state.
  placement.state = isMinimized() ? wsvMinimised : isMaximized() ? wsvMaximised : wsvNormal;
  placement.rect = QRect(pos(), size());
  StorePlacement(LocalSettings(), placement);
}

void TFormMain::CreateSession() {
  // Kept as plain pointers; the practice owns both, and a null m_database disables backup and
  // restore.
  m_database = &m_practice->Database();
  m_settings = &m_practice->Settings();
  m_session = std::make_unique<TSession>(*m_database);
  m_session->SetStatusHandler([this](const QString& text) { ShowStatus(text); });
  // The built-in report templates are captured at start.
  m_session->Printouts();
  m_actions->UpdateForPage(m_currentPage);
  // Set last, so if an earlier step throws, the key filter and ReleasePages stay off.
  m_databaseOpen = true;
}

bool TFormMain::CheckStartupPassword() {
  if (AskStartupPassword(LocalSettings())) {
    return true;
  }
  // A cancelled password ends the program the same way an unusable practice does.
  Terminate();
  return false;
}

// --- Pages -------------------------------------------------------------------

QList<TPagePanel*> TFormMain::DistinctPanels() const {
  // Walks kFirstPage through kLastPage and keeps the first occurrence of each panel, so the
  // invoice data panel appears once though it fills two slots.
  QList<TPagePanel*> panels;
  for (int page = kFirstPage; page <= kLastPage; ++page) {
    if (m_pages[page] && !panels.contains(m_pages[page])) {
      panels.append(m_pages[page]);
    }
  }
  return panels;
}

TPagePanel* TFormMain::PagePanel(TPageNumber page) const {
  // The bounds test turns pnNone or any out-of-range number into nullptr instead of an array
  // index.
  return page >= kFirstPage && page <= kLastPage ? m_pages[page] : nullptr;
}

void TFormMain::LeavePage(TPageNumber page) {
  // The page's Leave runs first, so its edits reach the records before the session saves them.
  if (TPagePanel* panel = PagePanel(page)) {
    panel->Leave(page);
  }
  if (m_session) {
    m_session->SaveModified();
  }
  // The settings file is flushed only when the settings page is the one being left.
  if (page == pnSettings) {
    LocalSettings().Flush();
  }
}

void TFormMain::ShowPage(TPageNumber page, bool remember) {
  // Returning early here means no Leave and no save happen for a repeated click on the current
  // page.
  if (page == m_currentPage || m_terminating || !PagePanel(page)) {
    return;
  }
  const TPageNumber previous = m_currentPage;
  LeavePage(previous);
  // Only pages with a panel are pushed, so the starting pnNone never enters the history.
  if (remember && PagePanel(previous)) {
    m_history.Push(previous);
  }
  m_currentPage = page;
  m_actions->UpdateForPage(page);
  m_navigation->SetCurrent(m_actions->Action(SectionOf(page)));
  m_panelRight->setCurrentWidget(m_pages[page]);
  // previous is passed on because the breadcrumbs of pnClientInvoice depend on where the user came
  // from.
  PreparePage(page, previous);
}

void TFormMain::PreparePage(TPageNumber page, TPageNumber previousPage) {
  m_titleBar->SetTitle(PageTitle(page));
  m_titleBar->SetBreadcrumbs(PageBreadcrumbs(page, previousPage));
  if (IsClientPage(page)) {
    // These feed ActionClientsExecute and ActionInvoicesExecute, which return to the section's
    // last page.
    m_lastClientPage = page;
  } else if (IsInvoicePage(page)) {
    m_lastInvoicePage = page;
  }
  TPagePanel* panel = m_pages[page];
  panel->Enter(page);
  // Focus moves only to a control that is enabled, visible in this window and able to take focus;
  // otherwise it stays where it was.
  if (QWidget* control = panel->FocusControl(page); control && control->isEnabled() &&
                                                    control->isVisibleTo(this) &&
                                                    control->focusPolicy() != Qt::NoFocus) {
    control->setFocus(Qt::OtherFocusReason);
  }
  RefreshTitle();
}

void TFormMain::RefreshTitle() {
  const QString title = PageTitle(m_currentPage);
  m_titleBar->SetTitle(title);
  // A title "X" gives the caption "Kuvo - X"; an empty title leaves just "Kuvo".
  setWindowTitle(title.isEmpty() ? m_baseCaption : m_baseCaption + QStringLiteral(" - ") + title);
}

QString TFormMain::ClientTitle() const {
  QString title = Msg("rsclienttitle");
  // With no shown client the title is the plain client heading alone.
  if (const TClient* client = m_session->ShownClient()) {
    title += QStringLiteral(" - ") + client->FullName();
    if (client->Deleted()) {
      title += QStringLiteral(" (") + Msg("rsdeleted") + QStringLiteral(")");
    }
  }
  return title;
}

QString TFormMain::InvoiceTitle() const {
  QString title = Msg("rsinvoicetitle");
  if (const TInvoice* invoice = m_session->ShownInvoice()) {
    title += QStringLiteral(" - ") + invoice->Name();
    if (invoice->Deleted()) {
      title += QStringLiteral(" (") + Msg("rsdeleted") + QStringLiteral(")");
    }
  }
  return title;
}

QString TFormMain::PageTitle(TPageNumber page) const {
  switch (page) {
    case pnFrontPage:
      return Msg("rsfrontpage");
    case pnClientSearch:
      return Msg("rssearchclienttitle");
    case pnClientList:
      return Msg("rsselectclienttitle");
    case pnClientData:
      return ClientTitle();
    case pnClientInvoice:
    case pnInvoiceData:
      // The invoice page names the client the invoice is addressed to.
      if (QString own = m_pages[page]->Title(page); !own.isEmpty()) {
        return own;
      }
      return InvoiceTitle();
    case pnVisit:
      // The visit page supplies its whole title.
      return m_pages[pnVisit]->Title(pnVisit);
    case pnPrintouts:
      return Msg("rsprintoutstitle");
    case pnInvoiceSearch:
      return Msg("rssearchinvoicetitle");
    case pnInvoiceList:
      return Msg("rsselectinvoicetitle");
    case pnSettings:
      return Msg("rssettingstitle");
    default:
      return QString();
  }
}

// The crumbs lead up to the page but never include it; pages not listed get none.
QList<TBreadcrumb> TFormMain::PageBreadcrumbs(TPageNumber page, TPageNumber previousPage) const {
  const TBreadcrumb clientSearch{Msg("rsbreadcrumbclientsearch"), pnClientSearch};
  const TBreadcrumb clientList{Msg("rsbreadcrumbclientlist"), pnClientList};
  const TBreadcrumb invoiceSearch{Msg("rsbreadcrumbinvoicesearch"), pnInvoiceSearch};
  const TBreadcrumb invoiceList{Msg("rsbreadcrumbinvoicelist"), pnInvoiceList};
  QList<TBreadcrumb> crumbs;
  switch (page) {
    case pnClientList:
      crumbs = {clientSearch};
      break;
    case pnClientData:
      crumbs = {clientSearch, clientList};
      break;
    case pnClientInvoice:
    case pnVisit:
      crumbs = {clientSearch, clientList};
      // A visit always gets the client crumb when a client is shown. A client invoice gets it only
      // when not reached straight from the list: from pnClientData the crumbs are search, list,
      // name; from pnClientList only search, list.
      if (const TClient* client = m_session->ShownClient();
          client && (page == pnVisit || previousPage != pnClientList)) {
        crumbs.append({client->FullName(), pnClientData});
      }
      break;
    case pnInvoiceList:
      crumbs = {invoiceSearch};
      break;
    case pnInvoiceData:
      crumbs = {invoiceSearch, invoiceList};
      break;
    default:
      break;
  }
  return crumbs;
}

void TFormMain::GoBack() {
  // An empty history gives the front page. remember stays false, so Back never pushes, and the
  // refresh runs even when the target is already shown.
  ShowPage(m_history.Pop(pnFrontPage));
  RefreshPage();
}

void TFormMain::RefreshPage() {
  if (TPagePanel* panel = PagePanel(m_currentPage)) {
    panel->Refresh(m_currentPage);
  }
}

void TFormMain::BreadcrumbClick(int page) {
  // The history is trimmed with PopThrough before the switch; ShowPage is called without remember,
  // so the page being left is not pushed.
  const auto target = static_cast<TPageNumber>(page);
  m_history.PopThrough(target);
  ShowPage(target);
  RefreshPage();
}

// --- Navigation actions ------------------------------------------------------

void TFormMain::ActionClientsExecute() {
  // A data or invoice page with no client shown would be empty, so the list is shown instead.
  if (!m_session->ShownClient() &&
      (m_lastClientPage == pnClientData || m_lastClientPage == pnClientInvoice)) {
    m_lastClientPage = pnClientList;
  }
  ShowPage(m_lastClientPage, true);
  RefreshPage();
}

void TFormMain::ActionInvoicesExecute() {
  ShowPage(m_lastInvoicePage, true);
  RefreshPage();
}

void TFormMain::ShowAbout() {
  // Made on first use and kept as a child of the window.
  if (!m_formAbout) {
    m_formAbout = new TFormAbout(this);
  }
  // Without a database, the file name and engine version are passed as empty strings.
  m_formAbout->ShowAbout(LocalSettings().Filename(),
                         m_database ? m_database->FileName() : QString(),
                         m_database ? m_database->EngineVersion() : QString());
}

// --- Status and saving -------------------------------------------------------

void TFormMain::ShowStatus(const QString& text) {
  // Status texts that arrive during teardown are dropped.
  if (m_terminating) {
    return;
  }
  m_titleBar->SetStatus(text);
  m_idleTimerResetStatus->start();
  // The label is repainted at once so the text shows during long work that would otherwise block
  // painting.
  m_titleBar->StatusLabel()->repaint();
  // User input waits: a click now could start another save of the record
  // being saved.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// --- Backup ------------------------------------------------------------------

void TFormMain::CreateBackup() {
  if (!m_database) {
    return;
  }
  // The default name is built from today's date.
  const TBackupChoice choice = m_options.chooseBackup(this, DefaultBackupName(KuvoClock::Today()));
  if (choice.file.isEmpty()) {
    return;
  }
  // Example: "kopio" becomes "kopio.zip", while a name that already has the extension is used
  // unchanged.
  const QString archive = WithZipExtension(choice.file);
  // The archive holds what the user sees: pending edits are saved first.
  m_session->SaveModified();
  ShowStatus(Msg("rscreatingbackup"));
  // The whole window is disabled while the archive is written; the scope guard clears the status
  // and enables it again on return or on a throw.
  setEnabled(false);
  const auto restore = qScopeGuard([this] {
    ShowStatus(QString());
    setEnabled(true);
  });
  // The settings file goes into the archive with the window as it is now.
  StoreWindowGeometry();
  // Each percent report becomes a status line, and ShowStatus repaints it at once.
  m_practice->CreateBackup(archive, choice.password, [this](int percent) {
    ShowStatus(Fmt(Msg("rscompressingbackuppct"), {QString::number(percent)}));
  });
  // Reached only on success; after a throw the guard restores the window and the exception goes
  // on.
  m_frontPage->ShowBackupReminder();
  ShowMessage(Msg("rsbackupdone"));
}

namespace {

QString DateOrUnknown(TDateTime date) {
  // An unset date is shown with the unknown-date text instead of a formatted value.
  return IsDateSet(date) ? DateTimeToText(date) : Msg("rsunknowndate");
}

}  // namespace

void TFormMain::RestoreBackup() {
  if (!m_database) {
    return;
  }
  const QString archive = m_options.chooseRestoreFile(this);
  if (archive.isEmpty()) {
    return;
  }
  QString password;
  std::unique_ptr<TBackupRestore> prepared;
  // The first try uses an empty password. A refusal other than a missing password ends with its
  // message; otherwise the user is asked, and a cancel or an empty entry stops the loop.
  for (;;) {
    try {
      ShowStatus(Msg("rsrestoring"));
      prepared = m_practice->PrepareRestore(archive, password);
      ShowStatus(QString());
      break;
    } catch (const EBackupPasswordError& e) {
      ShowStatus(QString());
      if (!e.Missing()) {
        ShowMessage(e.Message());
        return;
      }
      if (!m_options.askRestorePassword(this, password) || password.isEmpty()) {
        return;
      }
    }
  }
  const TBackupContents& contents = prepared->Contents();
  // The archive's own name, two dates, three counts and the suffix for the kept files fill the
  // confirmation text.
  const QString question =
      Fmt(Msg("rsrestoreconfirm"),
          {QFileInfo(archive).fileName(), DateOrUnknown(contents.made),
           QString::number(contents.clients), QString::number(contents.visits),
           QString::number(contents.invoices), DateOrUnknown(contents.lastBackup),
           TBackupRestore::KeptSuffix(KuvoClock::Now())});
  if (!UserInteraction().AskYesNo(Msg("rsrestoretitle"), question)) {
    return;
  }
  // Everything open is saved into the database that is kept aside, and no
  // record object outlives it.
  m_session->SaveModified();
  StoreWindowGeometry();
  ShowStatus(Msg("rsrestoring"));
  // Pages release before the session, in the same order as the destructor.
  ReleasePages();
  m_session->ReleaseAll();
  QStringList kept;
  try {
    // The returned names of the files kept aside are listed one per line in the closing message.
    kept = m_practice->Restore(*prepared);
  } catch (...) {
    // Nothing was replaced; the window starts again on the practice as it
    // was, its pages having let go of their records.
    m_restartRequested = true;
    // Even after a failure the window closes with a restart requested, and the exception is then
    // thrown on.
    close();
    throw;
  }
  // The message appears only when the practice could be reopened.
  if (m_practice->IsOpen()) {
    ShowMessage(Fmt(Msg("rsrestoredone"), {kept.join(QLatin1Char('\n'))}));
  }
  m_restartRequested = true;
  close();
}

// --- Keyboard and closing ----------------------------------------------------

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  // Keys are handled only between a successful start and the end.
  if (event->type() == QEvent::KeyPress && m_databaseOpen && !m_terminating) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Popups keep their own keys, and keys for other top-level windows pass through.
    if (widget && widget->window() == this && !QApplication::activePopupWidget() &&
        HandleKey(*static_cast<QKeyEvent*>(event))) {
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TFormMain::HandleKey(QKeyEvent& event) {
  // The keypad modifier is stripped so keypad keys match the same rules as other keys.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (event.key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
    GoBack();
    return true;
  }
  const bool next = event.key() == Qt::Key_Tab && modifiers == Qt::ControlModifier;
  // Ctrl+Shift+Tab can arrive as Backtab or as Tab, so both count as the previous tab.
  const bool previous = (event.key() == Qt::Key_Backtab || event.key() == Qt::Key_Tab) &&
                        modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
  if (!next && !previous) {
    return false;
  }
  TPagePanel* panel = PagePanel(m_currentPage);
  QTabWidget* tabs = panel ? panel->CtrlTabTabs() : nullptr;
  // When the page offers no visible tab widget with tabs, the key goes on to normal handling.
  if (!tabs || !tabs->isVisible() || tabs->count() == 0) {
    return false;
  }
  const int count = tabs->count();
  // Adding count - 1 steps back without going negative: with 3 tabs, previous from 0 gives (0+2)%3
  // = 2, and next from 2 gives 0.
  tabs->setCurrentIndex((tabs->currentIndex() + (next ? 1 : count - 1)) % count);
  return true;
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // Moving the focus ends the edit of the focused field, whose handler
  // stores the value.
  if (!m_navigation->Buttons().isEmpty()) {
    // Only when the navigation column has buttons.
    m_navigation->Buttons().constFirst()->setFocus(Qt::OtherFocusReason);
  }
  event->accept();
  // From here on ShowPage and ShowStatus do nothing.
  m_terminating = true;
}
