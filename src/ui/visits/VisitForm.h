#pragma once

#include "ui/main/WindowGeometry.h"

#include <QWidget>

#include <memory>

class TKuvoLocalSettings;
class TPractice;
class TSession;
class TVisitFrame;

// Where a separate visit window opens: without a stored VisitWindowState
// centred on the screen, 750 x 700; otherwise the stored state (minimised
// opens as normal) and the stored left, top, width and height, kept on the
// screen: left at most the screen width - 50, top at most the screen
// height - 50, left 0 when the window lies entirely left of the screen and
// top 0 when it is negative.
TWindowPlacement VisitWindowPlacement(const TKuvoLocalSettings& settings, const QSize& screenSize);
// Stores VisitWindowState, and in normal state the geometry too.
void StoreVisitWindowPlacement(TKuvoLocalSettings& settings, const TWindowPlacement& placement);

// A separate visit window ("Avaa käynti uuteen ikkunaan"): a window of its
// own in the task bar holding a visit editor with "Sulje". Its caption is
// "Käynti - <client name> - <visit date>".
//
// Closing it ("Sulje" or the close box) stores the window's placement,
// saves the visit (drawings first; the client page's visit list follows
// the session's announcement) and lets go of it; the window then deletes
// itself. A save that fails keeps the window open with its edits.
class TVisitForm : public QWidget {
  Q_OBJECT

public:
  static constexpr QSize kFirstSize{750, 700};

  TVisitForm(TPractice& practice, TSession& session);
  ~TVisitForm() override;

  // Shows the visit, sets the caption and the placement.
  void OpenVisit(int visitId);
  TVisitFrame* Frame() const { return m_frame; }

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QString Caption() const;
  void RestorePlacement();

  TPractice& m_practice;
  TSession& m_session;
  TVisitFrame* m_frame;
  bool m_closed = false;
};
