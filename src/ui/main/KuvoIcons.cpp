/*
 * Renders the program's SVG resources into bitmaps: KuvoIcon recolours each rendering to one flat
 * colour at seven sizes, KuvoPicture keeps the drawing's own colours.
 */
#include "ui/main/KuvoIcons.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QString ResourcePath(const QString& name) {
  return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

QImage Render(const QString& name, const QSize& pixels) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(ResourcePath(name));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return image;
}

}  // namespace

QIcon KuvoIcon(const QString& name, const QColor& colour) {
  QIcon icon;
  for (int size : {16, 20, 24, 32, 40, 48, 64}) {
    QImage image = Render(name, QSize(size, size));
    QPainter painter(&image);
    // SourceIn keeps the drawing's alpha and takes the colour from the fill.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

QPixmap KuvoPicture(const QString& name, const QSize& size, qreal devicePixelRatio) {
  // Rendered at device pixels and marked with the ratio, so 32×32 at ratio 2 renders 64×64 but
  // draws as 32×32.
  QPixmap pixmap = QPixmap::fromImage(Render(name, size * devicePixelRatio));
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}
