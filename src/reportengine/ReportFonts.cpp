/*
 * Loads the report fonts from files into the application font database, provides one shared device
 * for measuring text, and builds report fonts from their descriptions. RegisterReportFonts does
 * the loading only on its first call, under a mutex, and later calls return the stored family
 * list. MeasureDevice gives every caller the same 1×1 image set to kMeasureDpi.
 */
#include "reportengine/ReportFonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>
#include <memory>

namespace {

constexpr const char* kDefaultFontDir = "/usr/share/fonts/truetype/dejavu";

// The DejaVu files the templates may use; the math and extra-light faces
// are left out.
constexpr const char* kFontFiles[] = {
    "DejaVuSans.ttf",
    "DejaVuSans-Bold.ttf",
    "DejaVuSans-Oblique.ttf",
    "DejaVuSans-BoldOblique.ttf",
    "DejaVuSansCondensed.ttf",
    "DejaVuSansCondensed-Bold.ttf",
    "DejaVuSansCondensed-Oblique.ttf",
    "DejaVuSansCondensed-BoldOblique.ttf",
    "DejaVuSerif.ttf",
    "DejaVuSerif-Bold.ttf",
    "DejaVuSerif-Italic.ttf",
    "DejaVuSerif-BoldItalic.ttf",
    "DejaVuSansMono.ttf",
    "DejaVuSansMono-Bold.ttf",
    "DejaVuSansMono-Oblique.ttf",
    "DejaVuSansMono-BoldOblique.ttf",
};

}  // namespace

QStringList RegisterReportFonts() {
  static QMutex mutex;
  static bool registered = false;
  static QStringList families;
  QMutexLocker lock(&mutex);
  if (registered) {
    return families;
  }
  // The flag is set before the loop, so later calls return whatever this call found, even an empty
  // list when no file exists.
  registered = true;
  QString folder = qEnvironmentVariable("KUVO_FONT_DIR");
  if (folder.isEmpty()) {
    folder = QLatin1String(kDefaultFontDir);
  }
  const QDir dir(folder);
  for (const char* file : kFontFiles) {
    const QString path = dir.filePath(QLatin1String(file));
    if (!QFile::exists(path)) {
      continue;
    }
    // A file that Qt cannot load gives no families and is passed over.
    const int id = QFontDatabase::addApplicationFont(path);
    for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
      if (!families.contains(family)) {
        families.append(family);
      }
    }
  }
  return families;
}

QPaintDevice* MeasureDevice() {
  // A function-local static is built once, even when first reached from several threads.
  static std::unique_ptr<QImage> device = [] {
    auto image = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
    // 1200 / 0.0254 ≈ 47244.09, rounded to 47244 dots per meter.
    const int dotsPerMeter = static_cast<int>(std::lround(kMeasureDpi / 0.0254));
    image->setDotsPerMeterX(dotsPerMeter);
    image->setDotsPerMeterY(dotsPerMeter);
    return image;
  }();
  return device.get();
}

QFont ReportFont(const TReportFontSpec& fontDef) {
  QFont font(fontDef.family);
  font.setPointSizeF(fontDef.size);
  font.setBold(fontDef.bold);
  font.setItalic(fontDef.italic);
  font.setUnderline(fontDef.underline);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  return font;
}
