#include "core/KeloDateTime.h"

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
    double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * MsPerDay);
    qint64 day = static_cast<qint64>(whole);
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

} // namespace KeloDateTime
