#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Date-times as the practice files store them: a double counting days since
// 30 December 1899, the fraction being the time of day. Before the epoch the
// integer part counts backwards while the fraction stays the (positive) time
// of day, so -1.25 is 29 December 1899, 06:00 — the Jet/OLE convention.
// Values are kept to the millisecond; a fraction that rounds to a full day
// moves to the next day (away from the epoch for negative values).
namespace KeloDateTime {

QDate epoch();

double fromDate(const QDate &date);
double fromTime(const QTime &time);
double fromDateTime(const QDateTime &dateTime);
double fromDateAndTime(const QDate &date, const QTime &time);

QDate toDate(double value);
QTime toTime(double value);
QDateTime toDateTime(double value);

// Today's date wherever the program enters or compares with "today" (F5 in a
// date field, two-digit years). Tests set a fixed day so that they do not
// depend on when they run; nullptr returns to the system clock.
using TTodayFunction = QDate (*)();
QDate Today();
void SetTodayFunction(TTodayFunction function);

} // namespace KeloDateTime
