/*
 * Draws a report definition as an editable graphics scene. Build turns each entry of
 * DesignBandLayout into a band item and each band's objects into object items placed at their
 * band's origin, keeping the object items in m_objects. Band items change height by dragging their
 * bottom edge. Object items move through Qt's movable flag with positions snapped to the grid in
 * band coordinates, and resize through eight handles (two for lines). Nothing here writes to the
 * definition: finished gestures go out through onBandResized, onResized, onMoved and
 * onDoubleClicked, each sent through Post so it runs only after the current mouse event has
 * returned.
 */
#include "reportdesigner/DesignerScene.h"

#include "foundation/Guarded.h"
#include "reportengine/ReportBarcode.h"
#include "reportengine/ReportFonts.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The band tags stand left of the page.
constexpr int kTagWidth = 440;
// Space between the right end of the band tags and the page's left edge; the band bounding
// rectangle and the scene rectangle both reach left by kTagWidth + kTagGap.
constexpr int kTagGap = 20;
// Handle size in screen pixels; multiplying by UnitsPerPixel turns it into model units, so handles
// keep the same on-screen size at every zoom.
constexpr double kHandlePixels = 7.0;

const QColor kPaper(Qt::white);
const QColor kMarginLine(0xB0, 0xB8, 0xC8);
const QColor kSelection(0x1E, 0x64, 0xD2);
const QColor kObjectOutline(0xA0, 0xA0, 0xA0);

// btData breaks out of the switch to the final return, and any type not listed would land there as
// well.
QColor BandColor(TReportBandType type) {
  switch (type) {
    case btReportTitle:
    case btReportSummary:
      return QColor(0xE3, 0xEE, 0xFB);
    case btPageHeader:
    case btPageFooter:
      return QColor(0xEC, 0xEC, 0xEC);
    case btHeader:
    case btFooter:
      return QColor(0xFF, 0xF1, 0xD9);
    case btData:
      break;
  }
  return QColor(0xE2, 0xF4, 0xE4);
}

// A font that paints at its point size in a painter whose units are model
// units.
QFont SceneFont(const TReportFontSpec& fontDef, const QPainter* painter) {
  QFont font = ReportFont(fontDef);
  // With no paint device the dpi falls back to 96.
  const int dpi = painter->device() != nullptr ? painter->device()->logicalDpiY() : 96;
  // Qt draws a point size p as p * dpi / 72 device units, and here those are model units, so
  // scaling by kUnitsPerInch / dpi leaves size * kUnitsPerInch / 72 units: exactly the font's size
  // in points, whatever the device's dpi.
  font.setPointSizeF(fontDef.size * kUnitsPerInch / dpi);
  return font;
}

// A printed stroke in model units, so it grows and shrinks with zoom. A width of zero or below is
// raised to 1, and square caps make frame sides meet at the corners.
QPen Pen(const QColor& color, int width) {
  QPen pen(color);
  pen.setWidthF(std::max(1, width));
  pen.setCapStyle(Qt::SquareCap);
  return pen;
}

// One device pixel wide at any zoom; used for outlines that exist only in the designer.
QPen Cosmetic(const QColor& color, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen(color, 1.0, style);
  pen.setCosmetic(true);
  return pen;
}

}  // namespace

// TDesignBandItem -------------------------------------------------------------

TDesignBandItem::TDesignBandItem(TDesignerScene& scene, const TDesignBand& layout,
                                 const TReportBand& band, int left, int width)
    : m_scene(scene),
      m_layout(layout),
      m_band(band),
      m_left(left),
      m_width(width),
      m_height(layout.height) {
  setFlag(ItemIsSelectable);
  setAcceptHoverEvents(true);
  // Keeps bands beneath objects, which sit at z 0, or 1 while selected.
  setZValue(-1);
  // The full caption, since the painted tag may cut it short.
  setToolTip(BandCaption(band, scene.DatasetCaption(band.dataset)));
}

// The band item is never moved from the scene origin, so its item coordinates are scene
// coordinates.
QRectF TDesignBandItem::BandRect() const {
  return QRectF(m_left, m_layout.top, m_width, m_height);
}

