#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// An ordered list of texts with the delimited-line splitting of the
// payment import.
class TKuvoStringList : public QStringList {
public:
  QChar Delimiter = QLatin1Char(',');
  // QChar() (NUL) means "no quote character": no field is ever quoted.
  QChar QuoteChar = QLatin1Char('"');
  bool StrictDelimiter = false;

  // Clears the list and fills it with the fields of one delimited line.
  //
  // Strict mode: every delimiter (and every NUL) ends a field; quotes have
  // no meaning; the text after the last delimiter is added when the line is
  // non-empty.
  //
  // Normal mode: a field is quoted when it starts with the quote character;
  // a doubled quote inside it stands for one quote; characters between a
  // closing quote and the next delimiter begin the next field. A line that
  // ends in a delimiter has an empty last field. Blanks are kept.
  void SplitDelimited(const QString& line);
};
