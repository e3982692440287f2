#pragma once

#include "ui/main/WindowGeometry.h"

#include <QWidget>

#include <memory>

class TFormMain;
class TKuvoLocalSettings;
class TVisit;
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
// saves the visit (drawings first), asks the client page to reload its
// visit list when the visit belongs to the shown client, and releases the
// visit; the window then deletes itself. A save that fails keeps the window
// open with its edits.
class TVisitForm : public QWidget {
  Q_OBJECT

public:
  static constexpr QSize kFirstSize{750, 700};

  explicit TVisitForm(TFormMain& main);
  ~TVisitForm() override;

  // Takes the visit over, sets the caption and the placement.
  void OpenVisit(std::unique_ptr<TVisit> visit);
  TVisitFrame* Frame() const { return m_frame; }

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QString Caption() const;
  void RestorePlacement();

  TFormMain& m_main;
  TVisitFrame* m_frame;
  bool m_closed = false;
};
