/*
 * Assembles the 54-digit virtual barcode from the account, amount, reference and due date. It
 * first strips blanks, upper-cases, and checks the account and reference with regular expressions
 * and, for RF, IsCreditorReference. Version 4 is 1+16+8+3+20+6 digits, and version 5 is
 * 1+16+8+2+21+6.
 */
#include "invoicing/VirtualBarcode.h"

#include "invoicing/ReferenceNumber.h"

#include <QRegularExpression>

namespace {
constexpr qint64 kMaxAmountCents = 99999999;  // 999 999,99 €
constexpr int kReferenceWidth = 20;
constexpr int kCreditorReferenceWidth = 21;
}  // namespace

QString VirtualBarcode(const QString& iban, qint64 amountCents, const QString& referenceNumber,
                       TDateTime dueDate) {
  QString account = iban;
  account.remove(QLatin1Char(' '));
  account = account.toUpper();
  static const QRegularExpression finnishIban(QStringLiteral("^FI(\\d{16})$"));
  const QRegularExpressionMatch accountMatch = finnishIban.match(account);
  QString reference = referenceNumber;
  reference.remove(QLatin1Char(' '));
  reference = reference.toUpper();
  // The "RF" prefix alone chooses the version, so an RF text that fails its checks gives "" rather
  // than being read as a national reference.
  const bool creditor = reference.startsWith(QLatin1String("RF"));
  static const QRegularExpression digits(QStringLiteral("^\\d{1,20}$"));
  static const QRegularExpression creditorDigits(QStringLiteral("^RF\\d{2}\\d{1,21}$"));
  if (!accountMatch.hasMatch() ||
      !(creditor ? IsCreditorReference(reference) && creditorDigits.match(reference).hasMatch()
                 : digits.match(reference).hasMatch())) {
    return QString();
  }

  // An amount out of range is written as zeros rather than refused. For example, 12345 cents
  // becomes "000123" followed by "45".
  const qint64 amount = amountCents < 0 || amountCents > kMaxAmountCents ? 0 : amountCents;
  QString code = (creditor ? QStringLiteral("5") : QStringLiteral("4")) + accountMatch.captured(1);
  code += QStringLiteral("%1%2")
              .arg(amount / 100, 6, 10, QLatin1Char('0'))
              .arg(amount % 100, 2, 10, QLatin1Char('0'));
  if (creditor) {
    // Characters 2–3 are the check digits; the reference inside starts at index 4.
    code += reference.mid(2, 2);
    code += reference.mid(4).rightJustified(kCreditorReferenceWidth, QLatin1Char('0'));
  } else {
    code += QStringLiteral("000");
    code += reference.rightJustified(kReferenceWidth, QLatin1Char('0'));
  }
  code += IsDateSet(dueDate) ? dueDate.ToQDate().toString(QStringLiteral("yyMMdd"))
                             : QStringLiteral("000000");
  return code;
}
