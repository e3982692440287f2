// Renders the program's SVG icon as the PNG sizes of the hicolor icon theme:
//   kuvo_render_icon ICON.svg OUTPUT-FOLDER SIZE...
// writes OUTPUT-FOLDER/<size>x<size>/apps/kuvo.png for each size. Run at
// build time, so the pictures always follow the one drawing.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 4) {
    std::fprintf(stderr, "Usage: kuvo_render_icon ICON.svg OUTPUT-FOLDER SIZE...\n");
    return 2;
  }
  QSvgRenderer renderer(arguments.at(1));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "Cannot read %s\n", qPrintable(arguments.at(1)));
    return 1;
  }
  for (const QString& sizeText : arguments.mid(3)) {
    bool ok = false;
    const int size = sizeText.toInt(&ok);
    if (!ok || size <= 0) {
      std::fprintf(stderr, "Not a size: %s\n", qPrintable(sizeText));
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer.render(&painter, QRectF(0, 0, size, size));
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2)).arg(size);
    const QString file = folder + QStringLiteral("/kuvo.png");
    if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
      std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
