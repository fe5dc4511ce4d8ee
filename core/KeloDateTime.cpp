/*
 * Converts between Qt dates and times and day-count doubles with the epoch 30 December 1899,
 * writes short date and time texts, and reads typed dates with two-digit year completion. Each toX
 * conversion goes through split, and each fromX conversion goes through fromDate and fromTime.
 * parseShortDate and fullYear take today's date from Today, which tests can redirect, unless a
 * date is passed in.
 */
#include "core/KeloDateTime.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace KeloDateTime {

namespace {
constexpr qint64 MsPerDay = 86400000;

struct DayAndTime
{
    qint64 day;
    qint64 msOfDay;
};

DayAndTime split(double value)
{
    // trunc moves toward zero, so the day keeps the sign while the time comes from the absolute
    // fraction: -1.25 gives day -1 and 21600000 ms, i.e. 06:00.
    double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * MsPerDay);
    qint64 day = static_cast<qint64>(whole);
    // Rounding to the millisecond can reach a whole day (0.99999999999 gives 86400000 ms); the day
    // then moves one step away from the epoch and the time becomes 00:00.
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        day += value < 0 ? -1 : 1;
    }
    // -0.5 is 30 Dec 1899 12:00 in Jet as well: the day part is 0 either way.
    return {day, ms};
}
} // namespace

QDate epoch()
{
    return QDate(1899, 12, 30);
}

double fromDate(const QDate &date)
{
    if (!date.isValid())
        return 0.0;
    return static_cast<double>(epoch().daysTo(date));
}

double fromTime(const QTime &time)
{
    if (!time.isValid())
        return 0.0;
    return static_cast<double>(time.msecsSinceStartOfDay()) / MsPerDay;
}

double fromDateAndTime(const QDate &date, const QTime &time)
{
    const double day = fromDate(date);
    const double fraction = fromTime(time);
    // Before the epoch the time is subtracted so that its size shows in the fraction: 29.12.1899
    // is -1, and at 06:00 it is -1.25, which split reads back.
    return day < 0 ? day - fraction : day + fraction;
}

double fromDateTime(const QDateTime &dateTime)
{
    return fromDateAndTime(dateTime.date(), dateTime.time());
}

QDate toDate(double value)
{
    return epoch().addDays(split(value).day);
}

QTime toTime(double value)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(split(value).msOfDay));
}

QDateTime toDateTime(double value)
{
    const DayAndTime parts = split(value);
    return QDateTime(epoch().addDays(parts.day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(parts.msOfDay)));
}

QString shortDateFormat()
{
    return QStringLiteral("dd.MM.yyyy");
}

QString shortTimeFormat()
{
    return QStringLiteral("HH:mm");
}

QString formatShortDate(const QDate &date)
{
    return date.isValid() ? date.toString(shortDateFormat()) : QString();
}

QString formatShortTime(const QTime &time)
{
    return time.isValid() ? time.toString(shortTimeFormat()) : QString();
}

QString formatShortDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    return formatShortDate(dateTime.date()) + QLatin1Char(' ') + formatShortTime(dateTime.time());
}

int fullYear(int twoDigitYear, int month, int day, TYearRule rule, const QDate &today)
{
    const QDate now = today.isValid() ? today : Today();
    if (rule == TYearRule::NotInFuture) {
        // Same century as today, moved back one century when the date would lie after today;
        // adding the day to the first of the month rolls a day past the month's end forward
        // instead of giving an invalid date.
        int year = now.year() / 100 * 100 + twoDigitYear;
        // 29 February of a year that is no leap year counts as 1 March.
        const QDate candidate = QDate(year, month, 1).addDays(day - 1);
        if (candidate > now)
            year -= 100;
        return year;
    }
    // A 100-year window starting 80 years back: in 2026 it begins at 1946, so "55" gives 1955, and
    // "40", which falls below 1946, gives 2040.
    const int first = now.year() - 80;
    int year = first / 100 * 100 + twoDigitYear;
    if (year < first)
        year += 100;
    return year;
}

QDate parseShortDate(const QString &text, TYearRule rule, const QDate &today)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return QDate();
    const int day = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    int year = match.captured(3).toInt();
    // Checked before fullYear, which builds a date from the month; whether the day exists in that
    // month (31.04) is left to the QDate constructor below.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return QDate();
    if (match.capturedLength(3) == 2)
        year = fullYear(year, month, day, rule, today);
    const QDate date(year, month, day);
    if (!date.isValid())
        return QDate();
    if (rule == TYearRule::NotInFuture && date > (today.isValid() ? today : Today()))
        return QDate();
    return date;
}

namespace {
KeloDateTime::TTodayFunction TodayFunction = nullptr;
}

QDate Today()
{
    return TodayFunction ? TodayFunction() : QDate::currentDate();
}

void SetTodayFunction(TTodayFunction function)
{
    TodayFunction = function;
}

void SystemzoneFesthalten()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    // A TZ value starting with ':' names a zone file for the C library; it is set only when no TZ
    // exists yet and the file is there.
    qputenv("TZ", ":/etc/localtime");
}

} // namespace KeloDateTime
