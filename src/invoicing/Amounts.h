#pragma once

#include <QString>

#include <optional>

// Amounts as the user reads and types them: the default QLocale's decimal
// separator, no thousands separators on output (except the Grouped forms of
// printed documents), "-" as the minus sign (so
// that spreadsheet programs and the Windows-1252 export read it).

// Cents as text with exactly two decimals ("1234,50" in Finnish).
QString MoneyText(qint64 cents);
// The same with the locale's digit grouping, as printed documents show
// amounts ("1 234,50" in Finnish, "1,234.50" in English).
QString GroupedMoneyText(qint64 cents);

// A computed amount in currency units rounded to the given decimals
// ("80,65"); never "-0,00".
QString DecimalText(double value, int decimals);
// The same with the locale's digit grouping ("1 080,65").
QString GroupedDecimalText(double value, int decimals);

// The shortest text that reads back as the value ("24", "13,5").
QString ShortestNumberText(double value);

// A decimal amount typed or read from a file, in cents.
struct TParsedAmount {
  qint64 cents = 0;
  // False when the text had non-zero digits beyond the cents; cents is then
  // rounded to the nearest cent, halves to even.
  bool exact = true;
};

// Reads a decimal number in the user's number format: an optional sign,
// digits with thousands separators anywhere (the locale's, and a plain or
// narrow blank where the locale groups with a blank), at most one decimal
// separator. "125,5" is 12550 cents, "125" 12500, "1 250,00" 125000.
// Nothing (std::nullopt) for empty text, letters, a second separator or
// a number too large for cents.
std::optional<TParsedAmount> ParseAmount(const QString& text);