QRectF TDesignBandItem::boundingRect() const {
  // Spans from the left end of the tags to the page body's right edge, with 5 units of slack above
  // and below for strokes drawn on the edges. It reads the live m_height, which is why a resize
  // calls prepareGeometryChange first.
  return QRectF(-kTagWidth - kTagGap, m_layout.top, m_left + m_width + kTagWidth + kTagGap,
                m_height)
      .adjusted(0, -5, 0, 5);
}

void TDesignBandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF band = BandRect();
  const QColor color = BandColor(m_band.type);
  QColor fill = color;
  // Translucent, so the page and its margin lines show through the band.
  fill.setAlpha(110);
  painter->fillRect(band, fill);
  painter->setPen(Cosmetic(isSelected() ? kSelection : color.darker(135),
                           isSelected() ? Qt::SolidLine : Qt::DashLine));
  painter->drawRect(band);

  // The tag: the band's kind, nested bands indented.
  const int indent = m_layout.depth * 25;
  // Nested bands start further right while their right edges stay aligned. Example: depth 2
  // indents by 50, so the tag starts at -410, is 390 wide and ends at -20, the same as depth 0.
  const QRectF tag(-kTagWidth - kTagGap + indent, m_layout.top, kTagWidth - indent, m_height);
  painter->setBrush(isSelected() ? kSelection.lighter(170) : color);
  painter->setPen(Cosmetic(isSelected() ? kSelection : color.darker(150)));
  painter->drawRoundedRect(tag, 12, 12);
  painter->setPen(QColor(0x30, 0x30, 0x30));
  TReportFontSpec fontDef;
  fontDef.size = 8;
  fontDef.bold = isSelected();
  painter->setFont(SceneFont(fontDef, painter));
  const QRectF label = tag.adjusted(15, 4, -8, -4);
  const QFontMetricsF metrics(painter->font(), painter->device());
  const QString caption = BandCaption(m_band, m_scene.DatasetCaption(m_band.dataset));
  // Wraps when the label has room for two lines or the caption already fits; otherwise draws one
  // elided line. Example: a label 30 tall with a line spacing of 20 has no room for two lines, so
  // a long caption is cut with an ellipsis.
  if (label.height() >= 2 * metrics.lineSpacing() ||
      metrics.horizontalAdvance(caption) <= label.width()) {
    painter->drawText(label, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, caption);
  } else {
    painter->drawText(label, Qt::AlignLeft | Qt::AlignTop,
                      metrics.elidedText(caption, Qt::ElideRight, label.width()));
  }
  // A grip on the bottom edge for changing the height.
  painter->setPen(Cosmetic(color.darker(170)));
  // Grip units in model units: the line is 48 screen pixels long and sits half a grip above the
  // bottom edge.
  const double grip = 6 * m_scene.UnitsPerPixel();
  const double middle = m_left + m_width / 2.0;
  painter->drawLine(QPointF(middle - 4 * grip, band.bottom() - grip / 2),
                    QPointF(middle + 4 * grip, band.bottom() - grip / 2));
}

bool TDesignBandItem::NearBottom(const QPointF& point) const {
  // True within 5 screen pixels of the current bottom edge and inside the band horizontally.
  const double tolerance = 5 * m_scene.UnitsPerPixel();
  return point.x() >= m_left && point.x() <= m_left + m_width &&
         std::fabs(point.y() - (m_layout.top + m_height)) <= tolerance;
}

void TDesignBandItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
  setCursor(NearBottom(event->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void TDesignBandItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // Accepting the press makes this item the mouse grabber, so the following moves and the release
  // come here; other presses go to the base class for selection.
  if (event->button() == Qt::LeftButton && NearBottom(event->pos())) {
    m_resizing = true;
    event->accept();
    return;
  }
  QGraphicsItem::mousePressEvent(event);
}

void TDesignBandItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (!m_resizing) {
    QGraphicsItem::mouseMoveEvent(event);
    return;
  }
  // boundingRect depends on m_height, so Qt must be told before it changes.
  prepareGeometryChange();
  // The height follows the pointer below the band's top, snapped to the grid and never negative.
  // Example: a band whose top is 300 and a pointer at y 437 give 137 before Snap.
  m_height = std::max(0, Snap(static_cast<int>(event->pos().y()) - m_layout.top, m_scene.Grid()));
  update();
}

void TDesignBandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  if (!m_resizing) {
    QGraphicsItem::mouseReleaseEvent(event);
    return;
  }
  m_resizing = false;
  // Reports only a real change. The path and height are copied into the callback because the
  // handler may rebuild the scene, deleting this item, before or while the callback runs.
  if (m_scene.onBandResized && m_height != m_layout.height) {
    m_scene.Post([scene = &m_scene, path = m_layout.path, height = m_height] {
      scene->onBandResized(path, height);
    });
  }
}

// TDesignObjectItem -----------------------------------------------------------

TDesignObjectItem::TDesignObjectItem(TDesignerScene& scene, const TObjectRef& ref,
                                     const TReportObject& object, const QPointF& bandOrigin)
    : m_scene(scene),
      m_ref(ref),
      m_object(object),
      m_bandOrigin(bandOrigin),
      m_rect(0, 0, object.width, object.height) {
  // ItemSendsGeometryChanges is what makes Qt call itemChange with ItemPositionChange, where moves
  // get snapped.
  setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
  setAcceptHoverEvents(true);
  // pos() holds the object's top-left in scene coordinates and m_rect starts at (0, 0), so moving
  // changes pos() while resizing changes m_rect.
  setPos(bandOrigin + QPointF(object.x, object.y));
  QString tip = ObjectKindCaption(object.kind);
  if (!object.name.isEmpty()) {
    tip += QStringLiteral(" ") + object.name;
  }
  if (!object.text.isEmpty()) {
    // Only the first 200 characters of the text go into the tooltip.
    tip += QStringLiteral("\n") + object.text.left(200);
  }
  setToolTip(tip);
}

QRectF TDesignObjectItem::SceneBox() const {
  return m_rect.translated(pos());
}

QRectF TDesignObjectItem::boundingRect() const {
  // Room for the handles only while selected, so that an object's handles
  // do not reach over its neighbours otherwise.
  const double handles = isSelected() ? kHandlePixels * m_scene.UnitsPerPixel() : 0.0;
  // Thick strokes are centred on the box edge, so half of them fall outside m_rect; the wider of
  // frame and line width covers that. normalized() is needed because a line dragged up or left has
  // a negative width or height.
  const double margin = handles + std::max(m_object.frameWidth, m_object.lineWidth);
  return m_rect.normalized().adjusted(-margin, -margin, margin, margin);
}

// Corners sit at even indices and edge midpoints at odd ones, clockwise from top-left; the cursor
// table and the resize switch both depend on this order. A line has only its start (0) and end
// (1).
std::vector<QPointF> TDesignObjectItem::HandlePoints() const {
  if (m_object.kind == okLine) {
    return {m_rect.topLeft(), m_rect.bottomRight()};
  }
  const QRectF r = m_rect;
  return {r.topLeft(),     QPointF(r.center().x(), r.top()),
          r.topRight(),    QPointF(r.right(), r.center().y()),
          r.bottomRight(), QPointF(r.center().x(), r.bottom()),
          r.bottomLeft(),  QPointF(r.left(), r.center().y())};
}

