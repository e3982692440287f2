/*
 * Small helpers used across the program: name normalization, joining of two texts, conversions
 * between pictures or files and Base64 text, scaling of control coordinates to picture pixels, and
 * the data folder path. Failures to decode, encode or access files raise EKuvoError, naming the
 * path or format.
 */
#include "foundation/Utils.h"

#include "foundation/KuvoError.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QSaveFile>

namespace {

bool IsRemovedFromNames(char16_t c) {
  // [\x00-\x2F\x3B-\x40\x5B-\x60\x7B-\x7F]
  return c <= 0x2F || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7F);
}

QString WithSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

QString NormalizeName(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if (!IsRemovedFromNames(c.unicode())) {
      kept += c;
    }
  }
  // Upper-casing comes last, so " mäki-Virta " gives "MÄKIVIRTA".
  return kept.toUpper();
}

QString JoinNonEmpty(const QString& first, const QString& second) {
  if (!first.isEmpty() && !second.isEmpty()) {
    return first + QLatin1String(", ") + second;
  }
  // With one side empty, the other is returned alone; when both are empty, the result is "".
  return first + second;
}

void PictureFromBase64(const QString& data, const QString& format, QImage& picture) {
  // Empty data leaves picture untouched. On a decode failure picture is also left as it was,
  // because the result is assigned only at the end.
  if (data.isEmpty()) {
    return;
  }
  const QByteArray bytes = QByteArray::fromBase64(data.toLatin1());
  // An empty format is taken as BMP.
  const QByteArray kind = format.isEmpty() ? QByteArrayLiteral("bmp") : format.toLatin1();
  QImage image;
  if (!image.loadFromData(bytes, kind.constData())) {
    // Older records may name the wrong format; let the decoder guess once.
    if (!image.loadFromData(bytes)) {
      throw EKuvoError(QStringLiteral("Cannot decode picture of format ") +
                       QString::fromLatin1(kind));
    }
  }
  picture = image;
}

QString PictureToBase64(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) {
    throw EKuvoError(QStringLiteral("Cannot encode picture as PNG"));
  }
  return QString::fromLatin1(bytes.toBase64());
}

void Base64ToFile(const QString& data, const QString& path) {
  const QByteArray bytes = QByteArray::fromBase64(data.toLatin1());
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any earlier file in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw EKuvoError(QStringLiteral("Cannot write file ") + path + QStringLiteral(": ") +
                     file.errorString());
  }
}

QString FileToBase64(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EKuvoError(QStringLiteral("Cannot open file ") + path + QStringLiteral(": ") +
                     file.errorString());
  }
  const QByteArray bytes = file.readAll();
  // readAll reports a read failure only through error(), so it is checked afterwards.
  if (file.error() != QFileDevice::NoError) {
    throw EKuvoError(QStringLiteral("Cannot read file ") + path + QStringLiteral(": ") +
                     file.errorString());
  }
  return QString::fromLatin1(bytes.toBase64());
}

int ScaleToPictureX(const QSize& controlSize, const QImage& picture, int x) {
  if (controlSize.width() == 0) {
    return 0;
  }
  // The 64-bit product cannot overflow before the division. For example, x 150 in a control 300
  // wide over a picture 1200 wide gives 600. A control of zero width gives 0 instead of a division
  // by zero.
  return static_cast<int>(static_cast<qint64>(x) * picture.width() / controlSize.width());
}

int ScaleToPictureY(const QSize& controlSize, const QImage& picture, int y) {
  if (controlSize.height() == 0) {
    return 0;
  }
  return static_cast<int>(static_cast<qint64>(y) * picture.height() / controlSize.height());
}

QString DataFolder() {
  const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
  // Always ends with a slash: HOME "/home/u" gives "/home/u/Library/Kuvo/", and an unset HOME
  // gives "/Library/Kuvo/".
  return WithSlash(WithSlash(WithSlash(home) + QLatin1String("Library")) +
                   QLatin1String("Kuvo"));
}
