#pragma once

#include "session/Session.h"
#include "ui/main/MainActions.h"
#include "ui/main/PageHistory.h"
#include "ui/main/PagePanel.h"
#include "ui/main/TitleBar.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QStackedWidget;
class QTimer;
class TClient;
class TFormAbout;
class TFrontPage;
class TIdleTimer;
class TInvoice;
class TKuvoDatabase;
class TKuvoLocalSettings;
class TKuvoSettings;
class TPractice;
class TNavigationPanel;
class TPrintouts;
class TReports;
class TStatistics;

// The archive and password the backup dialog returns (FormBackup.h).
struct TBackupChoice;

// What the main window takes from its creator; the defaults are the
// program's own.
struct TMainFormOptions {
  // When the window opens a practice of its own: the data folder with
  // "settings.xml" (and "kuvo.db" unless the local setting Database names
  // another file); "" means DataFolder().
  QString dataFolder;
  // Adjusts the database object before its first statement.
  std::function<void(TKuvoDatabase&)> configureDatabase;
  // Asks where to write a backup archive (offering the default name) and
  // for an optional password; an empty file when the user cancels. The
  // default is the backup dialog.
  std::function<TBackupChoice(QWidget* parent, const QString& defaultName)> chooseBackup;
  // Asks for the archive to restore; "" when the user cancels. The default
  // is the open dialog.
  std::function<QString(QWidget* parent)> chooseRestoreFile;
  // Asks for the password of an encrypted archive; false when the user
  // cancels. The default is the masked input dialog.
  std::function<bool(QWidget* parent, QString& password)> askRestorePassword;
};

// Requests one page makes of another. The page that answers a request sets
// its handler in Initialize(); a request without a handler does nothing.
// Pages reach each other only through these, so that no page depends on
// another page's class.
struct TPageRequests {
  // Shows the visit on the visit page (6), saving the visit shown before.
  std::function<void(int visitId)> openVisit;
  // Opens the visit in a separate visit window.
  std::function<void(int visitId)> openVisitInWindow;
  // "Kopioi käynti" of the client page's visit list: asks which fields to
  // copy (the visit editor's copy dialog), then creates and saves the copy
  // of the visit. The new visit's ID, or 0 when the user cancelled. The
  // client page then opens the copy.
  std::function<int(int visitId)> copyVisit;
  // Shows the client on the client data page (4) as if opened from the list.
  std::function<void(int clientId)> openClient;
  // Shows the invoice on its data page: page 5 when it was made for the
  // shown client, else page 10. When the window already shows that invoice
  // (TakeInvoice), that record is shown as it is, unsaved edits included
  // (a new invoice).
  std::function<void(int invoiceId, bool madeForShownClient)> openInvoice;
  // Reloads the client page's visit list (after a separate visit window
  // saved a visit of the shown client).
  std::function<void()> refreshClientVisits;
  // Runs the invoice search for the given client's invoices and shows the
  // list ("Näytä laskut").
  std::function<void(int clientId)> showInvoicesOfClient;
  // Runs the client search with all terms cleared and shows the list (the
  // front page's client count link), and the open-invoice search likewise.
  std::function<void()> showAllClients;
  std::function<void()> showOpenInvoices;
  // Saves the visits of the visit page and of the separate visit windows
  // that have changes (before a backup, so the archive holds them).
  std::function<void()> saveVisits;
};

// The program's main window: the navigation column at the left, the title
// bar with back arrow, breadcrumbs, page title and status text, the main
// menu, and the right-hand area (PanelRight) that shows one page at a time.
//
// The window works on an opened practice (TPractice: the settings files and
// the database). Creating it restores the window geometry, creates the
// shared objects on the practice's database and shows the front page. When
// the practice cannot be used Terminating() is true; the caller then ends
// the program without showing the window.
//
// The window owns the client, visit and invoice lists, the template store
// and the printouts (whose built-in templates are captured once), the
// statistics, the monthly figures, and the client and invoice that are
// shown; pages reach them and the practice's objects through the accessors
// below. Destroying the window stores its geometry, lets the pages release
// their records and frees the shared objects in order; the practice writes
// the settings file when it closes.
//
// After "Palauta varmuuskopio..." has replaced the practice's files the
// window closes itself with RestartRequested() set: the program then builds
// a new window on the same, reopened practice (RestartProgram).
class TFormMain : public QMainWindow {
  Q_OBJECT

public:
  static constexpr int kAutosaveIntervalMs = 5000;
  static constexpr int kStatusResetMs = 5000;

  // On a practice the caller has opened and keeps open longer than the
  // window.
  TFormMain(TPractice& practice, TMainFormOptions options = {}, QWidget* parent = nullptr);
  // On a practice the window owns (closed with the window).
  TFormMain(std::unique_ptr<TPractice> practice, TMainFormOptions options = {},
            QWidget* parent = nullptr);
  // Opens a practice of its own in options.dataFolder, without setting up
  // a translation (tests and demonstrations).
  explicit TFormMain(TMainFormOptions options = {}, QWidget* parent = nullptr);
  ~TFormMain() override;

