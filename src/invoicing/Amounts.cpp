/*
 * Formats amounts with the default QLocale and turns its minus sign into an ASCII "-". Cent
 * amounts are split into whole units and a two-digit remainder, while double amounts go through
 * QLocale's fixed-point formatting.
 */
#include "invoicing/Amounts.h"

#include "foundation/DecimalNumber.h"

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

}  // namespace

QString MoneyText(qint64 cents) {
  return FixedHundredthsText(cents);
}

QString GroupedMoneyText(qint64 cents) {
  const QLocale locale;
  // For example, -123450 cents gives a magnitude of 123450, units 1234 grouped by the locale and
  // remainder 50, padded to "50"; the result is "-1 234,50" in Finnish.
  const qint64 magnitude = cents < 0 ? -cents : cents;
  return (cents < 0 ? QStringLiteral("-") : QString()) + locale.toString(magnitude / 100) +
         locale.decimalPoint() + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

namespace {

QString FixedText(const QLocale& locale, double value, int decimals) {
  QString text = PlainMinus(locale.toString(value, 'f', decimals), locale);
  // A negative value that rounds to all zeros, such as -0.004 at two decimals, formats as "-0.00";
  // having no digit 1-9, it loses its sign.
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
