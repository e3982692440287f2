#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

// The three pictures of a visit, in the order of the "Kuvat" check items.
// The stored drawing holds the background too, so every background keeps
// its size for good.
enum TBodyChart {
  bcBody1 = 0,  // "Kehotausta 1": human front and back, 400 x 311; Visit.BodyImage2
  bcBody2 = 1,  // "Kehotausta 2": an animal from the side, 400 x 325; Visit.BodyImage
  bcBlank = 2,  // "Ei taustaa": a white canvas, 400 x 311; Visit.Image3
};
inline constexpr int kBodyChartCount = 3;

// The background picture of a chart, drawn from the program's own outline
// drawings once and kept.
const QImage& BodyChartBackground(TBodyChart chart);
// PictureToBase64 of the background: a drawing that encodes to this text
// holds nothing drawn.
const QString& BodyChartBackgroundBase64(TBodyChart chart);

// The pen colour as the local setting VisitDrawColor keeps it: an integer
// with red in the lowest byte, then green, then blue (0 is black).
QColor DrawColorFromSetting(int value);
int DrawColorToSetting(const QColor& colour);

// A picture of the visit editor that the practitioner draws on with the
// left mouse button: in draw mode a 2-pixel line in the pen colour follows
// the pointer, in erase mode a square of 11 x 11 pixels around the pointer
// gets its background back. The picture is shown at its own size; pointer
// positions are scaled to the picture's pixels all the same.
class TBodyChartArea : public QWidget {
  Q_OBJECT

public:
  enum TMode { dmDraw, dmErase };

  explicit TBodyChartArea(TBodyChart chart, QWidget* parent = nullptr);

  TBodyChart Chart() const { return m_chart; }
  const QImage& Picture() const { return m_picture; }
  const QImage& Background() const { return BodyChartBackground(m_chart); }
  // Shows the picture (a stored drawing or the background); not a drawing.
  void SetPicture(const QImage& picture);
  // "Tyhjennä": the whole background back, as a drawing.
  void ClearDrawing();

  // Set by every stroke step and by ClearDrawing; the editor clears it when
  // it stores the picture.
  bool Dirty() const { return m_dirty; }
  void SetDirty(bool dirty) { m_dirty = dirty; }

  TMode Mode() const { return m_mode; }
  void SetMode(TMode mode);
  QColor PenColor() const { return m_penColor; }
  void SetPenColor(const QColor& colour) { m_penColor = colour; }

  // A stroke runs from a left button press to its release.
  bool StrokeInProgress() const { return m_last.x() >= 0; }

  QSize sizeHint() const override { return m_picture.size(); }

signals:
  // The picture changed by drawing, erasing or clearing.
  void Drawn();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QPoint ToPicture(const QPoint& position) const;
  void StrokeTo(const QPoint& position);
  void UpdateCursor();

  TBodyChart m_chart;
  QImage m_picture;
  TMode m_mode = dmDraw;
  QColor m_penColor = Qt::black;
  QPoint m_last{-1, -1};
  bool m_dirty = false;
};
