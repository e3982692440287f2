/*
 * Fixed-point decimals made of a 64-bit mantissa and a count of decimals (the scale). Parsing and
 * arithmetic work in 128 bits and go through Narrow, which rounds to kMaxScale decimals, strips
 * trailing zeros and reports overflow past 64 bits. Text parsing accepts either "." or "," as the
 * point, with optional grouping, and the formatters build digit strings with a given point.
 * TReportValue holds one value of one kind; every setter clears all fields first, so only the
 * field of the current kind is ever meaningful.
 */
#include "reportengine/ReportValue.h"

#include "reportengine/ReportTexts.h"

#include <QLocale>

#include <limits>

namespace {

__extension__ using Int128 = __int128;

// 2^127 − 1, the largest Int128, built from two 2^126 halves so that no shift overflows.
constexpr Int128 kInt128Max = (static_cast<Int128>(1) << 126) - 1 + (static_cast<Int128>(1) << 126);

// Plain repeated multiplication. Narrow keeps its own exponents at 38 or below, the largest power
// of ten that fits.
Int128 Pow10(int exponent) {
  Int128 result = 1;
  for (int i = 0; i < exponent; ++i) {
    result *= 10;
  }
  return result;
}

Int128 Abs(Int128 value) {
  return value < 0 ? -value : value;
}

// value × 10^exponent, false when it would not fit.
bool ScaleUp(Int128 value, int exponent, Int128& result) {
  result = value;
  for (int i = 0; i < exponent; ++i) {
    // The check before each step stops the multiply from overflowing; on false, result holds the
    // last value that fitted.
    if (Abs(result) > kInt128Max / 10) {
      return false;
    }
    result *= 10;
  }
  return true;
}

// Quotient rounded half away from zero.
Int128 RoundedDivide(Int128 numerator, Int128 denominator) {
  Int128 quotient = numerator / denominator;
  const Int128 remainder = numerator % denominator;
  // For example, 25 / 10 gives 2 remainder 5, and 10 ≥ 10 rounds to 3. For −25 / 10 the result is
  // −3.
  if (2 * Abs(remainder) >= Abs(denominator)) {
    quotient += ((numerator < 0) == (denominator < 0)) ? 1 : -1;
  }
  return quotient;
}

// Brings a wide result into range: at most kMaxScale decimals, no trailing
// zeros, mantissa within 64 bits.
TDecimal::TStatus Narrow(Int128 mantissa, int scale, TDecimal& result) {
  if (scale > TDecimal::kMaxScale) {
    // 10^38 is the largest power of ten the wide type holds; any mantissa
    // divided by a larger one rounds to zero.
    constexpr int kMaxPower = 38;
    const int excess = scale - TDecimal::kMaxScale;
    // For example, a scale two above kMaxScale divides the mantissa by 100 with rounding.
    mantissa = excess > kMaxPower ? 0 : RoundedDivide(mantissa, Pow10(excess));
    scale = TDecimal::kMaxScale;
  }
  // A negative scale is multiplied out. For example, 5 at scale −2 becomes 500 at scale 0.
  while (scale < 0) {
    if (Abs(mantissa) > kInt128Max / 10) {
      return TDecimal::dsOverflow;
    }
    mantissa *= 10;
    ++scale;
  }
  // For example, 1500 at scale 3 becomes 15 at scale 1, that is 1.5.
  while (scale > 0 && mantissa % 10 == 0) {
    mantissa /= 10;
    --scale;
  }
  // The bounds are symmetric, so negating any stored mantissa, as Subtract does, stays in range.
  if (mantissa > std::numeric_limits<qint64>::max() ||
      mantissa < -std::numeric_limits<qint64>::max()) {
    return TDecimal::dsOverflow;
  }
  result = TDecimal(static_cast<qint64>(mantissa), scale);
  return TDecimal::dsOk;
}

// Digits of a non-negative mantissa with the point put in.
QString Digits(Int128 magnitude, int scale, QChar point, QChar group) {
  QString digits;
  // do-while, so zero still gives "0".
  do {
    digits.prepend(QChar(u'0' + static_cast<char16_t>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude > 0);
  // Padding leaves at least one digit before the point. For example, 5 at scale 2 becomes "005"
  // and then "0.05".
  while (digits.size() <= scale) {
    digits.prepend(QLatin1Char('0'));
  }
  QString whole = digits.left(digits.size() - scale);
  if (!group.isNull()) {
    // Groups of three are counted from the right: "1234567" becomes "1 234 567" with a space as
    // the group character.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3) {
      whole.insert(at, group);
    }
  }
  return scale > 0 ? whole + point + digits.right(scale) : whole;
}

}  // namespace

TDecimal::TDecimal(qint64 mantissa, int scale) : m_mantissa(mantissa), m_scale(scale) {}

bool TDecimal::Parse(const QString& text, TDecimal& value) {
  return ParseGrouped(text, QChar(), value);
}

// A "," or "." separator from the locale is taken as grouping only when it differs from the
// locale's decimal point. With "," grouping, "1,234.5" parses as 1234.5; without it, "1,234" means
// 1.234.
bool TDecimal::ParseText(const QString& text, TDecimal& value) {
  const QLocale locale;
  const QString group = locale.groupSeparator();
  QChar punctuation;
  if (group.size() == 1 &&
      (group.front() == QLatin1Char(',') || group.front() == QLatin1Char('.')) &&
      locale.decimalPoint() != group) {
    punctuation = group.front();
  }
  return ParseGrouped(text, punctuation, value);
}

bool TDecimal::ParseGrouped(const QString& text, QChar group, TDecimal& value) {
  Int128 mantissa = 0;
  int scale = 0;
  bool negative = false;
  bool digits = false;
  bool point = false;
  qsizetype i = 0;
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+'))) {
    negative = trimmed.front() == QLatin1Char('-');
    i = 1;
  }
  for (; i < trimmed.size(); ++i) {
    const QChar c = trimmed.at(i);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      // The bound is divided by 100, so mantissa × 10 + digit cannot overflow.
      if (Abs(mantissa) > kInt128Max / 100) {
        return false;
      }
      mantissa = mantissa * 10 + (c.unicode() - u'0');
      digits = true;
      if (point) {
        ++scale;
      }
    } else if (!group.isNull() && c == group && !point && digits) {
      continue;
    } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
      point = true;
    } else if ((c == QLatin1Char(' ') || c == QChar(0xA0) || c == QChar(0x202F)) && !point &&
               digits) {
      continue;
    } else {
      return false;
    }
  }
  // An empty text or a lone sign fails.
  if (!digits) {
    return false;
  }
  return Narrow(negative ? -mantissa : mantissa, scale, value) == dsOk;
}

