/*
 * Finds the first tag with too many attributes in one linear pass by counting "=" signs outside
 * quotes between "<" and ">". The byte and UTF-16 overloads share one template.
 */
#include "foundation/XmlGuard.h"

namespace {

template <typename TChar>
int Scan(const TChar* data, qsizetype size, int maximum) {
  int line = 1;
  int tagLine = 1;
  bool inTag = false;
  char quote = 0;
  int count = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const auto c = static_cast<char32_t>(data[i]);
    if (c == U'\n') {
      ++line;
    }
    if (!inTag) {
      if (c == U'<') {
        inTag = true;
        tagLine = line;
        count = 0;
      }
    } else if (quote != 0) {
      if (c == static_cast<char32_t>(quote)) {
        quote = 0;
      }
    } else if (c == U'"' || c == U'\'') {
      quote = static_cast<char>(c);
    } else if (c == U'=') {
      if (++count > maximum) {
        return tagLine;
      }
    } else if (c == U'>') {
      inTag = false;
    }
  }
  return 0;
}

}  // namespace

int XmlTagOverAttributeLimit(QByteArrayView text, int maximum) {
  return Scan(text.data(), text.size(), maximum);
}

int XmlTagOverAttributeLimit(QStringView text, int maximum) {
  return Scan(text.utf16(), text.size(), maximum);
}