int TDesignObjectItem::HandleAt(const QPointF& point) const {
  // An unselected object never reports a handle, so a press on it selects or moves it instead of
  // resizing.
  if (!isSelected()) {
    return -1;
  }
  const double reach = kHandlePixels * m_scene.UnitsPerPixel();
  const auto points = HandlePoints();
  for (size_t i = 0; i < points.size(); ++i) {
    // The first handle whose square of half-width reach contains the point wins.
    if (std::fabs(point.x() - points[i].x()) <= reach &&
        std::fabs(point.y() - points[i].y()) <= reach) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void TDesignObjectItem::PaintText(QPainter* painter, const QRectF& box) const {
  const QRectF inner =
      box.adjusted(m_object.padding, m_object.padding, -m_object.padding, -m_object.padding);
  painter->setFont(SceneFont(m_object.font, painter));
  painter->setPen(m_object.color.isValid() ? m_object.color : QColor(Qt::black));
  int flags = m_object.wordWrap ? Qt::TextWordWrap : 0;
  flags |= m_object.align == haCenter  ? Qt::AlignHCenter
           : m_object.align == haRight ? Qt::AlignRight
                                       : Qt::AlignLeft;
  flags |= m_object.valign == vaCenter   ? Qt::AlignVCenter
           : m_object.valign == vaBottom ? Qt::AlignBottom
                                         : Qt::AlignTop;
  QString text = m_object.text;
  if (text.isEmpty()) {
    painter->setPen(QColor(0x99, 0x99, 0x99));
    // An empty text box shows a grey placeholder caption so it stays visible and findable.
    text = DesignerTr("(tyhjä teksti)");
  }
  // A line longer than its box (a long variable name, most often) shows its
  // beginning, cut with an ellipsis, rather than disappearing at one side.
  const QFontMetricsF metrics(painter->font(), painter->device());
  QStringList lines = text.split(QLatin1Char('\n'));
  bool cut = false;
  for (QString& line : lines) {
    line.remove(QLatin1Char('\r'));
    // Half a unit of slack stops rounding from cutting text that just fits. A line containing a
    // space is left for Qt's word wrap when that is on; a line without a space cannot wrap and is
    // elided instead.
    const bool fits = metrics.horizontalAdvance(line) <= inner.width() + 0.5;
    const bool wraps = m_object.wordWrap && line.contains(QLatin1Char(' '));
    if (!fits && !wraps) {
      line = metrics.elidedText(line, Qt::ElideRight, inner.width());
      cut = true;
    }
  }
  if (cut) {
    // When any line was cut, all text is left-aligned so the kept beginnings line up rather than
    // being centred or pushed right.
    flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
  }
  painter->save();
  // Clips one unit outside the box so glyphs touching the edge are not shaved off while
  // overflowing text stays inside.
  painter->setClipRect(box.adjusted(-1, -1, 1, 1));
  painter->drawText(inner, flags, lines.join(QLatin1Char('\n')));
  painter->restore();
  if (m_object.grow) {
    // A small mark says the box grows with its text.
    painter->setPen(Cosmetic(QColor(0x60, 0x90, 0x60)));
    // Size in model units from screen pixels, so the grow mark keeps its on-screen size.
    const double mark = 5 * m_scene.UnitsPerPixel();
    painter->drawLine(QPointF(box.right() - mark, box.bottom() - 2),
                      QPointF(box.right() - mark, box.bottom() + mark));
    painter->drawLine(QPointF(box.right() - 2 * mark, box.bottom() + mark / 2 - 2),
                      QPointF(box.right() - mark, box.bottom() + mark - 2));
  }
}

void TDesignObjectItem::PaintBarcode(QPainter* painter, const QRectF& box) const {
  // Data with brackets is known only when printing; a sample shows the look.
  const bool computed = m_object.text.contains(QLatin1Char('['));
  TBarcodePattern pattern;
  QString error;
  // Encodes the sample digits when the data is computed or empty; if encoding fails, the error
  // message is shown in the box instead.
  if (!EncodeBarcode(
          m_object.barcodeType,
          computed || m_object.text.isEmpty() ? QStringLiteral("0123456789") : m_object.text,
          pattern, error)) {
    painter->drawText(box, Qt::AlignCenter, error);
    return;
  }
  if (pattern.IsTwoDimensional()) {
    // Each square of a two-dimensional pattern is a module-sized cell at its column and row times
    // the module size.
    const double module = pattern.ModuleSize(box.width(), box.height());
    const QColor color = computed ? QColor(0x70, 0x70, 0x70) : m_object.color;
    for (const QRectF& square : pattern.squares) {
      painter->fillRect(QRectF(box.left() + square.left() * module,
                               box.top() + square.top() * module, module, module),
                        color);
    }
    return;
  }
  QRectF bars = box;
  // The caption strip is a third of the box, at most 45 units. Example: a box 90 tall gives 30;
  // one 300 tall gives 45.
  const double textHeight = std::min(box.height() / 3, 45.0);
  if (m_object.barcodeShowText || computed) {
    bars.setBottom(box.bottom() - textHeight);
  }
  // Bars stretch so that all modules fill the box width. Example: a box 950 wide with 95 modules
  // makes each module 10 units, and a bar at module 12 of width 2 is drawn from 120 to 140.
  const double module = bars.width() / pattern.modules;
  // Grey marks the bars as a sample rather than the real code.
  const QColor color = computed ? QColor(0x70, 0x70, 0x70) : m_object.color;
  for (const auto& [left, width] : pattern.bars) {
    painter->fillRect(
        QRectF(bars.left() + left * module, bars.top(), width * module, bars.height()), color);
  }
  // Computed data always gets its caption, so the bracketed text stays readable under the sample
  // bars; the font is capped at 8 points.
  if (m_object.barcodeShowText || computed) {
    TReportFontSpec fontDef = m_object.font;
    fontDef.size = std::min(fontDef.size, 8.0);
    painter->setFont(SceneFont(fontDef, painter));
    painter->setPen(QColor(0x30, 0x30, 0x30));
    painter->drawText(QRectF(box.left(), bars.bottom(), box.width(), textHeight), Qt::AlignCenter,
                      m_object.text);
  }
}

void TDesignObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  // m_rect rather than the object's stored size, so a resize in progress is drawn live.
  const QRectF box = m_rect;
  switch (m_object.kind) {
    case okLine:
      painter->setPen(Pen(m_object.color, m_object.lineWidth));
      painter->drawLine(box.topLeft(), box.bottomRight());
      break;
    case okRectangle:
      if (m_object.background.isValid()) {
        painter->fillRect(box, m_object.background);
      }
      painter->setPen(Pen(m_object.color, m_object.lineWidth));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(box);
      break;
    case okText:
    case okPicture:
    case okBarcode: {
      if (m_object.background.isValid()) {
        painter->fillRect(box, m_object.background);
      }
      // Without a frame on all four sides, a dotted outline shows the object's extent, which would
      // otherwise be invisible.
      if (m_object.frameSides != fsAll) {
        painter->setPen(Cosmetic(kObjectOutline, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
      }
      if (m_object.kind == okText) {
        PaintText(painter, box);
      } else if (m_object.kind == okBarcode) {
        PaintBarcode(painter, box);
      } else if (!m_object.picture.isNull()) {
        QRectF target = box;
        // Every mode but psStretch fits the picture inside the box, keeping its aspect ratio and
        // centring it. Example: a 200 by 100 image in a 300 by 300 box becomes 300 by 150,
        // starting 75 from the top.
        if (m_object.scale != psStretch) {
          const QSizeF size =
              QSizeF(m_object.picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
          target = QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                          size.width(), size.height());
        }
        painter->drawImage(target, m_object.picture);
      } else {
        // With no picture loaded, a grey box with a cross and a caption plus the object's name
        // stands in.
        painter->fillRect(box, QColor(0xF2, 0xF2, 0xF2));
        painter->setPen(Cosmetic(QColor(0xB0, 0xB0, 0xB0)));
        painter->drawLine(box.topLeft(), box.bottomRight());
        painter->drawLine(box.topRight(), box.bottomLeft());
        TReportFontSpec fontDef;
        fontDef.size = 8;
        painter->setFont(SceneFont(fontDef, painter));
        painter->setPen(QColor(0x50, 0x50, 0x50));
        painter->drawText(box, Qt::AlignCenter | Qt::TextWordWrap,
                          DesignerTr("Kuva") + QStringLiteral("\n") + m_object.name);
      }
      // Frame sides are drawn after the content so they sit on top of it.
      if (m_object.frameSides != 0) {
        painter->setPen(Pen(m_object.frameColor, m_object.frameWidth));
        if (m_object.frameSides & fsLeft)
          painter->drawLine(box.topLeft(), box.bottomLeft());
        if (m_object.frameSides & fsTop)
          painter->drawLine(box.topLeft(), box.topRight());
        if (m_object.frameSides & fsRight)
          painter->drawLine(box.topRight(), box.bottomRight());
        if (m_object.frameSides & fsBottom)
          painter->drawLine(box.bottomLeft(), box.bottomRight());
      }
      break;
    }
  }
  if (isSelected()) {
    painter->setPen(Cosmetic(kSelection, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    // A line gets only its two end handles, with no dashed rectangle.
    if (m_object.kind != okLine) {
      painter->drawRect(box);
    }
    const double size = kHandlePixels * m_scene.UnitsPerPixel();
    painter->setPen(Cosmetic(Qt::white));
    painter->setBrush(kSelection);
    for (const QPointF& point : HandlePoints()) {
      painter->drawRect(QRectF(point.x() - size / 2, point.y() - size / 2, size, size));
    }
  }
}

QVariant TDesignObjectItem::itemChange(GraphicsItemChange change, const QVariant& value) {
  if (change == ItemSelectedChange) {
    // Selection changes the bounding rectangle, which grows by the handle size, so Qt must be
    // warned before the change.
    prepareGeometryChange();
  }
  if (change == ItemSelectedHasChanged) {
    // The selected object lies on top, so that its handles can be grabbed.
    setZValue(value.toBool() ? 1 : 0);
  }
  if (change == ItemPositionChange && scene() != nullptr) {
    // Snap the position in the band's own coordinates.
    const QPointF position = value.toPointF() - m_bandOrigin;
    const int grid = m_scene.Grid();
    return m_bandOrigin + QPointF(Snap(static_cast<int>(std::lround(position.x())), grid),
                                  Snap(static_cast<int>(std::lround(position.y())), grid));
  }
  return QGraphicsItem::itemChange(change, value);
}

void TDesignObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
  const int handle = HandleAt(event->pos());
  if (handle < 0) {
    setCursor(Qt::SizeAllCursor);
  } else if (m_object.kind == okLine) {
    setCursor(Qt::CrossCursor);
  } else {
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    // handle % 4 pairs opposite handles: 0 and 4 get one diagonal cursor, 2 and 6 the other, 1 and
    // 5 vertical, 3 and 7 horizontal.
    setCursor(shapes[handle % 4]);
  }
}

void TDesignObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // Reset on every press, so a right click or a press away from the handles leaves the base class
  // to select and drag.
  m_handle = event->button() == Qt::LeftButton ? HandleAt(event->pos()) : -1;
  if (m_handle >= 0) {
    event->accept();
    return;
  }
  QGraphicsItem::mousePressEvent(event);
}

void TDesignObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (m_handle < 0) {
    QGraphicsItem::mouseMoveEvent(event);
    return;
  }
  // Edges follow the mouse on the band's grid.
  const int grid = m_scene.Grid();
  const QPointF local = event->pos();
  // Pointer in band coordinates: local position plus the object's offset within the band. It is
  // snapped there and turned back into local coordinates. Example: an object at (100, 50) in its
  // band with the pointer at local (37, 12) snaps band point (137, 62), then subtracts (100, 50).
  const QPointF inBand = local + pos() - m_bandOrigin;
  const double x =
      Snap(static_cast<int>(std::lround(inBand.x())), grid) - (pos() - m_bandOrigin).x();
  const double y =
      Snap(static_cast<int>(std::lround(inBand.y())), grid) - (pos() - m_bandOrigin).y();
  prepareGeometryChange();
  QRectF r = m_rect;
  if (m_object.kind == okLine) {
    if (m_handle == 0) {
      r.setTopLeft(QPointF(x, y));
    } else {
      r.setBottomRight(QPointF(x, y));
    }
  } else {
    switch (m_handle) {
      case 0:
        // Each corner or edge is clamped against the opposite side, so a box can shrink to zero
        // but never turn inside out. Line ends are not clamped, so a line may point any way.
        r.setTopLeft(QPointF(std::min(x, r.right()), std::min(y, r.bottom())));
        break;
      case 1:
        r.setTop(std::min(y, r.bottom()));
        break;
      case 2:
        r.setTopRight(QPointF(std::max(x, r.left()), std::min(y, r.bottom())));
        break;
      case 3:
        r.setRight(std::max(x, r.left()));
        break;
      case 4:
        r.setBottomRight(QPointF(std::max(x, r.left()), std::max(y, r.top())));
        break;
      case 5:
        r.setBottom(std::max(y, r.top()));
        break;
      case 6:
        r.setBottomLeft(QPointF(std::min(x, r.right()), std::max(y, r.top())));
        break;
      case 7:
        r.setLeft(std::min(x, r.right()));
        break;
      default:
        break;
    }
  }
  m_rect = r;
  update();
}

void TDesignObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  if (m_handle < 0) {
    QGraphicsItem::mouseReleaseEvent(event);
    return;
  }
  m_handle = -1;
  // The box is compared with the stored position and size; dragging a top or left handle changes
  // the box's origin even though pos() stays put. onResized receives the box in scene coordinates.
  const QRectF box = SceneBox();
  if (m_scene.onResized && box != QRectF(pos(), QSizeF(m_object.width, m_object.height))) {
    m_scene.Post([scene = &m_scene, ref = m_ref, box] { scene->onResized(ref, box); });
  }
}

void TDesignObjectItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
  if (m_scene.onDoubleClicked) {
    // Accepted here so the double click does not go on to other handling.
    m_scene.Post([scene = &m_scene, ref = m_ref] { scene->onDoubleClicked(ref); });
  }
  event->accept();
}