bool TDecimal::IsInteger(qint64* value) const {
  if (m_scale == 0) {
    if (value != nullptr) {
      *value = m_mantissa;
    }
    return true;
  }
  const Int128 divisor = Pow10(m_scale);
  if (m_mantissa % divisor != 0) {
    return false;
  }
  if (value != nullptr) {
    *value = static_cast<qint64>(m_mantissa / divisor);
  }
  return true;
}

TDecimal::TStatus TDecimal::Add(const TDecimal& a, const TDecimal& b, TDecimal& result) {
  const int scale = std::max(a.m_scale, b.m_scale);
  // Operands are aligned to the larger scale. For example, 1.5 (15, 1) + 0.25 (25, 2) gives 150 +
  // 25 = 175 at scale 2, that is 1.75.
  const Int128 left = static_cast<Int128>(a.m_mantissa) * Pow10(scale - a.m_scale);
  const Int128 right = static_cast<Int128>(b.m_mantissa) * Pow10(scale - b.m_scale);
  return Narrow(left + right, scale, result);
}

TDecimal::TStatus TDecimal::Subtract(const TDecimal& a, const TDecimal& b, TDecimal& result) {
  return Add(a, TDecimal(-b.m_mantissa, b.m_scale), result);
}

TDecimal::TStatus TDecimal::Multiply(const TDecimal& a, const TDecimal& b, TDecimal& result) {
  // Mantissas multiply and scales add: 1.5 × 0.25 gives 375 at scale 3, that is 0.375.
  return Narrow(static_cast<Int128>(a.m_mantissa) * b.m_mantissa, a.m_scale + b.m_scale, result);
}

TDecimal::TStatus TDecimal::Divide(const TDecimal& a, const TDecimal& b, TDecimal& result) {
  if (b.m_mantissa == 0) {
    return dsDivisionByZero;
  }
  // Scale the numerator so that the quotient carries kMaxScale decimals,
  // with less precision only for numbers too large for that.
  int exponent = kMaxScale + b.m_scale - a.m_scale;
  Int128 numerator = 0;
  while (!ScaleUp(a.m_mantissa, exponent, numerator)) {
    --exponent;
  }
  const Int128 quotient = RoundedDivide(numerator, b.m_mantissa);
  return Narrow(quotient, a.m_scale + exponent - b.m_scale, result);
}

