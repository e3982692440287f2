#pragma once

#include "ui/main/PageHost.h"
#include "ui/main/PagePanel.h"

#include <QColor>
#include <QList>
#include <QPointer>

class TVisitForm;
class TVisitFrame;

// Page 6 (VisitFrame1): the visit editor of the main window. It opens
// visits here or in separate windows, copies a visit for the client page's
// list, and handles the "Käynti" menu's "Näytä muutokset..." and the undo
// action while it is shown.
//
// The page keeps the separate visit windows it opened and closes them
// (saving and letting go of their visits) when the main window closes. Its
// editor's pen colour is the local setting VisitDrawColor, read when the
// page is made and stored when it is released.
class TVisitPage : public TPagePanel {
  Q_OBJECT

public:
  TVisitPage(const TPageContext& context, QWidget* parent = nullptr);

  TVisitFrame* Frame() const { return m_frame; }

  // Saves the editor's visit.
  void Leave(TPageNumber page) override;
  QWidget* FocusControl(TPageNumber page) const override;
  QString Title(TPageNumber page) const override;
  QTabWidget* CtrlTabTabs() const override;
  void Undo(TPageNumber page) override;
  void Release() override;

  // Shows the visit on this page (saving the one shown before) and
  // switches to it.
  void OpenVisit(int visitId);
  // Opens the visit in a separate window and returns the window.
  TVisitForm* OpenVisitInWindow(int visitId);
  // Asks which fields to copy, creates and saves the copy; its ID, or 0
  // when the user cancelled.
  int CopyVisit(int visitId);

  // The separate windows that are open.
  QList<TVisitForm*> VisitWindows() const;

private:
  TPageContext m_context;
  TVisitFrame* m_frame;
  QList<QPointer<TVisitForm>> m_windows;
};
