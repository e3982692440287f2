#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The one reader of decimal numbers typed by the user or read from a file:
// amounts in cents and percentages in hundredths.

// What happens to digits beyond the second decimal.
enum TDecimalRounding {
  drExact,      // any non-zero digit there makes the text no number of hundredths
  drRounded,    // rounded to the nearest hundredth, halves to even
  drTruncated,  // dropped
};

// The separators a number is written with.
struct TNumberFormat {
  QString decimalPoint;
  // Each may stand between groups of exactly three digits of the whole part.
  QStringList groupSeparators;

  // The default QLocale's separators; where the locale groups with a blank,
  // a plain, no-break or narrow no-break blank all count as one.
  static TNumberFormat User();
};

// Reads an optional sign ("-", "+" or the format's locale signs), the whole
// part with group separators only between groups of exactly three digits
// ("1 250", not "12 50" or "1,2,5,5"), and at most one decimal point, as
// hundredths. Nothing (not a number) for empty text, letters, a misplaced
// group separator, a second decimal point, a number too large, or in exact
// mode a fraction finer than hundredths.
std::optional<qint64> ParseHundredths(const QString& text, TDecimalRounding rounding,
                                      const TNumberFormat& format = TNumberFormat::User());

// Hundredths (cents) as text with exactly two decimals and the default
// QLocale's decimal point, no digit grouping, "-" as the minus sign
// ("1234,50" in Finnish).
QString FixedHundredthsText(qint64 hundredths);
