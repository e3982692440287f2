/*
 * Builds the text of a SEPA credit-transfer QR code from bank details and an amount in cents. The
 * IBAN, BIC and reference lose their spaces and are upper-cased, and the name is
 * whitespace-normalised and cut to 70 characters. Missing or out-of-range input gives an empty
 * string instead of a payload; otherwise the fields are joined by line feeds in a fixed order.
 */
#include "invoicing/EpcQrCode.h"

#include <QStringList>

namespace {
constexpr qint64 kMaxAmountCents = 99999999999;  // 999 999 999,99 €
constexpr qsizetype kMaxNameLength = 70;
constexpr qsizetype kMaxReferenceLength = 35;

// Only ASCII spaces are removed, not tabs or other blanks; "fi21 1234" becomes "FI211234".
QString Compact(const QString& text) {
  QString compact = text;
  compact.remove(QLatin1Char(' '));
  return compact.toUpper();
}
}  // namespace

QString EpcQrPayload(const QString& bic, const QString& name, const QString& iban,
                     qint64 amountCents, const QString& reference) {
  const QString account = Compact(iban);
  // simplified() trims and folds inner whitespace runs, line breaks included, into single spaces,
  // so a name cannot add lines that would shift the later fields.
  const QString payee = name.simplified().left(kMaxNameLength);
  const QString structured = Compact(reference);
  // An amount of zero passes and leaves the amount line empty.
  if (account.isEmpty() || payee.isEmpty() || amountCents > kMaxAmountCents ||
      structured.size() > kMaxReferenceLength) {
    return QString();
  }
  // The amount with a decimal point whatever the user's locale.
  const QString amount = amountCents > 0 ? QStringLiteral("EUR%1.%2")
                                               .arg(amountCents / 100)
                                               .arg(amountCents % 100, 2, 10, QLatin1Char('0'))
                                         : QString();
  // The amount line reads "EUR123.45" for 12345 cents and "EUR0.07" for 7, the cents padded to two
  // digits; zero or below gives an empty line. The empty string before the reference is the
  // purpose line.
  return QStringList{QStringLiteral("BCD"),
                     QStringLiteral("002"),
                     QStringLiteral("1"),
                     QStringLiteral("SCT"),
                     Compact(bic),
                     payee,
                     account,
                     amount,
                     QString(),
                     structured}
      .join(QLatin1Char('\n'));
}
