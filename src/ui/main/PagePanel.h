#pragma once

#include "ui/main/PageNumber.h"

#include <QWidget>

class QTabWidget;

// One page of the main window's right-hand area (PanelRight). The window
// shows exactly one page at a time and calls these hooks at the moments
// its page switching defines.
//
// Pages 5 and 10 share one panel, so every hook is told which page number
// it serves.
//
// A page is made with a TPageContext: the practice, the session and the
// host (the window). A page must not touch the session from its
// destructor: the window lets go of it before its child widgets; Release
// is the place for last steps.
class TPagePanel : public QWidget {
  Q_OBJECT

public:
  explicit TPagePanel(QWidget* parent = nullptr);

  // Once, when every page has been built and the window's wiring is in
  // place, before the first page is shown.
  virtual void Initialize() {}

  // The window leaves the page (first step of ShowPage); the window then
  // saves what the session holds unsaved.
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

  // The main window is closing, or a restore replaces the practice: let go
  // of the records the page holds (close visit windows, stop timers). Runs
  // before the session lets go of what it holds.
  virtual void Release() {}
};