  // --- Start and end -------------------------------------------------------

  // True once the program is ending: the set-up failed, the user quit, or
  // the window closed. Page switching and status texts then do nothing.
  bool Terminating() const { return m_terminating; }
  // Asks the program to end.
  void Terminate();
  // Set when the start-up database sequence has finished; the keyboard
  // rules work only from then on.
  bool DatabaseOpen() const { return m_databaseOpen; }
  // The start-up password; false when the user cancelled.
  bool CheckStartupPassword();
  // Set when a restored backup has replaced the practice's files and the
  // window has closed to make room for a new one.
  bool RestartRequested() const { return m_restartRequested; }
  // The practice the window owns, handed over (nullptr when it works on a
  // practice of its caller's); and the options it was made with.
  std::unique_ptr<TPractice> TakePractice();
  const TMainFormOptions& Options() const { return m_options; }

  // --- Pages ---------------------------------------------------------------

  // Leaves the current page and shows the given one; with remember the
  // current page goes onto the history first. Nothing happens for the page
  // already shown or while terminating. Sets menus, title, breadcrumbs and
  // caption, prepares the page (front page figures, the page's Enter hook)
  // and puts the focus on the page's first control.
  void ShowPage(int page, bool remember = false);
  // Shows the most recent page of the history (the front page when it is
  // empty) without remembering, then refreshes it. The back arrow, "Takaisin"
  // and Escape.
  void GoBack();
  // Reruns the query behind the current page (the page's Refresh hook).
  void RefreshPage();
  // Recomputes the current page's title and the window caption (after the
  // shown client's name or deleted mark changed).
  void RefreshTitle();
  // Rebuilds the breadcrumbs of the title bar.
  void SetBreadcrumbs(const QList<TBreadcrumb>& crumbs);

  int CurrentPage() const { return m_currentPage; }
  const TPageHistory& History() const { return m_history; }
  // The page the "Asiakkaat" button returns to (2 to 6, starting at 2) and
  // the one "Laskut" returns to (8 to 10, starting at 8).
  int LastClientPage() const { return m_lastClientPage; }
  int LastInvoicePage() const { return m_lastInvoicePage; }
  // The title the page shows now (the table of pages; the client and
  // invoice titles; the visit page's own).
  QString PageTitle(int page) const;

  // Puts a page's panel in place of the one standing there (at start an
  // empty panel for every page a later piece of work fills). Pages 5 and
  // 10 take the same panel. The window owns the panel. Once the database is
  // open the panel's Initialize runs at once, otherwise at the end of the
  // set-up.
  void SetPagePanel(int page, TPagePanel* panel);
  TPagePanel* PagePanel(int page) const;
  TFrontPage* FrontPage() const { return m_frontPage; }
  TTitleBar* TitleBar() const { return m_titleBar; }
  TNavigationPanel* NavigationPanel() const { return m_navigation; }

  // --- Status and saving ---------------------------------------------------

  // Shows the text at the right of the title bar, restarts the timer that
  // empties it after 5 seconds and repaints at once: pending events other
  // than user input run, so timer ticks may arrive meanwhile.
  void ShowStatus(const QString& text);
  // Saves the shown client (invoice) when it has unsaved changes, with
  // "Tallentaa..." in the status line, and refreshes the title. A failed
  // save raises; the record stays modified for the next try.
  void SaveClientIfModified();
  void SaveInvoiceIfModified();

  // The periodic savers (5000 ms); a tick is ignored while the previous
  // tick's save still runs.
  TIdleTimer* IdleTimerSaveClient() const { return m_idleTimerSaveClient; }
  TIdleTimer* IdleTimerSaveInvoice() const { return m_idleTimerSaveInvoice; }
  QTimer* IdleTimerResetStatus() const { return m_idleTimerResetStatus; }

  // --- Shared objects ------------------------------------------------------

  // The practice; its database and settings stores exist once it is open
  // (nullptr after a failed start).
  TPractice& Practice() const { return *m_practice; }
  TKuvoDatabase* Database() const { return m_database; }
  TKuvoLocalSettings& LocalSettings() const;
  TKuvoSettings* Settings() const { return m_settings; }
  // What the user has open: the searches, the shown records, the open
  // visits (nullptr after a failed start).
  TSession* Session() const { return m_session.get(); }
  TClients* Clients() const { return m_session ? &m_session->Clients() : nullptr; }
  TVisits* Visits() const { return m_session ? &m_session->Visits() : nullptr; }
  TInvoices* Invoices() const { return m_session ? &m_session->Invoices() : nullptr; }
  // The user's report templates, the printouts with their report objects
  // and built-in templates, and the pages as the printouts read them.
  TReports* Reports() const { return m_session ? &m_session->Reports() : nullptr; }
  TPrintouts* Printouts() const { return m_session ? &m_session->Printouts() : nullptr; }
  TPrintPages* PrintPages() const { return m_session.get(); }
  TStatistics* Statistics() const { return m_statistics.get(); }
  TListOrders& ListOrders() { return m_session->Orders(); }
  // The requests pages make of each other (see TPageRequests).
  TPageRequests& Requests() { return m_requests; }
  // The body-chart pen colour of the visit editor (VisitDrawColor), read at
  // start and stored when the window closes.
  int VisitDrawColor() const { return m_visitDrawColor; }
  void SetVisitDrawColor(int colour) { m_visitDrawColor = colour; }

