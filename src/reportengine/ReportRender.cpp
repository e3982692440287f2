/*
 * Paints one prepared page item by item onto a QPainter, multiplying every model coordinate by a
 * single pixels-per-unit scale. Each item names a shared style and, by index, a text, image or
 * barcode held in the prepared report. Fonts are cached per style together with the point size
 * they were built for. Painter settings are saved at the start of a page and restored at the end,
 * so the caller's painter comes back unchanged.
 */
#include "reportengine/ReportRender.h"

#include "reportengine/ReportFonts.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

QRectF Box(const TPreparedItem& item, double scale) {
  // For example, an item at x = 150 with a scale of 0.5 starts at 75 pixels.
  return QRectF(item.x * scale, item.y * scale, item.w * scale, item.h * scale);
}

QPen LinePen(const TPreparedStyle& style, double scale) {
  QPen pen(style.color);
  // A negative scaled width is clamped to 0. Square caps extend each end by half the pen width, so
  // the sides of a frame meet at the corners.
  pen.setWidthF(std::max(0.0, style.lineWidth * scale));
  pen.setCapStyle(Qt::SquareCap);
  return pen;
}

// Where a picture lands inside its box.
QRectF PictureTarget(const QImage& image, const QRectF& box, TPictureScale scale,
                     double pixelsPerUnit) {
  // With stretch, or with an image that has no pixels, the picture fills the whole box.
  if (scale == psStretch || image.width() <= 0 || image.height() <= 0) {
    return box;
  }
  QSizeF size;
  if (scale == psFit) {
    // Fit takes the largest size that keeps the proportions. For example, a 200 × 100 image in a
    // 100 × 100 box becomes 100 × 50.
    size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
  } else {
    // At its own size, 96 dots per inch.
    const double unitsPerPixel = kUnitsPerInch / 96.0;
    // 254 / 96 ≈ 2.646 model units per image pixel, then converted to painter pixels. For example,
    // a 96-pixel-wide image at 0.5 pixels per unit is drawn 127 pixels wide.
    size = QSizeF(image.width() * unitsPerPixel * pixelsPerUnit,
                  image.height() * unitsPerPixel * pixelsPerUnit);
  }
  // The target is centred on the box and may be larger than it. The clip in Render cuts off
  // whatever falls outside.
  return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                size.width(), size.height());
}

}  // namespace

TReportPainter::TReportPainter(const TPreparedReport& report)
    : m_report(report), m_fonts(report.styles.size()), m_fontSizes(report.styles.size(), -1.0) {}

const QFont& TReportPainter::FontFor(int style, double pointSize) {
  const auto index = static_cast<size_t>(style);
  // The font is rebuilt only when a different point size is asked for. The style must be a valid
  // index into styles; it is not checked.
  if (m_fontSizes[index] != pointSize) {
    m_fonts[index] = ReportFont(m_report.styles[index].font);
    m_fonts[index].setPointSizeF(pointSize);
    m_fontSizes[index] = pointSize;
  }
  return m_fonts[index];
}

void TReportPainter::Render(QPainter& painter, int pageIndex, double pixelsPerUnit) {
  if (pageIndex < 0 || pageIndex >= m_report.PageCount()) {
    return;
  }
  const TPreparedPage& page = m_report.pages[static_cast<size_t>(pageIndex)];
  const double scale = pixelsPerUnit;
  // A font of s points is s / 72 inches, 254 s / 72 model units; the point
  // size given to the painter is converted with the device's resolution.
  const int deviceDpi = painter.device() != nullptr ? painter.device()->logicalDpiY() : 96;
  // A style size of s points is 254 s / 72 model units, that is 254 s / 72 × scale pixels. The
  // painter takes points at deviceDpi, so the factor multiplies by 72 / deviceDpi. For example,
  // scale = 300 / 254 on a 300 dpi device gives a factor of 1, and 10 pt stays 10 pt.
  const double pointFactor = kUnitsPerInch / 72.0 * scale * 72.0 / deviceDpi;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setBrush(Qt::NoBrush);
  // The text style whose font and pen are currently set, so a run of text items in one style skips
  // setFont and setPen. Frames, lines and barcodes change the pen, so they reset this to -1.
  int currentTextStyle = -1;
  for (const TPreparedItem& item : page.items) {
    const TPreparedStyle& style = m_report.styles[item.style];
    switch (item.kind) {
      case pkText: {
        if (currentTextStyle != item.style) {
          painter.setFont(FontFor(item.style, style.font.size * pointFactor));
          painter.setPen(style.color);
          currentTextStyle = item.style;
        }
        const QString& text = page.texts[static_cast<size_t>(item.ref)];
        // drawText at a point puts the baseline there, so the style's ascent is added to the
        // item's top.
        painter.drawText(QPointF(item.x * scale, (item.y + style.ascent) * scale), text);
        break;
      }
      case pkFill:
        painter.fillRect(Box(item, scale), style.color);
        break;
      case pkFrame: {
        painter.setPen(LinePen(style, scale));
        currentTextStyle = -1;
        const QRectF box = Box(item, scale);
        // For frames, ref holds TFrameSide bits. For example, 5 draws only the left and right
        // sides.
        if (item.ref & fsLeft) painter.drawLine(box.topLeft(), box.bottomLeft());
        if (item.ref & fsTop) painter.drawLine(box.topLeft(), box.topRight());
        if (item.ref & fsRight) painter.drawLine(box.topRight(), box.bottomRight());
        if (item.ref & fsBottom) painter.drawLine(box.bottomLeft(), box.bottomRight());
        break;
      }
      case pkLine:
        painter.setPen(LinePen(style, scale));
        currentTextStyle = -1;
        painter.drawLine(QPointF(item.x * scale, item.y * scale),
                         QPointF((item.x + item.w) * scale, (item.y + item.h) * scale));
        break;
      case pkImage: {
        const QImage& image = m_report.images[static_cast<size_t>(item.ref)];
        const QRectF box = Box(item, scale);
        const QRectF target =
            PictureTarget(image, box, static_cast<TPictureScale>(item.flags), scale);
        // Save and restore keep the clip from reaching later items.
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        painter.drawImage(target, image);
        painter.restore();
        break;
      }
      case pkBarcode: {
        const TBarcodePattern& pattern = m_report.barcodes[static_cast<size_t>(item.ref)];
        // A pattern with no modules draws nothing.
        if (pattern.modules <= 0) {
          break;
        }
        const QRectF box = Box(item, scale);
        const double moduleWidth = pattern.ModuleSize(box.width(), box.height());
        painter.setPen(Qt::NoPen);
        currentTextStyle = -1;
        // Bars without antialiasing keep their edges crisp for scanners.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Squares are positioned and sized in modules on both axes.
        for (const QRectF& square : pattern.squares) {
          painter.fillRect(QRectF(box.left() + square.left() * moduleWidth,
                                  box.top() + square.top() * moduleWidth,
                                  square.width() * moduleWidth, square.height() * moduleWidth),
                           style.color);
        }
        // Bars give their left edge and width in modules and span the full height of the box.
        for (const auto& [left, width] : pattern.bars) {
          painter.fillRect(QRectF(box.left() + left * moduleWidth, box.top(), width * moduleWidth,
                                  box.height()),
                           style.color);
        }
        // Turned back on for the items that follow.
        painter.setRenderHint(QPainter::Antialiasing, true);
        break;
      }
    }
  }
  painter.restore();
}
