/*
 * Renders each chart's background once, from its SVG resource or as plain white, and keeps it with
 * its base64 text for the rest of the run, so drawings and their emptiness check share one source.
 * TBodyChartArea holds its own RGB32 copy of a picture. A left-button press records the start
 * point in picture pixels. Each move and the release paint from the last point to the new one, as
 * a pen line or as a square copied back from the background. The release ends the stroke by
 * setting the last point to (-1, -1). Every painted step marks the picture dirty and emits Drawn.
 */
#include "ui/visits/BodyCharts.h"

#include "foundation/Utils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace {

// The resource path and pixel size of one chart's background.
struct TChartDef {
  const char* resource;  // "" for the plain canvas
  QSize size;
};

// The entries must stay in TBodyChart order, because BodyChartBackground indexes this array with
// bcBody1, bcBody2 and bcBlank.
constexpr std::array<TChartDef, kBodyChartCount> kCharts{{
    {":/bodycharts/bodychart-human.svg", {400, 311}},
    {":/bodycharts/bodychart-animal.svg", {400, 325}},
    {"", {400, 311}},
}};

// How far the eraser reaches on each side of the pointer.
constexpr int kEraserReach = 5;
// The pen is drawn with round caps and joins, so the short segments of one stroke meet without
// gaps.
constexpr int kPenWidth = 2;

// The image is filled white first, so the transparent parts of an outline and the whole plain
// canvas come out white. The SVG is scaled to the whole def.size.
QImage RenderBackground(const TChartDef& def) {
  QImage image(def.size, QImage::Format_RGB32);
  image.fill(Qt::white);
  // An empty resource path skips the renderer and leaves the white fill.
  if (*def.resource) {
    QSvgRenderer renderer(QString::fromLatin1(def.resource));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(def.size)));
  }
  return image;
}

}  // namespace

// The function-local static renders all three backgrounds on the first call and keeps them until
// exit. chart must be 0, 1 or 2, because std::array::operator[] does no range check.
const QImage& BodyChartBackground(TBodyChart chart) {
  static const std::array<QImage, kBodyChartCount> backgrounds{RenderBackground(kCharts[bcBody1]),
                                                               RenderBackground(kCharts[bcBody2]),
                                                               RenderBackground(kCharts[bcBlank])};
  return backgrounds[chart];
}

// SaveDrawings compares a drawing's encoding with this text to tell an untouched picture from a
// drawn one, so the encoding is done only once.
const QString& BodyChartBackgroundBase64(TBodyChart chart) {
  static const std::array<QString, kBodyChartCount> encoded{
      PictureToBase64(BodyChartBackground(bcBody1)), PictureToBase64(BodyChartBackground(bcBody2)),
      PictureToBase64(BodyChartBackground(bcBlank))};
  return encoded[chart];
}

// Only bits 0 to 23 count. For example, 0x0080FF gives red 255, green 128 and blue 0, and any bits
// above 23 are dropped.
QColor DrawColorFromSetting(int value) {
  return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// Alpha is not kept. For example, QColor(255, 128, 0) becomes 255 | 128 << 8 = 33023.
int DrawColorToSetting(const QColor& colour) {
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

TBodyChartArea::TBodyChartArea(TBodyChart chart, QWidget* parent)
    : QWidget(parent), m_chart(chart), m_picture(BodyChartBackground(chart)) {
  // The fixed size equals the picture's size, so the widget never stretches the chart.
  setFixedSize(m_picture.size());
  // paintEvent covers the whole rect with the picture, so Qt can skip erasing the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  UpdateCursor();
}

void TBodyChartArea::SetPicture(const QImage& picture) {
  // Drawing needs a picture the painter can write to; stored pictures of
  // older versions may be palette bitmaps.
  m_picture = picture.format() == QImage::Format_RGB32
                  ? picture
                  : picture.convertToFormat(QImage::Format_RGB32);
  // m_dirty is left alone here: showing a stored picture is not a change that needs storing.
  update();
}

void TBodyChartArea::ClearDrawing() {
  // A copy of the shared background. It is marked dirty so that the editor stores the cleared
  // state.
  m_picture = Background();
  m_dirty = true;
  update();
  emit Drawn();
}

void TBodyChartArea::SetMode(TMode mode) {
  m_mode = mode;
  UpdateCursor();
}

void TBodyChartArea::UpdateCursor() {
  // The cross cursor is shown only when erasing on a chart that has a background. Drawing mode and
  // the plain canvas use the default cursor.
  if (m_mode == dmErase && m_chart != bcBlank) {
    setCursor(Qt::CrossCursor);
  } else {
    unsetCursor();
  }
}

// Maps widget coordinates to picture pixels with ScaleToPictureX and ScaleToPictureY, using the
// widget's current size and the picture.
QPoint TBodyChartArea::ToPicture(const QPoint& position) const {
  return {ScaleToPictureX(size(), m_picture, position.x()),
          ScaleToPictureY(size(), m_picture, position.y())};
}

void TBodyChartArea::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), m_picture);
}

void TBodyChartArea::mousePressEvent(QMouseEvent* event) {
  // A press only records the start point; nothing is painted until the pointer moves or the button
  // is released. A second press during a stroke does not restart it.
  if (event->button() == Qt::LeftButton && !StrokeInProgress()) {
    m_last = ToPicture(event->position().toPoint());
  }
  event->accept();
}

void TBodyChartArea::mouseMoveEvent(QMouseEvent* event) {
  // Without mouse tracking, Qt sends moves only while a button is held. A stroke in progress
  // paints on every one of them.
  if (StrokeInProgress()) {
    StrokeTo(event->position().toPoint());
  }
  event->accept();
}

void TBodyChartArea::mouseReleaseEvent(QMouseEvent* event) {
  // The release paints the last segment from m_last, which is the press point itself when the
  // pointer never moved. It then ends the stroke.
  if (event->button() == Qt::LeftButton && StrokeInProgress()) {
    StrokeTo(event->position().toPoint());
    m_last = QPoint(-1, -1);
  }
  event->accept();
}

void TBodyChartArea::StrokeTo(const QPoint& position) {
  const QPoint point = ToPicture(position);
  QPainter painter(&m_picture);
  if (m_mode == dmDraw) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_penColor, kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(m_last, point);
  } else {
    // Left and top are clamped at 0, so the target and source rects stay the same. For example,
    // point (2, 40) gives the square (0, 35) to (7, 45).
    const QRect square(
        QPoint(std::max(0, point.x() - kEraserReach), std::max(0, point.y() - kEraserReach)),
        QPoint(point.x() + kEraserReach, point.y() + kEraserReach));
    // Source mode replaces the pixels with the background's instead of blending over the drawing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(square, Background(), square);
  }
  // Painting on m_picture ends before update, so the repaint reads a finished image.
  painter.end();
  m_dirty = true;
  // The next move continues the line from this point.
  m_last = point;
  update();
  emit Drawn();
}
