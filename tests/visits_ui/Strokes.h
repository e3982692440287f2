#pragma once

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

#include <cmath>

// Draws on a widget as the mouse would: a press at the first point, moves
// through the others and a release at the last, all with one button.
inline void Stroke(QWidget& target, const QList<QPoint>& points,
                   Qt::MouseButton button = Qt::LeftButton) {
  const auto send = [&target, button](QEvent::Type type, const QPoint& point,
                                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(point), target.mapToGlobal(QPointF(point)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
  };
  send(QEvent::MouseButtonPress, points.first(), button);
  for (qsizetype i = 1; i < points.size(); ++i) {
    send(QEvent::MouseMove, points[i], button);
  }
  send(QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
}

// A circle of points round a centre, for drawing rings.
inline QList<QPoint> Ring(const QPoint& centre, int radius, int steps = 24) {
  QList<QPoint> points;
  for (int i = 0; i <= steps; ++i) {
    const double angle = 6.283185307179586 * i / steps;
    points.append(centre + QPoint(static_cast<int>(radius * std::cos(angle)),
                                  static_cast<int>(radius * std::sin(angle))));
  }
  return points;
}
