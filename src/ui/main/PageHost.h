#pragma once

#include "ui/main/MainActions.h"
#include "ui/main/PageNumber.h"

#include <QString>

#include <functional>

class QAction;
class TPractice;
class TSession;

// Requests one page makes of another. The main window, which builds the
// pages, answers each with the page that serves it; a request without an
// answer does nothing. Pages reach each other only through these, so that
// no page depends on another page's class.
struct TPageRequests {
  // Shows the visit on the visit page (6), saving the visit shown before.
  std::function<void(int visitId)> openVisit;
  // Opens the visit in a separate visit window.
  std::function<void(int visitId)> openVisitInWindow;
  // "Kopioi käynti" of the client page's visit list: asks which fields to
  // copy (the visit editor's copy dialog), then creates and saves the copy
  // of the visit. The new visit's ID, or 0 when the user cancelled.
  std::function<int(int visitId)> copyVisit;
  // Shows the client on the client data page (4) as if opened from the list.
  std::function<void(int clientId)> openClient;
  // Shows the invoice on its data page: page 5 when it was made for the
  // shown client, else page 10. The session's record of that invoice is
  // shown as it is, unsaved edits included (a new invoice).
  std::function<void(int invoiceId, bool madeForShownClient)> openInvoice;
  // Runs the invoice search for the given client's invoices and shows the
  // list ("Näytä laskut").
  std::function<void(int clientId)> showInvoicesOfClient;
};

// What a page asks of the window it lives in: moving between pages, the
// title and the status line, the menu actions and the requests to other
// pages. The main window is the host; a page knows nothing else of it.
class TPageHost {
public:
  virtual ~TPageHost() = default;

  // Leaves the current page and shows the given one; with remember the
  // current page goes onto the history first.
  virtual void ShowPage(TPageNumber page, bool remember = false) = 0;
  // The most recent page of the history, refreshed.
  virtual void GoBack() = 0;
  // Reruns the query behind the current page.
  virtual void RefreshPage() = 0;
  // Recomputes the title of the current page and the window caption.
  virtual void RefreshTitle() = 0;
  virtual TPageNumber CurrentPage() const = 0;
  // The text at the right of the title bar, emptied after 5 seconds.
  virtual void ShowStatus(const QString& text) = 0;
  // Runs the handler when the menu action is chosen and makes it available
  // on the pages that have it. The window shows a handler's exception in
  // the error box.
  virtual void ProvideAction(TMainAction action, std::function<void()> handler) = 0;
  virtual QAction* Action(TMainAction action) const = 0;
  virtual TPageRequests& Requests() = 0;
  // True once the program is ending.
  virtual bool Terminating() const = 0;
};

// What every page is made with: the practice (database, settings stores),
// the session (searches, shown records, open visits) and the host.
struct TPageContext {
  TPractice& practice;
  TSession& session;
  TPageHost& host;
};
