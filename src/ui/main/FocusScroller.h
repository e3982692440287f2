#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

// Keeps the focused control in view: whenever the keyboard focus moves to
// a control inside a scrolling area of the watched window, the nearest
// enclosing area scrolls vertically so that the control shows with 8
// pixels below it, or, when it lies above the visible part, with 4 pixels
// above it. Runs after the focus move has finished, so it has the last
// word over the area's own scrolling.
class TFocusScroller : public QObject {
  Q_OBJECT

public:
  explicit TFocusScroller(QWidget& window);

  // The scrolling rule for one control in one area.
  static void ScrollIntoView(QScrollArea& area, const QWidget& control);

private:
  void FocusChanged(QWidget* old, QWidget* now);

  QWidget& m_window;
  QPointer<QWidget> m_pending;
};
