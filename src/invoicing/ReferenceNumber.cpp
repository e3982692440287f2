#include "invoicing/ReferenceNumber.h"

int ReferenceCheckDigit(const QString& digits) {
  static constexpr int kWeights[] = {7, 3, 1};
  int sum = 0;
  int position = 0;
  for (qsizetype i = digits.size() - 1; i >= 0; --i, ++position) {
    sum += digits.at(i).digitValue() * kWeights[position % 3];
  }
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

QString ReferenceComparisonForm(const QString& reference) {
  QString compact = reference;
  compact.remove(QLatin1Char(' '));
  qsizetype zeros = 0;
  while (zeros < compact.size() && compact.at(zeros) == QLatin1Char('0')) {
    ++zeros;
  }
  return compact.mid(zeros);
}

int ParseInvoiceNumber(const QString& text) {
  bool ok = false;
  const int number = text.trimmed().toInt(&ok);
  return ok && number > 0 ? number : 0;
}