  // The shown client and invoice (nullptr for none).
  TClient* ShownClient() const { return m_session ? m_session->ShownClient() : nullptr; }
  TInvoice* ShownInvoice() const { return m_session ? m_session->ShownInvoice() : nullptr; }
  // Makes the record the shown one. When it is another record than the
  // shown one, the shown one is saved if modified (with "Tallentaa...")
  // and released, which writes its change-log entry. nullptr shows none.
  void TakeClient(std::unique_ptr<TClient> client);
  void TakeInvoice(std::unique_ptr<TInvoice> invoice);

  // --- Actions -------------------------------------------------------------

  QAction* Action(TMainAction action) const { return m_actions->Action(action); }
  TMainActions& Actions() const { return *m_actions; }
  // Connects a menu action that another page handles and makes it
  // available (see TMainActions).
  void ProvideAction(TMainAction action, std::function<void()> handler);

  // The handlers of the window's own actions.
  void ActionFrontPageExecute();
  void ActionClientsExecute();
  void ActionInvoicesExecute();
  void ActionPrintoutsExecute();
  void ActionSettingsExecute();
  void ActionCreateBackupExecute() { CreateBackup(); }
  void ActionRestoreBackupExecute() { RestoreBackup(); }
  void ChangePasswordClick();
  void MenuItemFinnishClick();
  void MenuItemEnglishClick();
  void MenuItemAboutClick();

  // --- Backup --------------------------------------------------------------

  // The whole backup: the save dialog with the default name (".zip" added
  // when the name has none), the window disabled and the progress in the
  // status line while the archive is written and checked, the reminder
  // updated and "Varmuuskopio luotu". A failure goes on to the error box
  // after the window is enabled again.
  void CreateBackup();
  // "Palauta varmuuskopio...": the open dialog, the password of an
  // encrypted archive, the archive checked and what it holds confirmed; then
  // every record is saved and released, the practice's files are replaced
  // (the earlier ones kept beside) and the window closes for a new one
  // (RestartRequested). Nothing changes when the user cancels or the
  // archive is refused.
  void RestoreBackup();
  // Sets the front page's reminder from the last backup date.
  void ShowBackupReminder();

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Setup();
  void BuildWindow();
  void BuildPages();
  void ProvideOwnActions();
  void RestoreWindowGeometry();
  void StoreWindowGeometry();
  void CreateSharedObjects();
  void InitializePages();
  void ReleasePages();
  void LeavePage(int page);
  void PreparePage(int page, int previousPage);
  QList<TBreadcrumb> PageBreadcrumbs(int page, int previousPage) const;
  QString ClientTitle() const;
  QString InvoiceTitle() const;
  bool HandleKey(QKeyEvent& event);
  void BreadcrumbClick(int page);
  QList<TPagePanel*> DistinctPanels() const;

  TMainFormOptions m_options;
  QString m_baseCaption;
  bool m_terminating = false;
  bool m_restartRequested = false;
  bool m_pagesReleased = false;
  bool m_databaseOpen = false;
  int m_currentPage = pnNone;
  int m_lastClientPage = pnClientSearch;
  int m_lastInvoicePage = pnInvoiceSearch;
  TPageHistory m_history;
  TPageRequests m_requests;
  int m_visitDrawColor = 0;
  bool m_geometryRestored = false;

  // The practice, owned or the caller's; its database and settings store.
  std::unique_ptr<TPractice> m_ownPractice;
  TPractice* m_practice = nullptr;
  TKuvoDatabase* m_database = nullptr;
  TKuvoSettings* m_settings = nullptr;
  std::unique_ptr<TStatistics> m_statistics;
  std::unique_ptr<TSession> m_session;

  TMainActions* m_actions = nullptr;
  TNavigationPanel* m_navigation = nullptr;
  TTitleBar* m_titleBar = nullptr;
  QStackedWidget* m_panelRight = nullptr;
  TFrontPage* m_frontPage = nullptr;
  std::array<TPagePanel*, kLastPage + 1> m_pages{};
  TFormAbout* m_formAbout = nullptr;
  TIdleTimer* m_idleTimerSaveClient = nullptr;
  TIdleTimer* m_idleTimerSaveInvoice = nullptr;
  QTimer* m_idleTimerResetStatus = nullptr;
};
