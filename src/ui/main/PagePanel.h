#pragma once

#include <QWidget>

class QTabWidget;

// The pages of the main window by number. The numbers are kept in the page
// history and name the targets of the breadcrumbs.
enum TPageNumber {
  pnNone = 0,           // before the first page is shown
  pnFrontPage = 1,      // PanelFrontPage
  pnClientSearch = 2,   // PanelClientSearch
  pnClientList = 3,     // PanelClientList
  pnClientData = 4,     // PanelClientData
  pnClientInvoice = 5,  // PanelInvoiceData, reached from the shown client
  pnVisit = 6,          // VisitFrame1
  pnPrintouts = 7,      // ScrollBoxReports
  pnInvoiceSearch = 8,  // PanelInvoiceSearch
  pnInvoiceList = 9,    // PanelInvoiceList
  pnInvoiceData = 10,   // PanelInvoiceData
  pnSettings = 11,      // PanelSettings
};
inline constexpr int kFirstPage = pnFrontPage;
inline constexpr int kLastPage = pnSettings;

// One page of the main window's right-hand area (PanelRight). The window
// shows exactly one page at a time and calls these hooks at the moments
// its page switching defines; a page that a later piece of work fills
// derives from this class and is handed to TFormMain::SetPagePanel, which
// replaces the empty panel standing in its place.
//
// Pages 5 and 10 share one panel, so every hook is told which page number
// it serves.
//
// Pages reach the shared objects (database, settings stores, lists, the
// shown client and invoice) through the TFormMain that owns them. A page
// must not touch them from its destructor: the window frees them before
// its child widgets; Release is the place for last saves.
class TPagePanel : public QWidget {
  Q_OBJECT

public:
  explicit TPagePanel(QWidget* parent = nullptr);

  // Once, at the end of the start-up set-up, after the database has been
  // opened and the shared objects exist: select first tabs, set initial
  // values that depend on the date or the database.
  virtual void Initialize() {}

  // The window leaves the page (first step of ShowPage). The window itself
  // then saves the shown client or invoice, or flushes the local settings,
  // as the page requires; a page with records of its own saves them here
  // (the visit editor).
  virtual void Leave(TPageNumber page) { Q_UNUSED(page); }

  // The page has become the current one and the window has set its title
  // and breadcrumbs: reload what it shows (the printouts page its template
  // lists, the settings page every setting).
  virtual void Enter(TPageNumber page) { Q_UNUSED(page); }

  // RefreshPage on this page: rerun the query behind it.
  virtual void Refresh(TPageNumber page) { Q_UNUSED(page); }

  // The control that gets the keyboard focus when the page is shown, or
  // nullptr; the window gives it the focus only when it can take it.
  virtual QWidget* FocusControl(TPageNumber page) const {
    Q_UNUSED(page);
    return nullptr;
  }

  // The page title for pages whose title the page decides (the visit
  // page); an empty text keeps the window's own title for the page.
  virtual QString Title(TPageNumber page) const {
    Q_UNUSED(page);
    return QString();
  }

  // The tab set that Ctrl+Tab and Ctrl+Shift+Tab move through while this
  // page is shown (the visit editor's tabs, else the client data tabs), or
  // nullptr. Only a visible tab set is used.
  virtual QTabWidget* CtrlTabTabs() const { return nullptr; }

  // "Peru muutokset" (the undo action of the "Muokkaa" menu) while this
  // page is shown: revert the record the page edits. The window routes the
  // action here, so pages override this rather than providing maUndo.
  virtual void Undo(TPageNumber page) { Q_UNUSED(page); }

  // The main window is closing: save and release the records the page
  // holds. Runs before the shared objects are freed.
  virtual void Release() {}
};
