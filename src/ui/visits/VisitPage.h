#pragma once

#include "ui/main/PagePanel.h"

#include <QList>
#include <QPointer>

class TFormMain;
class TVisitForm;
class TVisitFrame;

// Page 6 (VisitFrame1): the visit editor of the main window. It answers
// the requests to open a visit here or in a separate window and to copy a
// visit from the client page's list, and it handles the "Käynti" menu's
// "Näytä muutokset..." and the undo action while it is shown.
//
// The page keeps the separate visit windows it opened and closes them
// (saving and releasing their visits) when the main window closes.
class TVisitPage : public TPagePanel {
  Q_OBJECT

public:
  explicit TVisitPage(TFormMain& main, QWidget* parent = nullptr);

  TVisitFrame* Frame() const { return m_frame; }

  void Initialize() override;
  void Leave(TPageNumber page) override;
  QWidget* FocusControl(TPageNumber page) const override;
  QString Title(TPageNumber page) const override;
  QTabWidget* CtrlTabTabs() const override;
  void Undo(TPageNumber page) override;
  void Release() override;

  // Loads the visit and shows it on this page (saving the one shown before).
  void OpenVisit(int visitId);
  // Opens the visit in a separate window and returns the window.
  TVisitForm* OpenVisitInWindow(int visitId);
  // Asks which fields to copy, creates and saves the copy; its ID, or 0
  // when the user cancelled.
  int CopyVisit(int visitId);

  // The separate windows that are open.
  QList<TVisitForm*> VisitWindows() const;

private:
  // When one editor saves a visit, the other editors showing the same
  // visit without changes of their own show it again as stored, so that a
  // later save of theirs does not write back an older state.
  void WatchSaves(TVisitFrame* frame);

  TFormMain& m_main;
  TVisitFrame* m_frame;
  QList<QPointer<TVisitForm>> m_windows;
};
