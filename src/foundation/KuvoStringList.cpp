/*
 * Fills the list with the fields of one delimited line. It either cuts at every delimiter or NUL,
 * or scans so that a quoted field runs to its closing quote and an unquoted one to the next
 * delimiter.
 */
#include "foundation/KuvoStringList.h"

namespace {

void SplitStrict(const QString& line, QChar delimiter, QStringList& fields) {
  if (line.isEmpty()) {
    return;
  }
  qsizetype start = 0;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (c == delimiter || c == QChar()) {
      fields.append(line.mid(start, i - start));
      start = i + 1;
    }
  }
  fields.append(line.mid(start));
}

}  // namespace

void TKuvoStringList::SplitDelimited(const QString& line) {
  clear();
  if (StrictDelimiter) {
    SplitStrict(line, Delimiter, *this);
    return;
  }

  const qsizetype length = line.size();
  const bool quotingEnabled = QuoteChar != QChar();
  qsizetype pos = 0;
  bool first = true;
  while (pos < length) {
    // A delimiter is skipped only once a field has been read, so ",a" gives "" and "a". "a," gives
    // "a" and then "" through the end-of-line check.
    if (!first && line.at(pos) == Delimiter) {
      ++pos;
    }
    if (pos >= length) {
      if (!isEmpty()) {
        append(QString());
      }
      break;
    }
    first = false;
    if (quotingEnabled && line.at(pos) == QuoteChar) {
      QString field;
      qsizetype i = pos + 1;
      while (i < length) {
        if (line.at(i) == QuoteChar) {
          if (i + 1 < length && line.at(i + 1) == QuoteChar) {
            field += QuoteChar;
            i += 2;
            continue;
          }
          break;  // closing quote
        }
        field += line.at(i);
        ++i;
      }
      append(field);
      // Text after a closing quote is not skipped, so "\"a\"b,c" gives a, b and c; an unclosed
      // quote takes the rest of the line.
      pos = i + 1;  // after the closing quote (or past the end)
    } else {
      qsizetype end = line.indexOf(Delimiter, pos);
      if (end < 0) {
        end = length;
      }
      append(line.mid(pos, end - pos));
      pos = end;
    }
  }
}
