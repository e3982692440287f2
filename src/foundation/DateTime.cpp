/*
 * Converts TDateTime's day-count doubles to and from Qt dates and times, the stored "yyyy-mm-dd
 * hh:nn:ss" text and the user's locale text. Decode splits a value into whole days since
 * 1899-12-30 and milliseconds of the day, rounded to the millisecond. Encode rebuilds a value from
 * those two parts, and the Julian-day offset bridges the day count to QDate. DbToDate builds its
 * result through FromDateTime, so text read back is encoded the same way as values made in code.
 */
#include "foundation/DateTime.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// QDate(1899, 12, 30).toJulianDay()
constexpr qint64 kJulianDayOfZero = 2415019;

struct Decoded {
  qint64 days = 0;   // days since 1899-12-30
  qint64 msecs = 0;  // time of day, 0 .. kMsecsPerDay - 1
};

Decoded Decode(double value) {
  Decoded d;
  if (value >= 0) {
    const auto total = static_cast<qint64>(std::llround(value * kMsecsPerDay));
    d.days = total / kMsecsPerDay;
    d.msecs = total % kMsecsPerDay;
  } else {
    double whole = std::trunc(value);
    auto msecs = static_cast<qint64>(std::llround(std::fabs(value - whole) * kMsecsPerDay));
    // On the negative side rounding can reach a full day, which the positive branch's division
    // carries by itself: -1.9999999999 gives whole -1 and msecs 86400000, so it becomes day -2 at
    // 00:00.
    if (msecs >= kMsecsPerDay) {
      whole -= 1;
      msecs -= kMsecsPerDay;
    }
    d.days = static_cast<qint64>(whole);
    d.msecs = msecs;
  }
  return d;
}

// The fraction takes the sign of the day count. Encode(-1, 21600000) is -1.25, which Decode turns
// back into day -1 at 06:00.
double Encode(qint64 days, qint64 msecs) {
  const double fraction = static_cast<double>(msecs) / kMsecsPerDay;
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

// The locale's long time format without the time zone, which the program
// never shows.
QString LongTimeFormat() {
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  // The letter t in a Qt time format is the time zone. The pattern removes each run of it together
  // with the blanks around it, and trimmed() drops any blank left at either end.
  static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
  format.replace(zone, QString());
  return format.trimmed();
}

}  // namespace

TDateTime TDateTime::FromDate(int year, int month, int day) {
  return FromQDate(QDate(year, month, day));
}

TDateTime TDateTime::FromDateTime(int year, int month, int day, int hour, int minute, int second,
                                  int msec) {
  const QDate date(year, month, day);
  if (!date.isValid()) {
    return TDateTime();
  }
  // Computed in 64 bits and not range-checked here; 13:30:15.250 gives ((13*60+30)*60+15)*1000+250
  // = 48615250.
  const qint64 msecs = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
  return TDateTime(Encode(date.toJulianDay() - kJulianDayOfZero, msecs));
}

TDateTime TDateTime::FromQDate(const QDate& date) {
  if (!date.isValid()) {
    return TDateTime();
  }
  return TDateTime(static_cast<double>(date.toJulianDay() - kJulianDayOfZero));
}

TDateTime TDateTime::FromQDateTime(const QDateTime& dateTime) {
  if (!dateTime.isValid()) {
    return TDateTime();
  }
  const QDate date = dateTime.date();
  const QTime time = dateTime.time();
  return FromDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                      time.second(), time.msec());
}

bool TDateTime::IsSet() const { return IsDateSet(*this); }

TDateTime TDateTime::DateOnly() const {
  return TDateTime(static_cast<double>(Decode(m_value).days));
}

QDate TDateTime::ToQDate() const {
  return QDate::fromJulianDay(Decode(m_value).days + kJulianDayOfZero);
}

QTime TDateTime::ToQTime() const {
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(Decode(m_value).msecs));
}

QDateTime TDateTime::ToQDateTime() const { return QDateTime(ToQDate(), ToQTime()); }

// Any value strictly between -1 and 1 counts as not set, e.g. 0.5, which is 1899-12-30 12:00.
bool IsDateSet(TDateTime value) {
  return value.Value() != 0.0 && std::trunc(value.Value()) != 0.0;
}

QString DateToDb(TDateTime value) {
  const Decoded d = Decode(IsDateSet(value) ? value.Value() : 0.0);
  const QDate date = QDate::fromJulianDay(d.days + kJulianDayOfZero);
  const qint64 seconds = d.msecs / 1000;
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                           static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                           static_cast<int>(seconds % 60));
}

QString DateToDbOrDash(TDateTime value) {
  return IsDateSet(value) ? DateToDb(value) : QStringLiteral("-");
}

TDateTime DbToDate(const QString& text) {
  if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("null")) {
    return TDateTime();
  }
  QString normalized = text;
  // Done before matching so that "12.30.00" reads like "12:30:00". The date uses '-' and is
  // unaffected, and a fourth time part after a third ':' is read as milliseconds.
  normalized.replace(QLatin1Char('.'), QLatin1Char(':'));
  static const QRegularExpression pattern(QStringLiteral(
      "^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})"
      "(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?::(\\d{1,3}))?)?)?\\s*$"));
  const QRegularExpressionMatch m = pattern.match(normalized);
  if (!m.hasMatch()) {
    return TDateTime();
  }
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // An optional group that did not match captures "", which toInt reads as 0, so a date alone
  // gives midnight.
  const int hour = m.captured(4).toInt();
  const int minute = m.captured(5).toInt();
  const int second = m.captured(6).toInt();
  int msec = 0;
  if (m.hasCaptured(7)) {
    QString fraction = m.captured(7);
    // Padded on the right so the digits act as a decimal fraction: "5" becomes 500 ms and "05"
    // becomes 50.
    fraction = fraction.leftJustified(3, QLatin1Char('0'));
    msec = fraction.toInt();
  }
  if (!date.isValid() || !QTime::isValid(hour, minute, second, msec)) {
    return TDateTime();
  }
  return TDateTime::FromDateTime(date.year(), date.month(), date.day(), hour, minute, second,
                                 msec);
}

QString DateToText(TDateTime value) {
  if (!IsDateSet(value)) {
    return QString();
  }
  return QLocale().toString(value.ToQDate(), QLocale::ShortFormat);
}

QString DateTimeToText(TDateTime value) {
  if (!IsDateSet(value)) {
    return QString();
  }
  QString text = DateToText(value);
  const QTime time = value.ToQTime();
  if (time != QTime(0, 0)) {
    text += QLatin1Char(' ') + QLocale().toString(time, LongTimeFormat());
  }
  return text;
}
