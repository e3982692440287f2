/*
 * Converts between Unicode and Windows-1252. Values 0x00–0x7F and 0xA0–0xFF map to themselves;
 * 0x80–0x9F go through the table. Decoding tries UTF-8 first.
 */
#include "invoicing/Windows1252.h"

#include <QStringDecoder>

namespace {

// Windows-1252 in 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char ToWindows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    return static_cast<char>(c);
  }
  for (int i = 0; i < 32; ++i) {
    // Zero entries are skipped. A character in 0x80..0x9F that the table lacks ends at '?',
    // although FromWindows1252 reads those bytes as that character.
    if (kHigh[i] != 0 && kHigh[i] == c) {
      return static_cast<char>(0x80 + i);
    }
  }
  return '?';
}

QString FromWindows1252(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    const char16_t high = value >= 0x80 && value < 0xA0 ? kHigh[value - 0x80] : 0;
    text += QChar(high != 0 ? high : static_cast<char16_t>(value));
  }
  return text;
}

QString DecodeUtf8OrWindows1252(const QByteArray& bytes) {
  // Decodes the whole buffer at once. A single invalid sequence anywhere sends all of it to
  // Windows-1252.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) {
    return FromWindows1252(bytes);
  }
  // The byte-order mark is dropped only on the UTF-8 path.
  if (text.startsWith(QChar(0xFEFF))) {
    text.remove(0, 1);
  }
  return text;
}
