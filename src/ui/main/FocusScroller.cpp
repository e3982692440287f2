/*
 * Listens to the application's focus changes, ignores those in other windows, and on the next turn
 * of the event loop scrolls the nearest scroll area holding the newly focused control. m_pending
 * is a QPointer, so a control deleted before the timer fires reads as null and is skipped, and a
 * later focus change simply replaces it.
 */
#include "ui/main/FocusScroller.h"

#include "foundation/Guarded.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int kSpaceBelow = 8;
constexpr int kSpaceAbove = 4;

// An area counts only when its scrolled widget contains the control, so controls on the area's own
// frame or scroll bars are passed over.
QScrollArea* EnclosingArea(const QWidget* control) {
  for (QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(parent);
        area && area->widget() && area->widget()->isAncestorOf(control)) {
      return area;
    }
  }
  return nullptr;
}

}  // namespace

TFocusScroller::TFocusScroller(QWidget& window) : QObject(&window), m_window(window) {
  connect(qApp, &QApplication::focusChanged, this,
          Guarded([this](QWidget* old, QWidget* now) { FocusChanged(old, now); }));
}

void TFocusScroller::FocusChanged(QWidget*, QWidget* now) {
  if (!now || now->window() != &m_window) {
    return;
  }
  m_pending = now;
  QTimer::singleShot(0, this, Guarded([this] {
                       // The focus may have moved on before the timer fires; only a control still
                       // focused is scrolled to.
                       if (m_pending && m_pending->hasFocus()) {
                         if (QScrollArea* area = EnclosingArea(m_pending)) {
                           ScrollIntoView(*area, *m_pending);
                         }
                       }
                     }));
}

// With a 300-pixel viewport at 0, a control at 310 with height 20 sets the bar to 338 - 300 = 38;
// a control at 50 with the bar at 100 sets it to 46. A control taller than the viewport is aligned
// by its bottom.
void TFocusScroller::ScrollIntoView(QScrollArea& area, const QWidget& control) {
  QScrollBar* bar = area.verticalScrollBar();
  const int top = control.mapTo(area.widget(), QPoint(0, 0)).y();
  const int bottom = top + control.height();
  const int visibleTop = bar->value();
  const int visibleHeight = area.viewport()->height();
  if (bottom + kSpaceBelow > visibleTop + visibleHeight) {
    bar->setValue(bottom + kSpaceBelow - visibleHeight);
  } else if (top - kSpaceAbove < visibleTop) {
    bar->setValue(top - kSpaceAbove);
  }
}
