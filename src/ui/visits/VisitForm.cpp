/*
 * Works out and stores the separate visit window's placement in the local settings. The window
 * hosts one TVisitFrame inside a scroll area. OpenVisit loads the visit into the frame, then sets
 * the caption and restores the placement. closeEvent stores the placement, saves the visit and
 * lets it go, or keeps the window open when the save fails. An application-wide event filter turns
 * Ctrl+Tab and Ctrl+Shift+Tab into tab switches while the frame shows its tabs.
 */
#include "ui/visits/VisitForm.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "session/Session.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "ui/visits/VisitFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// How much of the window stays on the screen at least.
constexpr int kVisibleMargin = 50;

}  // namespace

TWindowPlacement VisitWindowPlacement(const TKuvoLocalSettings& settings, const QSize& screenSize) {
  TWindowPlacement placement;
  const int stored = settings.GetValue(LocalKey::VisitWindowState, LocalDefault::WindowState);
  if (stored == wsvNotStored) {
    // Centred. For example, a 1920 x 1080 screen puts the window at (585, 190). The state keeps
    // TWindowPlacement's default.
    placement.rect = QRect(QPoint((screenSize.width() - TVisitForm::kFirstSize.width()) / 2,
                                  (screenSize.height() - TVisitForm::kFirstSize.height()) / 2),
                           TVisitForm::kFirstSize);
    return placement;
  }
  // Any stored state other than maximised, minimised included, opens as normal.
  placement.state = stored == wsvMaximised ? wsvMaximised : wsvNormal;
  QRect& rect = placement.rect;
  rect = QRect(settings.GetValue(LocalKey::VisitWindowLeft, 0),
               settings.GetValue(LocalKey::VisitWindowTop, 0),
               settings.GetValue(LocalKey::VisitWindowWidth, TVisitForm::kFirstSize.width()),
               settings.GetValue(LocalKey::VisitWindowHeight, TVisitForm::kFirstSize.height()));
  // Keeps at least 50 pixels on the screen. For example, with a screen 1920 wide, a stored left of
  // 2000 becomes 1870.
  if (rect.left() > screenSize.width() - kVisibleMargin) {
    rect.moveLeft(screenSize.width() - kVisibleMargin);
  }
  if (rect.top() > screenSize.height() - kVisibleMargin) {
    rect.moveTop(screenSize.height() - kVisibleMargin);
  }
  // The window only jumps to 0 when its right edge lies left of the screen. For example, left -900
  // with width 750 moves to 0, while left -500 stays where it is.
  if (rect.left() + rect.width() < 0) {
    rect.moveLeft(0);
  }
  if (rect.top() < 0) {
    rect.moveTop(0);
  }
  return placement;
}

void StoreVisitWindowPlacement(TKuvoLocalSettings& settings, const TWindowPlacement& placement) {
  settings.SetValue(LocalKey::VisitWindowState, placement.state);
  // Geometry is stored only in normal state, so maximising or minimising keeps the last normal
  // rectangle for the next open.
  if (placement.state == wsvNormal) {
    settings.SetValue(LocalKey::VisitWindowLeft, placement.rect.left());
    settings.SetValue(LocalKey::VisitWindowTop, placement.rect.top());
    settings.SetValue(LocalKey::VisitWindowWidth, placement.rect.width());
    settings.SetValue(LocalKey::VisitWindowHeight, placement.rect.height());
  }
}

TVisitForm::TVisitForm(TPractice& practice, TSession& session)
    : QWidget(nullptr, Qt::Window),
      m_practice(practice),
      m_session(session),
      m_frame(new TVisitFrame(practice, session, true)) {
  setObjectName(QStringLiteral("FormVisit"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Closing the main window ends the program; it then closes this one.
  setAttribute(Qt::WA_QuitOnClose, false);
  setMinimumSize(kMinimumWindowSize);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ScrollingVisitFrame(m_frame, this));
  connect(m_frame, &TVisitFrame::CloseRequested, this, &QWidget::close);
  // Key presses go to the focused child widget, so an application-wide filter is needed to see
  // them. The destructor removes it.
  qApp->installEventFilter(this);
}

TVisitForm::~TVisitForm() {
  qApp->removeEventFilter(this);
}

void TVisitForm::OpenVisit(int visitId) {
  m_frame->OpenVisit(visitId);
  setWindowTitle(Caption());
  RestorePlacement();
}

QString TVisitForm::Caption() const {
  const TVisit* visit = m_frame->Visit();
  if (!visit) {
    return QString();
  }
  QString name;
  // The session's shown client is reused when it owns the visit; otherwise the client is loaded
  // from the database.
  if (const TClient* shown = m_session.ShownClient(); shown && shown->ID() == visit->ClientID()) {
    name = shown->FullName();
  } else {
    name = TClient::Load(m_practice.Database(), visit->ClientID())->FullName();
  }
  return Fmt(Msg("rsvisitcaption"), {name}) + QStringLiteral(" - ") + DateToText(visit->Date());
}

void TVisitForm::RestorePlacement() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Used when there is no primary screen.
  const QSize screenSize = screen ? screen->geometry().size() : QSize(1920, 1080);
  const TWindowPlacement placement = VisitWindowPlacement(m_practice.LocalSettings(), screenSize);
  move(placement.rect.topLeft());
  resize(placement.rect.size());
  // The normal geometry is set before the state, so un-maximising returns to the stored rectangle.
  setWindowState(placement.state == wsvMaximised ? Qt::WindowMaximized : Qt::WindowNoState);
}

void TVisitForm::closeEvent(QCloseEvent* event) {
  // Once a close has saved and released the visit, a later close event is accepted without saving
  // again.
  if (m_closed) {
    event->accept();
    return;
  }
  TWindowPlacement placement;
  // A minimised window is stored as minimised without its geometry. VisitWindowPlacement later
  // opens that state as normal.
  placement.state = isMinimized() ? wsvMinimised : isMaximized() ? wsvMaximised : wsvNormal;
  placement.rect = QRect(pos(), size());
  StoreVisitWindowPlacement(m_practice.LocalSettings(), placement);
  // GuardedCall gives false when the call failed.
  if (!GuardedCall([this] { m_frame->Save(); })) {
    // The edits stay in the window; the user may try again.
    event->ignore();
    return;
  }
  m_closed = true;
  // Let go of or not, the window goes; the record logs itself when freed.
  GuardedCall([this] { m_frame->Release(); });
  event->accept();
}

bool TVisitForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored, so the comparisons below only see Ctrl and Shift.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool next = key->key() == Qt::Key_Tab && modifiers == Qt::ControlModifier;
    // Ctrl+Shift+Tab can arrive as either Backtab or Tab with Shift, so both are accepted.
    const bool previous = (key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab) &&
                          modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    QTabWidget* tabs = m_frame->VisibleTabs();
    // Only for keys aimed at a widget in this window, with tabs shown, and not while a popup such
    // as a combo list is open.
    if ((next || previous) && widget && widget->window() == this && tabs && tabs->count() > 0 &&
        !QApplication::activePopupWidget()) {
      const int count = tabs->count();
      // Going back adds count - 1, which keeps the index from going negative. For example, with 4
      // tabs, index 0 goes to (0 + 3) % 4 = 3.
      tabs->setCurrentIndex((tabs->currentIndex() + (next ? 1 : count - 1)) % count);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
