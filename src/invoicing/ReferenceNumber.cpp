/*
 * Builds and reads invoice references: the national reference with its 7-3-1 check digit, the ISO
 * 11649 RF form around a reference, RF validation by modulo 97, and the key that matches either
 * form. The RF builder and checker share one compact form (blanks removed, upper case) and one
 * modulo routine. The match key asks the checker whether to strip "RF" and the check digits before
 * it drops leading zeros.
 */
#include "invoicing/ReferenceNumber.h"

int ReferenceCheckDigit(const QString& digits) {
  static constexpr int kWeights[] = {7, 3, 1};
  int sum = 0;
  int position = 0;
  // Walks from the rightmost digit with the weights cycling 7, 3, 1. For "1012345" the sum is
  // 5·7+4·3+3·1+2·7+1·3+0·1+1·7 = 74, so the check digit is 6.
  for (qsizetype i = digits.size() - 1; i >= 0; --i, ++position) {
    sum += digits.at(i).digitValue() * kWeights[position % 3];
  }
  // The outer modulo turns a result of 10 into 0 when the sum is a multiple of 10.
  return (10 - sum % 10) % 10;
}

QString MakeReferenceNumber(int invoiceNumber) {
  const QString base = QStringLiteral("10") + QString::number(invoiceNumber);
  const QString digits = base + QString::number(ReferenceCheckDigit(base));
  QString grouped = digits;
  // A blank before position L-4, L-9, ... (1-based), while above 1.
  for (qsizetype position = digits.size() - 4; position > 1; position -= 5) {
    grouped.insert(position - 1, QLatin1Char(' '));
  }
  return grouped;
}

namespace {

constexpr int kMaxCreditorReferenceLength = 21;

// The text's letters as numbers (A = 10 ... Z = 35) modulo 97.
int Mod97(const QString& text) {
  int remainder = 0;
  for (const QChar c : text) {
    const int value = c.isDigit() ? c.digitValue() : c.toUpper().unicode() - 'A' + 10;
    // A letter adds two decimal digits, so it shifts the remainder by 100, and a digit shifts it
    // by 10. Keeping the remainder below 97 keeps the int small for text of any length.
    remainder = (remainder * (value >= 10 ? 100 : 10) + value) % 97;
  }
  return remainder;
}

bool IsAlphanumeric(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.toUpper().unicode();
    if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z'))) {
      return false;
    }
  }
  return true;
}

QString Compact(const QString& text) {
  QString compact = text;
  compact.remove(QLatin1Char(' '));
  return compact.toUpper();
}

}  // namespace

QString MakeCreditorReference(const QString& reference) {
  const QString body = Compact(reference);
  if (body.isEmpty() || body.size() > kMaxCreditorReferenceLength || !IsAlphanumeric(body)) {
    return QString();
  }
  // "RF00" goes at the end, as the checker rotates it there. Mod97 gives 0..96, so the check is
  // 2..98, and the whole reference then leaves 1 modulo 97.
  const int check = 98 - Mod97(body + QStringLiteral("RF00"));
  const QString compact =
      QStringLiteral("RF") + QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0')) + body;
  QString grouped;
  // Cuts the compact text into fours from the left; the last group may be shorter.
  for (qsizetype i = 0; i < compact.size(); i += 4) {
    if (i > 0) {
      grouped += QLatin1Char(' ');
    }
    grouped += compact.mid(i, 4);
  }
  return grouped;
}

QString MakeReferenceNumber(int invoiceNumber, TReferenceForm form) {
  const QString national = MakeReferenceNumber(invoiceNumber);
  return form == rfCreditor ? MakeCreditorReference(national) : national;
}

bool IsCreditorReference(const QString& text) {
  const QString compact = Compact(text);
  // The minimum length of 5 means "RF", two check digits and at least one character of reference.
  if (compact.size() < 5 || compact.size() > 4 + kMaxCreditorReferenceLength ||
      !compact.startsWith(QLatin1String("RF")) || !IsAlphanumeric(compact) ||
      !compact.at(2).isDigit() || !compact.at(3).isDigit()) {
    return false;
  }
  // Moves "RF" and the check digits to the end. A result of 1 is exactly what the check built by
  // MakeCreditorReference produces.
  return Mod97(compact.mid(4) + compact.left(4)) == 1;
}

QString ReferenceMatchKey(const QString& reference) {
  if (IsCreditorReference(reference)) {
    // Compact also upper-cases, so letters in a reference match whatever their case.
    return ReferenceComparisonForm(Compact(reference).mid(4));
  }
  return ReferenceComparisonForm(Compact(reference));
}

QString ReferenceComparisonForm(const QString& reference) {
  QString compact = reference;
  compact.remove(QLatin1Char(' '));
  qsizetype zeros = 0;
  // An all-zero text comes out empty.
  while (zeros < compact.size() && compact.at(zeros) == QLatin1Char('0')) {
    ++zeros;
  }
  return compact.mid(zeros);
}

int ParseInvoiceNumber(const QString& text) {
  bool ok = false;
  // Text that is not a number, or is too large for an int, leaves ok false and yields 0.
  const int number = text.trimmed().toInt(&ok);
  return ok && number > 0 ? number : 0;
}
