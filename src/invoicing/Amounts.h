#pragma once

#include <QString>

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
