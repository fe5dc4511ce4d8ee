#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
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

// The practice's short date and time formats, the one place that defines
// them: every date the program shows as a short date (appointment periods,
// tree texts, bookmarks, report fields, date parameters passed as text) is
// "dd.MM.yyyy", every short time "HH:mm". Four-digit years, whatever the
// desktop's locale would abbreviate: "12.03.26" is ambiguous on a letter and
// in a patient's history.
QString shortDateFormat();
QString shortTimeFormat();
// An invalid date or time gives the empty text.
QString formatShortDate(const QDate &date);
QString formatShortTime(const QTime &time);
// Date and time joined by one blank ("12.03.2026 09:00").
QString formatShortDateTime(const QDateTime &dateTime);

// How a two-digit year typed or read is completed.
enum class TYearRule {
    // The year in the hundred years that end nineteen years from today:
    // appointments and invoices lie mostly in the past, some shortly ahead
    // ("55" is 1955, "24" is 2024, "40" is 2040 in 2026).
    Window,
    // The latest such date that is not after today: a birth date is never
    // in the future ("26" on 01.01.2026 for 05.03.26 is 1926).
    NotInFuture,
};

// Reads "d.M.yy" or "dd.MM.yyyy" (one or two digits for day and month, two
// or four for the year); an invalid QDate for anything else, for a day that
// does not exist, and under NotInFuture for a four-digit date after today.
// `Today` is passed by tests; the default is the current date.
QDate parseShortDate(const QString &text, TYearRule rule = TYearRule::Window, const QDate &today = QDate());
// The full year of a one- or two-digit year for a given day and month.
int fullYear(int twoDigitYear, int month, int day, TYearRule rule, const QDate &today = QDate());

// Today's date wherever the program enters or compares with "today" (F5 in a
// date field, two-digit years). Tests set a fixed day so that they do not
// depend on when they run; nullptr returns to the system clock.
using TTodayFunction = QDate (*)();
QDate Today();
void SetTodayFunction(TTodayFunction function);

// Without TZ the C library reads /etc/localtime again (a stat at least) on
// every conversion of a local time, which a tree of thousands of dates pays
// for each row (a third of filling the accounting tree). Naming the system
// zone once makes it keep what it read; a TZ the user set stays. Called at
// the start, before anything converts a time. A change of the system's zone
// while the program runs is then seen at its next start.
void SystemzoneFesthalten();

} // namespace KeloDateTime