TDecimal TDecimal::Rounded(int decimals) const {
  if (decimals >= m_scale) {
    return *this;
  }
  // For example, 1.25 rounded to 1 decimal gives 125 / 10 → 13, that is 1.3. Negative decimals
  // work too: 1234 rounded to −2 becomes 12 at scale −2, which Narrow returns as 1200.
  const Int128 rounded = RoundedDivide(m_mantissa, Pow10(m_scale - decimals));
  TDecimal result;
  Narrow(rounded, decimals, result);
  return result;
}

int TDecimal::Compare(const TDecimal& other) const {
  const int scale = std::max(m_scale, other.m_scale);
  // Both sides are aligned to the same scale, so 1.5 and 1.50 compare equal.
  const Int128 left = static_cast<Int128>(m_mantissa) * Pow10(scale - m_scale);
  const Int128 right = static_cast<Int128>(other.m_mantissa) * Pow10(scale - other.m_scale);
  return left < right ? -1 : (left > right ? 1 : 0);
}

QString TDecimal::ToText(QChar point) const {
  // Only the digits the value has, with no grouping.
  const QString digits = Digits(Abs(static_cast<Int128>(m_mantissa)), m_scale, point, QChar());
  return m_mantissa < 0 ? QLatin1Char('-') + digits : digits;
}

QString TDecimal::ToFixed(int decimals, QChar point, QChar group) const {
  decimals = std::clamp(decimals, 0, kMaxScale);
  const TDecimal rounded = Rounded(decimals);
  const Int128 magnitude =
      Abs(static_cast<Int128>(rounded.m_mantissa)) * Pow10(decimals - rounded.m_scale);
  const QString digits = Digits(magnitude, decimals, point, group);
  return rounded.m_mantissa < 0 ? QLatin1Char('-') + digits : digits;
}

// TReportValue ---------------------------------------------------------------

TReportValue TReportValue::Text(const QString& text) {
  TReportValue value;
  value.SetText(text);
  return value;
}

TReportValue TReportValue::Integer(qint64 integer) {
  TReportValue value;
  value.SetInteger(integer);
  return value;
}

TReportValue TReportValue::Boolean(bool boolean) {
  TReportValue value;
  value.SetBoolean(boolean);
  return value;
}

TReportValue TReportValue::Decimal(const TDecimal& decimal) {
  TReportValue value;
  value.SetDecimal(decimal);
  return value;
}

TReportValue TReportValue::Date(TDateTime date) {
  TReportValue value;
  value.SetDate(date);
  return value;
}

void TReportValue::SetText(const QString& text) {
  // Clearing first resets every field of the previous kind, so a value reused for another kind
  // carries nothing over.
  Clear();
  m_kind = rvText;
  m_text = text;
}

void TReportValue::SetInteger(qint64 value) {
  Clear();
  m_kind = rvInteger;
  m_integer = value;
}

void TReportValue::SetBoolean(bool value) {
  Clear();
  m_kind = rvBoolean;
  // A boolean is kept in m_integer as 0 or 1.
  m_integer = value ? 1 : 0;
}

void TReportValue::SetDecimal(const TDecimal& value) {
  Clear();
  m_kind = rvDecimal;
  m_decimal = value;
}

void TReportValue::SetDate(TDateTime value) {
  Clear();
  m_kind = rvDate;
  m_date = value;
}

void TReportValue::Clear() {
  m_kind = rvNull;
  m_text.clear();
  m_integer = 0;
  m_decimal = TDecimal();
  m_date = TDateTime();
}

QString TReportValue::DisplayText() const {
  switch (m_kind) {
    case rvNull:
      return QString();
    case rvText:
      return m_text;
    case rvInteger:
      return QString::number(m_integer);
    case rvBoolean:
      return m_integer != 0 ? RptTr("Kyllä") : RptTr("Ei");
    case rvDecimal:
      // Uses the first character of the current locale's decimal point.
      return m_decimal.ToText(QLocale().decimalPoint().front());
    case rvDate:
      return DateToText(m_date);
  }
  return QString();
}

bool operator==(const TReportValue& a, const TReportValue& b) {
  // Kinds must match, so Integer 1, Decimal 1 and Boolean true are all different.
  if (a.m_kind != b.m_kind) {
    return false;
  }
  switch (a.m_kind) {
    case TReportValue::rvNull:
      return true;
    case TReportValue::rvText:
      return a.m_text == b.m_text;
    case TReportValue::rvInteger:
    case TReportValue::rvBoolean:
      return a.m_integer == b.m_integer;
    case TReportValue::rvDecimal:
      // Decimals compare by value, not by how they are stored.
      return a.m_decimal.Compare(b.m_decimal) == 0;
    case TReportValue::rvDate:
      return a.m_date == b.m_date;
  }
  return false;
}
