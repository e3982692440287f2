#pragma once

#include "foundation/DateTime.h"

#include <QString>

// An exact decimal number: mantissa × 10^-scale, for the arithmetic of
// report expressions (4550 / 100 is 45.5, not 45 and not 45.4999...).
class TDecimal {
public:
  // Digits kept after the decimal point by division and multiplication.
  static constexpr int kMaxScale = 10;

  enum TStatus { dsOk, dsOverflow, dsDivisionByZero };

  constexpr TDecimal() = default;
  TDecimal(qint64 mantissa, int scale);
  static TDecimal FromInteger(qint64 value) { return TDecimal(value, 0); }

  qint64 Mantissa() const { return m_mantissa; }
  int Scale() const { return m_scale; }

  // Reads "-12", "12.5" or "12,5" (blanks and no-break spaces between digit
  // groups allowed); false for anything else, including empty text.
  static bool Parse(const QString& text, TDecimal& value);
  // Reads a number as a printed text shows it: as Parse, and where the
  // default locale groups digits with a comma or a full stop ("1,784.10"),
  // that character groups digits before the point instead of being one.
  static bool ParseText(const QString& text, TDecimal& value);

  // True with the value when the number has no fraction.
  bool IsInteger(qint64* value = nullptr) const;

  static TStatus Add(const TDecimal& a, const TDecimal& b, TDecimal& result);
  static TStatus Subtract(const TDecimal& a, const TDecimal& b, TDecimal& result);
  static TStatus Multiply(const TDecimal& a, const TDecimal& b, TDecimal& result);
  static TStatus Divide(const TDecimal& a, const TDecimal& b, TDecimal& result);
  // Rounded half away from zero to the given number of decimals (0..10).
  TDecimal Rounded(int decimals) const;

  int Compare(const TDecimal& other) const;

  // The shortest text: no trailing zeros, the point only when needed.
  QString ToText(QChar point) const;
  // Exactly the given decimals; group (when not null) between thousands.
  QString ToFixed(int decimals, QChar point, QChar group = QChar()) const;

private:
  // Parse with a further character that groups digits before the point.
  static bool ParseGrouped(const QString& text, QChar group, TDecimal& value);

  qint64 m_mantissa = 0;
  int m_scale = 0;
};

// A value in a report: what the program's value callback stores (text, an
// integer, a boolean, or nothing) and what expressions compute (also
// decimals and dates).
class TReportValue {
public:
  enum TKind { rvNull, rvText, rvInteger, rvBoolean, rvDecimal, rvDate };

  TReportValue() = default;
  static TReportValue Text(const QString& text);
  static TReportValue Integer(qint64 value);
  static TReportValue Boolean(bool value);
  static TReportValue Decimal(const TDecimal& value);
  static TReportValue Date(TDateTime value);

  void SetText(const QString& text);
  void SetInteger(qint64 value);
  void SetBoolean(bool value);
  void SetDecimal(const TDecimal& value);
  void SetDate(TDateTime value);
  void Clear();

  TKind Kind() const { return m_kind; }
  bool IsNull() const { return m_kind == rvNull; }

  const QString& AsText() const { return m_text; }
  qint64 AsInteger() const { return m_integer; }
  bool AsBoolean() const { return m_integer != 0; }
  const TDecimal& AsDecimal() const { return m_decimal; }
  TDateTime AsDate() const { return m_date; }

  // What prints: nothing for null, integers without digit grouping,
  // decimals with the default locale's decimal point, booleans as "Kyllä"
  // or "Ei", dates in the short date format.
  QString DisplayText() const;

  friend bool operator==(const TReportValue& a, const TReportValue& b);

private:
  TKind m_kind = rvNull;
  QString m_text;
  qint64 m_integer = 0;
  TDecimal m_decimal;
  TDateTime m_date;
};
