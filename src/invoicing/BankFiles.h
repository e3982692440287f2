#pragma once

#include "foundation/DateTime.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TKuvoSettings;

// The layout of a delimited bank payment file, from the practice settings.
struct TBankFileFormat {
  QChar delimiter = QLatin1Char(';');
  QChar quote;  // QChar() for none
  QString dateFormat = QStringLiteral("d.m.y");
  int dateColumn = 1;  // 1-based
  int paymentColumn = 3;
  int referenceColumn = 8;
  int skippedRows = 1;

  static TBankFileFormat FromSettings(const TKuvoSettings& settings);
};

// Reads a date whose day, month and year come in the order the format
// names them ("d.m.y", "yyyy-mm-dd", "m/d/y"), separated by the separator. A
// year of one or two digits becomes the year that lies from 50 years before
// to 49 years after the reference year. Nothing when the text is not such a
// date.
std::optional<TDateTime> ParseOrderedDate(const QString& text, const QString& format,
                                          QChar separator, int referenceYear);
// The separator of a date format: its first character after the first
// that is not d, m or y; "." when there is none.
QChar DateFormatSeparator(const QString& format);

// An amount as Finnish banks write it, whatever the user's locale: a
// decimal comma (groups of three by blanks or ".") or a decimal point
// (groups by blanks or ","), in cents exactly. Nothing when it is neither.
std::optional<qint64> BankFileAmount(const QString& text);

// The kinds of bank file, told apart by their content.
enum TBankFileKind {
  bfkDelimited,          // a CSV statement laid out as the settings say
  bfkCamt054,            // ISO 20022 camt.054 debit/credit notification
  bfkReferencePayments,  // the fixed-width 90-character reference payment file
};
TBankFileKind BankFileKind(const QByteArray& bytes);

// The text of a bank file: valid UTF-8 (with or without a byte-order mark)
// as UTF-8, anything else as Windows-1252; lines end at CR LF, LF or CR.
QStringList BankFileLines(const QByteArray& bytes);

// One incoming payment of a bank file.
struct TBankPayment {
  TDateTime date;
  qint64 cents = 0;
  QString reference;  // blanks and leading zeros removed
  // Why the payment can never mark an invoice paid (a correction, a
  // reversal, another currency); empty for a payment that may.
  QString blockedResult;
};

struct TBankFileContent {
  std::vector<TBankPayment> payments;
  // What the user must hear about the file as a whole (totals that do not
  // match the payments read).
  QStringList problems;
};

// Bank files are read whole; the largest one taken, and the longest line
// of a delimited or fixed-width one (a camt.054 may come on one line).
inline constexpr qsizetype kMaxBankFileBytes = 64 * 1024 * 1024;
inline constexpr qsizetype kMaxBankFileLineLength = 10000;

// The bytes of a bank file. Raises EKuvoError with the file's name and the
// system's reason when it cannot be read, and "rsbankfiletoolarge" for a
// file (or device) of more than kMaxBankFileBytes.
QByteArray ReadBankFileBytes(const QString& path);

// The incoming payments of a file of any kind. Outgoing payments, lines
// without a reference or with an empty or unreadable amount or date are
// left out. A camt.054 that is not well-formed XML (or nests deeper than
// any notification does) raises EKuvoError, as do a file over
// kMaxBankFileBytes and a line over kMaxBankFileLineLength characters.
TBankFileContent ReadBankFile(const QByteArray& bytes, const TBankFileFormat& format,
                              int referenceYear);
// The incoming payments of a delimited file's lines.
TBankFileContent ReadDelimitedLines(const QStringList& lines, const TBankFileFormat& format,
                                    int referenceYear);