// TDesignerScene ----------------------------------------------------------------

TDesignerScene::TDesignerScene(QObject* parent) : QGraphicsScene(parent) {}

// The items go with the base class; nobody may look at them meanwhile.
TDesignerScene::~TDesignerScene() {
  m_objects.clear();
}

void TDesignerScene::Build(const TReportDefinition& definition,
                           const std::vector<TObjectRef>& selected, const TBandPath& selectedBand) {
  // The raw item pointers and the press record are dropped before clear() deletes the items they
  // point at. m_definition keeps pointing at the given definition, which drawBackground and
  // BandOrigin read later, so it must outlive this build.
  m_objects.clear();
  m_pressed.clear();
  clear();
  m_definition = &definition;
  m_bands = DesignBandLayout(definition);
  m_pageHeight = DesignPageHeight(definition, m_bands);
  const TReportPage& page = definition.page;
  // 40 units of border on every side around the tags and the page.
  setSceneRect(QRectF(-kTagWidth - kTagGap - 40, -40, page.Width() + kTagWidth + kTagGap + 80,
                      m_pageHeight + 80));
  for (const TDesignBand& layout : m_bands) {
    const TReportBand* band = BandAt(definition, layout.path);
    auto* item = new TDesignBandItem(*this, layout, *band, page.marginLeft, page.BodyWidth());
    addItem(item);
    // A band shows as selected only when no object is selected.
    if (selected.empty() && !selectedBand.empty() && layout.path == selectedBand) {
      item->setSelected(true);
    }
  }
  for (const TDesignBand& layout : m_bands) {
    const TReportBand* band = BandAt(definition, layout.path);
    const QPointF origin(page.marginLeft, layout.top);
    for (size_t i = 0; i < band->objects.size(); ++i) {
      // An object is identified by its band path and its index in that band, so refs match only
      // the definition this scene was built from.
      const TObjectRef ref{layout.path, static_cast<int>(i)};
      auto* item = new TDesignObjectItem(*this, ref, band->objects[i], origin);
      addItem(item);
      m_objects.push_back(item);
      if (std::find(selected.begin(), selected.end(), ref) != selected.end()) {
        item->setSelected(true);
      }
    }
  }
}

