#include "invoicing/Amounts.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QString PlainMinus(QString text, const QLocale& locale) {
  const QString minus = locale.negativeSign();
  if (minus != QLatin1String("-")) {
    text.replace(minus, QStringLiteral("-"));
  }
  return text;
}

bool IsBlankGroupSeparator(const QString& separator) {
  return separator == QString(QChar(0x00A0)) || separator == QString(QChar(0x202F)) ||
         separator == QStringLiteral(" ");
}

}  // namespace

QString MoneyText(qint64 cents) {
  const QLocale locale;
  const qint64 magnitude = cents < 0 ? -cents : cents;
  return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
         locale.decimalPoint() + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString GroupedMoneyText(qint64 cents) {
  const QLocale locale;
  const qint64 magnitude = cents < 0 ? -cents : cents;
  return (cents < 0 ? QStringLiteral("-") : QString()) + locale.toString(magnitude / 100) +
         locale.decimalPoint() + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

namespace {

QString FixedText(const QLocale& locale, double value, int decimals) {
  QString text = PlainMinus(locale.toString(value, 'f', decimals), locale);
  if (text.startsWith(QLatin1Char('-')) &&
      !text.contains(QRegularExpression(QStringLiteral("[1-9]")))) {
    text.remove(0, 1);  // a small negative value that rounds to zero
  }
  return text;
}

}  // namespace

QString DecimalText(double value, int decimals) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return FixedText(locale, value, decimals);
}

QString GroupedDecimalText(double value, int decimals) {
  return FixedText(QLocale(), value, decimals);
}

QString ShortestNumberText(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return PlainMinus(locale.toString(value, 'g', QLocale::FloatingPointShortest), locale);
}

std::optional<TParsedAmount> ParseAmount(const QString& text) {
  const QLocale locale;
  QString compact = text.trimmed();
  const QString group = locale.groupSeparator();
  if (!group.isEmpty()) {
    compact.remove(group);
  }
  if (IsBlankGroupSeparator(group)) {
    compact.remove(QChar(0x00A0));
    compact.remove(QChar(0x202F));
    compact.remove(QLatin1Char(' '));
  }
  const QString minus = locale.negativeSign();
  bool negative = false;
  if (compact.startsWith(QLatin1Char('-')) || compact.startsWith(minus)) {
    negative = true;
    compact.remove(0, compact.startsWith(QLatin1Char('-')) ? 1 : minus.size());
  } else if (compact.startsWith(QLatin1Char('+')) || compact.startsWith(locale.positiveSign())) {
    compact.remove(0, compact.startsWith(QLatin1Char('+')) ? 1 : locale.positiveSign().size());
  }
  const QString point = locale.decimalPoint();
  const qsizetype separator = compact.indexOf(point);
  const QString whole = separator < 0 ? compact : compact.left(separator);
  const QString fraction = separator < 0 ? QString() : compact.mid(separator + point.size());
  if (whole.isEmpty() && fraction.isEmpty()) {
    return std::nullopt;
  }
  auto allDigits = [](const QString& digits) {
    for (const QChar c : digits) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
        return false;
      }
    }
    return true;
  };
  if (!allDigits(whole) || !allDigits(fraction) || whole.size() > 15) {
    return std::nullopt;
  }
  // Cents and the digits beyond them as an exact fraction of a cent.
  const QString cents2 = (fraction + QStringLiteral("00")).left(2);
  QString beyond = fraction.mid(2);
  while (beyond.endsWith(QLatin1Char('0'))) {
    beyond.chop(1);
  }
  qint64 cents = whole.toLongLong() * 100 + cents2.toLongLong();
  TParsedAmount amount;
  if (!beyond.isEmpty()) {
    amount.exact = false;
    beyond = beyond.left(17);
    qint64 scale = 1;
    for (qsizetype i = 0; i < beyond.size(); ++i) {
      scale *= 10;
    }
    const qint64 rest = beyond.toLongLong();
    if (2 * rest > scale || (2 * rest == scale && cents % 2 != 0)) {
      ++cents;
    }
  }
  amount.cents = negative ? -cents : cents;
  return amount;
}
