#pragma once

#include "session/Session.h"
#include "ui/main/MainActions.h"
#include "ui/main/PageHistory.h"
#include "ui/main/PageHost.h"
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

// The program's main window: the navigation column at the left, the title
// bar with back arrow, breadcrumbs, page title and status text, the main
// menu, and the right-hand area (PanelRight) that shows one page at a time.
//
// The window works on an opened practice (TPractice: the settings files and
// the database). Creating it restores the window geometry, makes the
// session (TSession: the searches, the shown records, the open visits) on
// the practice's database, builds the pages and wires them to each other,
// and shows the front page. When the practice cannot be used Terminating()
// is true; the caller then ends the program without showing the window.
//
// This file is the one place that builds the pages and connects them: each
// page is made with the practice, the session and the window as its host
// (TPageHost), and the requests pages make of each other are answered
// here. One periodic save (IdleTimerSave, 5000 ms) saves what the session
// holds unsaved; leaving a page, a backup and closing do the same.
// Destroying the window stores its geometry, lets the pages and the
// session let go of their records, and closes a practice it owns (which
// writes the settings file).
//
// After "Palauta varmuuskopio..." has replaced the practice's files the
// window closes itself with RestartRequested() set: the program then builds
// a new window on the same, reopened practice (RestartProgram).
class TFormMain : public QMainWindow, public TPageHost {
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
  bool Terminating() const override { return m_terminating; }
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

  // --- TPageHost -----------------------------------------------------------

  // Leaves the current page (the page's Leave, then the session saves what
  // is unsaved, and the settings page flushes the settings file) and shows
  // the given one; with remember the current page goes onto the history
  // first. Nothing happens for the page already shown or while
  // terminating. Sets menus, title, breadcrumbs and caption, lets the page
  // prepare itself (Enter) and puts the focus on the page's first control.
  void ShowPage(TPageNumber page, bool remember = false) override;
  // Shows the most recent page of the history (the front page when it is
  // empty) without remembering, then refreshes it. The back arrow, "Takaisin"
  // and Escape.
  void GoBack() override;
  // Reruns the query behind the current page (the page's Refresh hook).
  void RefreshPage() override;
  // Recomputes the current page's title and the window caption; also after
  // every save the session announces.
  void RefreshTitle() override;
  TPageNumber CurrentPage() const override { return m_currentPage; }
  // Shows the text at the right of the title bar, restarts the timer that
  // empties it after 5 seconds and repaints at once: pending events other
  // than user input run, so timer ticks may arrive meanwhile.
  void ShowStatus(const QString& text) override;
  void ProvideAction(TMainAction action, std::function<void()> handler) override;
  QAction* Action(TMainAction action) const override { return m_actions->Action(action); }
  TPageRequests& Requests() override { return m_requests; }

  // --- Pages ---------------------------------------------------------------

  const TPageHistory& History() const { return m_history; }
  // The page the "Asiakkaat" button returns to (2 to 6, starting at 2) and
  // the one "Laskut" returns to (8 to 10, starting at 8).
  TPageNumber LastClientPage() const { return m_lastClientPage; }
  TPageNumber LastInvoicePage() const { return m_lastInvoicePage; }
  // The title of a page (the table of pages; the client and invoice
  // titles; the visit page's own).
  QString PageTitle(TPageNumber page) const;
  // The page's panel (nullptr before the pages are built). Pages 5 and 10
  // share one.
  TPagePanel* PagePanel(TPageNumber page) const;

  // --- Practice and session ------------------------------------------------

  TPractice& Practice() const { return *m_practice; }
  // The practice's database and settings (nullptr after a failed start).
  TKuvoDatabase* Database() const { return m_database; }
  TKuvoLocalSettings& LocalSettings() const;
  TKuvoSettings* Settings() const { return m_settings; }
  // What the user has open (nullptr after a failed start).
  TSession* Session() const { return m_session.get(); }

  // --- Actions -------------------------------------------------------------

  TMainActions& Actions() const { return *m_actions; }

  // --- Backup --------------------------------------------------------------

  // The whole backup: the save dialog with the default name (".zip" added
  // when the name has none), everything unsaved saved, the window disabled
  // and the progress in the status line while the archive is written and
  // checked, the reminder updated and "Varmuuskopio luotu". A failure goes
  // on to the error box after the window is enabled again.
  void CreateBackup();
  // "Palauta varmuuskopio...": the open dialog, the password of an
  // encrypted archive, the archive checked and what it holds confirmed; then
  // everything is saved and released, the practice's files are replaced
  // (the earlier ones kept beside) and the window closes for a new one
  // (RestartRequested). Nothing changes when the user cancels or the
  // archive is refused.
  void RestoreBackup();

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Setup();
  void BuildWindow();
  void BuildPages();
  void PlacePage(TPageNumber page, TPagePanel* panel);
  void ProvideOwnActions();
  void RestoreWindowGeometry();
  void StoreWindowGeometry();
  void CreateSession();
  void ReleasePages();
  void LeavePage(TPageNumber page);
  void PreparePage(TPageNumber page, TPageNumber previousPage);
  QList<TBreadcrumb> PageBreadcrumbs(TPageNumber page, TPageNumber previousPage) const;
  QString ClientTitle() const;
  QString InvoiceTitle() const;
  bool HandleKey(QKeyEvent& event);
  void BreadcrumbClick(int page);
  QList<TPagePanel*> DistinctPanels() const;
  void ActionClientsExecute();
  void ActionInvoicesExecute();
  void ShowAbout();

  TMainFormOptions m_options;
  QString m_baseCaption;
  bool m_terminating = false;
  bool m_restartRequested = false;
  bool m_pagesReleased = false;
  bool m_databaseOpen = false;
  TPageNumber m_currentPage = pnNone;
  TPageNumber m_lastClientPage = pnClientSearch;
  TPageNumber m_lastInvoicePage = pnInvoiceSearch;
  TPageHistory m_history;
  TPageRequests m_requests;
  bool m_geometryRestored = false;

  // The practice, owned or the caller's; its database and settings store.
  std::unique_ptr<TPractice> m_ownPractice;
  TPractice* m_practice = nullptr;
  TKuvoDatabase* m_database = nullptr;
  TKuvoSettings* m_settings = nullptr;
  std::unique_ptr<TSession> m_session;

  TMainActions* m_actions = nullptr;
  TNavigationPanel* m_navigation = nullptr;
  TTitleBar* m_titleBar = nullptr;
  QStackedWidget* m_panelRight = nullptr;
  TFrontPage* m_frontPage = nullptr;
  std::array<TPagePanel*, kLastPage + 1> m_pages{};
  TFormAbout* m_formAbout = nullptr;
  TIdleTimer* m_idleTimerSave = nullptr;
  QTimer* m_idleTimerResetStatus = nullptr;
};