// Returned in build order: bands in layout order, objects by index.
std::vector<TObjectRef> TDesignerScene::SelectedObjects() const {
  std::vector<TObjectRef> refs;
  for (const TDesignObjectItem* item : m_objects) {
    if (item->isSelected()) {
      refs.push_back(item->Ref());
    }
  }
  return refs;
}

TBandPath TDesignerScene::SelectedBand() const {
  // An explicitly selected band wins; otherwise the band of the first selected object; an empty
  // path when nothing is selected.
  for (QGraphicsItem* item : selectedItems()) {
    if (const auto* band = dynamic_cast<TDesignBandItem*>(item)) {
      return band->Path();
    }
  }
  const auto objects = SelectedObjects();
  return objects.empty() ? TBandPath() : objects.front().band;
}

TBandPath TDesignerScene::BandAtY(double y) const {
  for (const TDesignBand& band : m_bands) {
    // Each band's hit range extends half a kDesignBandGap above and below, so the gap between two
    // bands is split between them; the first band in layout order that matches wins.
    if (y >= band.top - kDesignBandGap / 2.0 && y < band.top + band.height + kDesignBandGap / 2.0) {
      return band.path;
    }
  }
  return {};
}

QPointF TDesignerScene::BandOrigin(const TBandPath& path) const {
  for (const TDesignBand& band : m_bands) {
    if (band.path == path) {
      // Objects are laid out from the left margin; an unknown path gives (0, 0).
      return QPointF(m_definition != nullptr ? m_definition->page.marginLeft : 0, band.top);
    }
  }
  return QPointF();
}

