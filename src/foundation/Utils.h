#pragma once

#include "foundation/DateTime.h"

#include <QImage>
#include <QSize>
#include <QString>

// Text -----------------------------------------------------------------

// The search form of a name or visit reason: ASCII control characters,
// blanks and punctuation (all but the colon) removed, the rest upper-cased
// with full Unicode case mapping (ß becomes SS).
QString NormalizeName(const QString& text);

// first + ", " + second when both are non-empty, else first + second.
QString JoinNonEmpty(const QString& first, const QString& second);

// Pictures and files as Base64 text ---------------------------------------

// Decodes non-empty data as an image of the given format ("png", "bmp"; ""
// means "bmp") into the picture. Empty data leaves the picture unchanged.
// Raises EKuvoError when the data cannot be decoded.
void PictureFromBase64(const QString& data, const QString& format, QImage& picture);
// The picture encoded as PNG, in Base64.
QString PictureToBase64(const QImage& picture);

// Writes the decoded bytes to the file, creating or replacing it. Raises
// EKuvoError with the file error when it cannot be written.
void Base64ToFile(const QString& data, const QString& path);
// The whole file as Base64 text. Raises EKuvoError when it cannot be read.
QString FileToBase64(const QString& path);

// A coordinate on the shown image control converted to the picture's own
// pixel grid, truncating toward zero.
int ScaleToPictureX(const QSize& controlSize, const QImage& picture, int x);
int ScaleToPictureY(const QSize& controlSize, const QImage& picture, int y);

// Place ---------------------------------------------------------------------

// HOME + "/Library/Kuvo/", each part followed by "/" unless it already ends
// with one.
QString DataFolder();

// Conveniences ---------------------------------------------------------------

template <typename T>
constexpr const T& IfThen(bool condition, const T& whenTrue, const T& whenFalse) {
  return condition ? whenTrue : whenFalse;
}
