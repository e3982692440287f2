/*
 * Reads decimal text as an integer count of hundredths and writes hundredths back as text.
 * ParseHundredths strips a sign and splits at the first decimal point. It checks the whole part's
 * grouping through WholeDigits and SeparatorAt, requires a digits-only fraction, then applies the
 * chosen rounding to digits past the second decimal. TNumberFormat::User supplies the default
 * QLocale's separators.
 */
#include "foundation/DecimalNumber.h"

#include <QLocale>

#include <algorithm>

namespace {

// The largest value is 999999999999999 * 100 + 99, about 1e17, so the value and its rounding step
// stay far below the qint64 limit.
constexpr qsizetype kMaxWholeDigits = 15;  // keeps hundredths far inside 64 bits

bool IsBlank(const QString& separator) {
  return separator == QStringLiteral(" ") || separator == QString(QChar(0x00A0)) ||
         separator == QString(QChar(0x202F));
}

bool IsAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Whether any of the digits is not zero.
bool AnyNonZero(QStringView digits) {
  return std::any_of(digits.begin(), digits.end(),
                     [](QChar c) { return c > QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The separator that starts at position, or an empty text.
QString SeparatorAt(const QString& text, qsizetype position, const QStringList& separators) {
  // Separators are tried in list order and the first that matches wins; empty ones are skipped so
  // they never match a zero-length text.
  for (const QString& separator : separators) {
    if (!separator.isEmpty() && QStringView(text).mid(position).startsWith(separator)) {
      return separator;
    }
  }
  return QString();
}

// The digits of the whole part with its group separators removed; nothing
// when a separator stands anywhere but between groups of three.
std::optional<QString> WholeDigits(const QString& whole, const QStringList& separators) {
  QString digits;
  int groupLength = 0;
  bool grouped = false;
  qsizetype i = 0;
  while (i < whole.size()) {
    if (IsAsciiDigit(whole.at(i))) {
      digits += whole.at(i);
      ++groupLength;
      ++i;
      continue;
    }
    // Examples: "1 250" gives "1250", while "12 50" fails at the final check and "1,2,5,5" at its
    // second separator. A leading or doubled separator fails on groupLength 0. Any other
    // character, such as a letter or a second decimal point, finds no separator and fails.
    const QString separator = SeparatorAt(whole, i, separators);
    // The first group has one to three digits, every later one three.
    if (separator.isEmpty() || groupLength == 0 || groupLength > 3 ||
        (grouped && groupLength != 3)) {
      return std::nullopt;
    }
    grouped = true;
    groupLength = 0;
    i += separator.size();
  }
  if (grouped && groupLength != 3) {
    return std::nullopt;
  }
  return digits;
}

bool StripPrefix(QString& text, const QStringList& prefixes) {
  for (const QString& prefix : prefixes) {
    if (!prefix.isEmpty() && text.startsWith(prefix)) {
      text = text.mid(prefix.size()).trimmed();
      return true;
    }
  }
  return false;
}

}  // namespace

TNumberFormat TNumberFormat::User() {
  const QLocale locale;
  TNumberFormat format;
  format.decimalPoint = locale.decimalPoint();
  const QString group = locale.groupSeparator();
  if (IsBlank(group)) {
    format.groupSeparators = {QStringLiteral(" "), QString(QChar(0x00A0)), QString(QChar(0x202F))};
  } else if (!group.isEmpty() && group != format.decimalPoint) {
    format.groupSeparators = {group};
  }
  return format;
}

std::optional<qint64> ParseHundredths(const QString& text, TDecimalRounding rounding,
                                      const TNumberFormat& format) {
  const QLocale locale;
  QString rest = text.trimmed();
  const bool negative =
      StripPrefix(rest, {QStringLiteral("-"), QString(QChar(0x2212)), locale.negativeSign()});
  if (!negative) {
    // Tried only when no minus sign was found, so "-+5" keeps its "+" and fails in WholeDigits.
    StripPrefix(rest, {QStringLiteral("+"), locale.positiveSign()});
  }
  const qsizetype point = format.decimalPoint.isEmpty() ? -1 : rest.indexOf(format.decimalPoint);
  const QString whole = point < 0 ? rest : rest.left(point);
  const QString fraction = point < 0 ? QString() : rest.mid(point + format.decimalPoint.size());
  // A sign or a decimal point alone has no digits. "5," gives 500, and ",5" gives 50 because an
  // empty whole part reads as 0.
  if (whole.isEmpty() && fraction.isEmpty()) {
    return std::nullopt;
  }
  const std::optional<QString> digits = WholeDigits(whole, format.groupSeparators);
  if (!digits || digits->size() > kMaxWholeDigits) {
    return std::nullopt;
  }
  for (const QChar c : fraction) {
    if (!IsAsciiDigit(c)) {
      return std::nullopt;
    }
  }
  // Example with ',' as the point: "1 234,567" gives cents "56" and beyond "7", so value is 123456
  // before rounding.
  const QString cents = (fraction + QStringLiteral("00")).left(2);
  const QString beyond = fraction.mid(2);
  qint64 value = digits->toLongLong() * 100 + cents.toLongLong();
  const bool finer = AnyNonZero(beyond);
  if (finer) {
    switch (rounding) {
      case drExact:
        return std::nullopt;
      case drRounded: {
        // Halves go to the even hundredth.
        const bool aboveHalf =
            beyond.at(0) > QLatin1Char('5') ||
            (beyond.at(0) == QLatin1Char('5') && AnyNonZero(QStringView(beyond).mid(1)));
        const bool half = beyond.at(0) == QLatin1Char('5') && !aboveHalf;
        // Rounds the magnitude before the sign is applied: "0,135" becomes 14, "0,125" stays 12,
        // and "-0,135" gives -14.
        if (aboveHalf || (half && value % 2 != 0)) {
          ++value;
        }
        break;
      }
      case drTruncated:
        break;
    }
  }
  return negative ? -value : value;
}

// Example with ',': -123450 gives "-1234,50" and -5 gives "-0,05".
QString FixedHundredthsText(qint64 hundredths) {
  const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
  return (hundredths < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
         QLocale().decimalPoint() +
         QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}
