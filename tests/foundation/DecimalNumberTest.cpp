#include "foundation/DecimalNumber.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr qint64 kNaN = -999999;  // stands for "not a number" in the tables

qint64 Read(const char* text, TDecimalRounding rounding) {
  return ParseHundredths(QString::fromUtf8(text), rounding).value_or(kNaN);
}

/// Group separators count only between groups of exactly three digits, so
/// an English "12,55" is no number rather than 1 255,00.
TEST(DecimalNumber, GroupsOfThreeInEachLocale) {
  struct TCase {
    const char* locale;
    const char* text;
    qint64 hundredths;
  } cases[] = {
      {"fi_FI", "125,50", 12550},
      {"fi_FI", "125,5", 12550},
      {"fi_FI", "1 250,00", 125000},
      {"fi_FI", "1\u00a0250,00", 125000},
      {"fi_FI", "1\u202f250", 125000},
      {"fi_FI", "12 50", kNaN},
      {"fi_FI", "1 2 5 5", kNaN},
      {"fi_FI", "1 250 000,01", 125000001},
      {"fi_FI", "125.50", kNaN},
      {"fi_FI", "\u22121,25", -125},
      {"fi_FI", "-1,25", -125},
      {"fi_FI", "+7", 700},
      {"fi_FI", ",5", 50},
      {"fi_FI", " 7 ", 700},
      {"en_US", "12,55", kNaN},
      {"en_US", "1,2,5,5", kNaN},
      {"en_US", "1,255", 125500},
      {"en_US", "1,255.50", 125550},
      {"en_US", "12.55", 1255},
      {"en_US", ",255", kNaN},
      {"en_US", "1,255,", kNaN},
      {"en_US", "1255,000", kNaN},
      {"C", "12,55", kNaN},
      {"C", "12.55", 1255},
      {"de_DE", "1.255,50", 125550},
      {"de_DE", "12.55", kNaN},
      {"fi_FI", "", kNaN},
      {"fi_FI", "-", kNaN},
      {"fi_FI", "abc", kNaN},
      {"fi_FI", "4,5,5", kNaN},
      {"fi_FI", "1e3", kNaN},
      {"fi_FI", "9999999999999999", kNaN},
  };
  for (const TCase& c : cases) {
    TLocaleGuard locale(c.locale);
    EXPECT_EQ(Read(c.text, drExact), c.hundredths) << c.locale << " " << c.text;
  }
}

/// Digits beyond the hundredths: exact mode refuses them, rounded mode goes
/// to the nearest (halves to even), truncated mode drops them.
TEST(DecimalNumber, RoundingModes) {
  struct TCase {
    const char* text;
    qint64 exact, rounded, truncated;
  } cases[] = {
      {"12,345", kNaN, 1234, 1234}, {"12,3451", kNaN, 1235, 1234}, {"0,005", kNaN, 0, 0},
      {"0,015", kNaN, 2, 1},        {"12,3400", 1234, 1234, 1234}, {"-0,019", kNaN, -2, -1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Read(c.text, drExact), c.exact) << c.text;
    EXPECT_EQ(Read(c.text, drRounded), c.rounded) << c.text;
    EXPECT_EQ(Read(c.text, drTruncated), c.truncated) << c.text;
  }
}

/// A format of its own (a bank file's) reads the same in every locale.
TEST(DecimalNumber, ExplicitFormat) {
  const TNumberFormat dot{QStringLiteral("."), {}};
  for (const char* locale : {"fi_FI", "en_US", "C"}) {
    TLocaleGuard guard(locale);
    EXPECT_EQ(ParseHundredths("1250.5", drExact, dot), 125050) << locale;
    EXPECT_FALSE(ParseHundredths("1,250.5", drExact, dot)) << locale;
  }
}

}  // namespace
