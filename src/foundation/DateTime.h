#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// A point in time as the program keeps it in memory: a day count since
// 1899-12-30 00:00 with the time of day as the fraction. The value 0 means
// "no date"; any value on 1899-12-30 counts as no date (IsDateSet).
//
// Negative values follow the same convention as positive ones for the date
// (the whole part counts days back from 1899-12-30) while the fraction's
// magnitude is the time of day.
class TDateTime {
public:
  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double days) : m_value(days) {}

  static TDateTime FromDate(int year, int month, int day);
  static TDateTime FromDateTime(int year, int month, int day, int hour, int minute, int second,
                                int msec = 0);
  static TDateTime FromQDate(const QDate& date);
  // The local wall-clock time of the given moment.
  static TDateTime FromQDateTime(const QDateTime& dateTime);

  constexpr double Value() const { return m_value; }
  bool IsSet() const;

  // The date part at 00:00 (truncated toward zero, as the day count does).
  TDateTime DateOnly() const;
  QDate ToQDate() const;
  QTime ToQTime() const;
  // A local date-time; an invalid QDateTime for a value out of range.
  QDateTime ToQDateTime() const;

  TDateTime AddDays(int days) const { return TDateTime(m_value + days); }

  friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.m_value == b.m_value; }
  friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.m_value <=> b.m_value; }

private:
  double m_value = 0.0;
};

inline constexpr TDateTime kNoDate{};

// True when the value is not 0 and its whole part is not 0.
bool IsDateSet(TDateTime value);

// The stored form "yyyy-mm-dd hh:nn:ss"; a value that is not set gives the
// stored form of 0, "1899-12-30 00:00:00".
QString DateToDb(TDateTime value);
// DateToDb when the value is set, else "-".
QString DateToDbOrDash(TDateTime value);
// Reads the stored form (a date alone gives midnight; '.' is accepted in
// place of ':'). Empty text, "-", "null" and unreadable text give 0; never
// raises.
TDateTime DbToDate(const QString& text);
// The date in the user's short date format, or "" when not set.
QString DateToText(TDateTime value);
// Short date and long time (time left out at exactly 00:00:00), or "".
QString DateTimeToText(TDateTime value);
