/*
 * Pins down TDateTime as a count of days since 1899-12-30, with the time of day as the fraction.
 * Day 0 means "no date", and the tests check how values convert to and from database text and
 * user-facing text. The last test checks that TClockGuard fixes KuvoClock's Now and Today only for
 * its scope.
 */
#include "foundation/Clock.h"
#include "foundation/DateTime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) { return text.toStdString(); }

/// The day count starts at 1899-12-30 and keeps the time of day as fraction.
TEST(DateTime, DayCountConvention) {
  EXPECT_DOUBLE_EQ(TDateTime::FromDate(1899, 12, 30).Value(), 0.0);
  // 1900-01-01 is two days after 1899-12-30, so its value is 2.0.
  EXPECT_DOUBLE_EQ(TDateTime::FromDate(1900, 1, 1).Value(), 2.0);
  EXPECT_DOUBLE_EQ(TDateTime::FromDate(2024, 3, 5).Value(), 45356.0);
  // 18:00 is 18/24 = 0.75 of a day.
  EXPECT_DOUBLE_EQ(TDateTime::FromDateTime(2024, 3, 5, 18, 0, 0).Value(), 45356.75);
  // Before the base date the whole part counts back and the fraction still adds time forward.
  // -1.25 is day -1, 1899-12-29, plus 0.25 of a day, 06:00, as the next two lines read back.
  EXPECT_DOUBLE_EQ(TDateTime::FromDateTime(1899, 12, 29, 6, 0, 0).Value(), -1.25);
  EXPECT_EQ(TDateTime(-1.25).ToQDate(), QDate(1899, 12, 29));
  EXPECT_EQ(TDateTime(-1.25).ToQTime(), QTime(6, 0));
}

/// Only a value off 1899-12-30 counts as a date.
TEST(DateTime, IsDateSet) {
  // Only the whole part decides: 0.5 and -0.5 both fall in day 0, while 1.0 and -1.0 do not.
  EXPECT_FALSE(IsDateSet(TDateTime(0.0)));
  EXPECT_FALSE(IsDateSet(TDateTime(0.5)));   // 1899-12-30 12:00
  EXPECT_FALSE(IsDateSet(TDateTime(-0.5)));
  EXPECT_TRUE(IsDateSet(TDateTime(1.0)));
  EXPECT_TRUE(IsDateSet(TDateTime(-1.0)));
}

TEST(DateTime, DateToDb) {
  EXPECT_EQ(S(DateToDb(TDateTime())), "1899-12-30 00:00:00");
  // 0.75 is still day 0, so the value is not set and the time is dropped too.
  EXPECT_EQ(S(DateToDb(TDateTime(0.75))), "1899-12-30 00:00:00");  // not set
  EXPECT_EQ(S(DateToDb(TDateTime::FromDateTime(2024, 3, 5, 14, 7, 0))), "2024-03-05 14:07:00");
  // The 999 ms are cut off, not rounded up into the next second.
  EXPECT_EQ(S(DateToDb(TDateTime::FromDateTime(2024, 12, 31, 23, 59, 59, 999))),
            "2024-12-31 23:59:59");
  EXPECT_EQ(S(DateToDbOrDash(TDateTime())), "-");
  EXPECT_EQ(S(DateToDbOrDash(TDateTime::FromDate(2001, 2, 3))), "2001-02-03 00:00:00");
}

/// Rounding to the millisecond must never give a time of 24:00:00.
TEST(DateTime, AlmostMidnightRollsToNextDay) {
  // 1e-12 of a day is far below a millisecond, so rounding gives exactly midnight and the date
  // moves on to 6 March.
  const double justBefore = TDateTime::FromDate(2024, 3, 6).Value() - 1e-12;
  EXPECT_EQ(S(DateToDb(TDateTime(justBefore))), "2024-03-06 00:00:00");
}

struct DbToDateCase {
  const char* text;
  int year, month, day, hour, minute, second;  // year 0: no date
};

class DbToDateTable : public testing::TestWithParam<DbToDateCase> {};

TEST_P(DbToDateTable, Reads) {
  const DbToDateCase& c = GetParam();
  const TDateTime value = DbToDate(QString::fromUtf8(c.text));
  if (c.year == 0) {
    // Every unreadable or empty text, and the base date itself, must come back exactly as 0.0.
    EXPECT_EQ(value.Value(), 0.0) << c.text;
    EXPECT_FALSE(IsDateSet(value));
  } else {
    EXPECT_EQ(value, TDateTime::FromDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second))
        << c.text;
  }
}

// Dots in the time, a missing time and unpadded fields are read. An impossible date, hour 25, a
// dash, "null", words and empty text all give no date.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbToDateTable,
    testing::Values(DbToDateCase{"2024-03-05 14:07:00", 2024, 3, 5, 14, 7, 0},
                    DbToDateCase{"2024-03-05 14.07.00", 2024, 3, 5, 14, 7, 0},
                    DbToDateCase{"2024-03-05", 2024, 3, 5, 0, 0, 0},
                    DbToDateCase{"1999-1-2 3:04:05", 1999, 1, 2, 3, 4, 5},
                    DbToDateCase{"1899-12-30 00:00:00", 0, 0, 0, 0, 0, 0},
                    DbToDateCase{"", 0, 0, 0, 0, 0, 0}, DbToDateCase{"-", 0, 0, 0, 0, 0, 0},
                    DbToDateCase{"null", 0, 0, 0, 0, 0, 0},
                    DbToDateCase{"yesterday", 0, 0, 0, 0, 0, 0},
                    DbToDateCase{"2024-02-30 10:00:00", 0, 0, 0, 0, 0, 0},
                    DbToDateCase{"2024-03-05 25:00:00", 0, 0, 0, 0, 0, 0}));

/// Texts shown to the user follow the (Finnish) locale.
TEST(DateTime, UserTexts) {
  EXPECT_EQ(S(DateToText(TDateTime())), "");
  // Dates show without padding as d.M.yyyy. DateToText drops the time, and DateTimeToText adds it
  // only when it is not midnight.
  EXPECT_EQ(S(DateToText(TDateTime::FromDateTime(2024, 3, 5, 14, 7, 0))), "5.3.2024");
  EXPECT_EQ(S(DateTimeToText(TDateTime::FromDate(2024, 3, 5))), "5.3.2024");
  EXPECT_EQ(S(DateTimeToText(TDateTime::FromDateTime(2024, 3, 5, 14, 7, 9))), "5.3.2024 14.07.09");
  EXPECT_EQ(S(DateTimeToText(TDateTime())), "");
}

TEST(Clock, CanBeFixedAndReset) {
  {
    TClockGuard clock(TDateTime::FromDateTime(2030, 6, 1, 13, 30, 0));
    EXPECT_EQ(KuvoClock::Now(), TDateTime::FromDateTime(2030, 6, 1, 13, 30, 0));
    EXPECT_EQ(KuvoClock::Today(), TDateTime::FromDate(2030, 6, 1));
  }
  // Once the guard's scope ends, Today follows the system date again.
  EXPECT_EQ(KuvoClock::Today(), TDateTime::FromQDate(QDate::currentDate()));
}

}  // namespace
