/*
 * Fills printout variables into text and turns an invoice's file-name pattern into a PDF path.
 * InvoicePdfFileName replaces its two fixed tags first and hands the rest to ExpandPlaceholders,
 * whose lookup supplies the values. InvoicePdfPath then flattens path separators and puts the name
 * into the private temporary folder.
 */
#include "email/Placeholders.h"

#include "foundation/PrivateFolder.h"

#include <QRegularExpression>

namespace {

// The n-th non-empty line of the value (n from 1).
QString NthLine(const QString& value, int n) {
  // Any run of CR and LF counts as one break, so "a\r\n\r\nb" gives the two lines a and b.
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
  const QStringList lines = value.split(breaks, Qt::SkipEmptyParts);
  // The caller passes only the digits 1..9, so n is at least 1; an n beyond the line count gives
  // an empty string.
  return n <= lines.size() ? lines.at(n - 1) : QString();
}

}  // namespace

QString ExpandPlaceholders(const QString& text, const TVariableLookup& lookup) {
  static const QRegularExpression pattern(QStringLiteral("\\[([^\\]]+?)\\]"));
  QString result;
  qsizetype done = 0;
  auto matches = pattern.globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    // Copies the literal text between the previous match and this one; done then moves past this
    // match's closing bracket.
    result += QStringView(text).mid(done, match.capturedStart() - done);
    done = match.capturedEnd();

    QString name = match.captured(1);
    int line = 0;
    // Example: "[address2]" looks up address and takes its second line.
    const QChar last = name.back();
    if (last >= QLatin1Char('1') && last <= QLatin1Char('9')) {
      line = last.unicode() - '0';
      name.chop(1);
    }
    // Without a lookup, every name counts as unknown.
    const std::optional<QString> value = lookup ? lookup(name) : std::nullopt;
    if (!value) {
      result += QLatin1Char('[') + name + QLatin1Char(']');
    } else {
      result += line > 0 ? NthLine(*value, line) : *value;
    }
  }
  // The tail after the last match, or the whole text when nothing matched.
  result += QStringView(text).mid(done);
  return result;
}

QString InvoicePdfFileName(const QString& pattern, qint64 invoiceNumber,
                           const QString& referenceNumber, const TVariableLookup& lookup) {
  QString name = pattern;
  const QString invoiceTag = QStringLiteral("$invoiceno");
  if (const qsizetype at = name.indexOf(invoiceTag); at >= 0) {
    name.replace(at, invoiceTag.size(), QString::number(invoiceNumber));
  }
  const QString refTag = QStringLiteral("$refno");
  if (const qsizetype at = name.indexOf(refTag); at >= 0) {
    QString reference = referenceNumber;
    // Only the first blank goes: "12 345 6" becomes "12345 6".
    if (const qsizetype blank = reference.indexOf(QLatin1Char(' ')); blank >= 0) {
      reference.remove(blank, 1);
    }
    name.replace(at, refTag.size(), reference);
  }
  return ExpandPlaceholders(name, lookup);
}

QString InvoicePdfPath(const QString& fileName) {
  QString name = fileName;
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QLatin1Char('\\'), QLatin1Char('_'));
  return PrivateTempFolder() + SafeFileName(name + QStringLiteral(".pdf"));
}