TDesignObjectItem* TDesignerScene::ItemFor(const TObjectRef& ref) const {
  for (TDesignObjectItem* item : m_objects) {
    if (item->Ref() == ref) {
      return item;
    }
  }
  return nullptr;
}

void TDesignerScene::drawBackground(QPainter* painter, const QRectF& rect) {
  painter->fillRect(rect, QColor(0x8A, 0x90, 0x98));
  if (m_definition == nullptr) {
    return;
  }
  const TReportPage& page = m_definition->page;
  const QRectF paper(0, 0, page.Width(), m_pageHeight);
  painter->fillRect(paper.translated(8, 8), QColor(0, 0, 0, 60));
  painter->fillRect(paper, kPaper);
  // Dots appear only when turned on and at fewer than 4 units per pixel, which keeps them at least
  // 12.5 pixels apart on screen.
  if (m_showGrid && m_unitsPerPixel < 4.0) {
    // Dots every five millimetres inside the margins.
    QPen dots(QColor(0xC8, 0xCE, 0xD8));
    dots.setCosmetic(true);
    dots.setWidthF(1.0);
    painter->setPen(dots);
    const int step = 50;
    // Only the exposed part of the body gets points, so a partial repaint does not draw the whole
    // grid.
    const QRectF area =
        paper.adjusted(page.marginLeft, page.marginTop, -page.marginRight, -page.marginBottom)
            .intersected(rect);
    std::vector<QPointF> points;
    for (int y = page.marginTop; y <= m_pageHeight - page.marginBottom; y += step) {
      if (y < area.top() || y > area.bottom()) {
        continue;
      }
      for (int x = page.marginLeft; x <= page.Width() - page.marginRight; x += step) {
        if (x >= area.left() && x <= area.right()) {
          points.emplace_back(x, y);
        }
      }
    }
    painter->drawPoints(points.data(), static_cast<int>(points.size()));
  }
  painter->setPen(Cosmetic(kMarginLine, Qt::DashLine));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(
      paper.adjusted(page.marginLeft, page.marginTop, -page.marginRight, -page.marginBottom));
}

void TDesignerScene::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // The base class runs first so that this press's selection change is applied before the start
  // positions of all selected objects, which Qt drags together, are recorded.
  QGraphicsScene::mousePressEvent(event);
  m_pressed.clear();
  for (TDesignObjectItem* item : m_objects) {
    if (item->isSelected()) {
      m_pressed.emplace_back(item, item->pos());
    }
  }
}

void TDesignerScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  // After the base class has applied the final move, every recorded object whose position changed
  // is reported in one onMoved call, so a group move becomes a single edit.
  QGraphicsScene::mouseReleaseEvent(event);
  std::vector<TMove> moves;
  for (const auto& [item, start] : m_pressed) {
    if (item->pos() != start) {
      moves.push_back({item->Ref(), item->pos()});
    }
  }
  m_pressed.clear();
  if (!moves.empty() && onMoved) {
    Post([this, moves] { onMoved(moves); });
  }
}

void TDesignerScene::Post(std::function<void()> callback) {
  // A zero-delay timer with this scene as context runs the callback after the current event
  // returns and drops it if the scene is destroyed first.
  QTimer::singleShot(0, this, Guarded(std::move(callback)));
}
