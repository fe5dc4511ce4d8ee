/*
 * Imports each calendar file of the corpus into the fixture's data module through
 * TKalenderAustausch::Importieren, limited to a range of days, and compares the stored
 * Einzeltermine rows, rendered as text by Rows, with the rows the case lists. Each accepted case
 * then imports the same file again through the same exchange object and requires that nothing new
 * is stored and every appointment is reported as already present. Each refused case requires an
 * EKalenderFehler whose message names the file and gives the case's reason, with the table left
 * empty. CorpusCases and RefusedCases feed both parameterized suites and a last check that walks
 * the corpus directory, so a file put there without a case fails that check.
 */
#include "appointments/ICalendar.h"
#include "tests/core/DatenModulFixture.h"
#include "tests/support/CaseNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Calendar files as other programs write them, each imported into an empty
// practice and compared with the appointments that must come out. The files
// lie in tests/appointments/ics/: the examples of RFC 5545, files in the
// manner of Google Calendar, Outlook/Exchange, Apple Calendar and
// Thunderbird, series with exceptions across the switches of Europe/Berlin,
// all-day events, other zones and UTC times.

namespace {

// Lists of rows compared as standard strings, so that a failure prints them readably.
std::vector<std::string> Readable(const QStringList &List)
{
    // A fresh vector on each call, filled in the order of List. EXPECT_EQ on two results therefore
    // compares row by row, and the same rows in another order count as a difference.
    std::vector<std::string> Result;
    // toStdString gives UTF-8, so umlauts in the notes and the en dash that Rows puts between
    // begin and end come out as written in the failure text.
    for (const QString &Text : List)
        Result.push_back(Text.toStdString());
    // Returned by value; the caller compares it at once and keeps no reference into List.
    return Result;
}

// Turns a case's File into a full path. File is relative to the corpus root with forward slashes,
// such as "rfc5545/rrule-daily-count-10.ics", and is read as UTF-8.
QString CorpusPath(const char *File)
{
    // filePath joins the KELO_ICS_DIR root and the relative name. The corpus check gets paths back
    // in the same relative form through relativeFilePath, so a case's File and a file on disk
    // compare as plain strings.
    return QDir(QStringLiteral(KELO_ICS_DIR)).filePath(QString::fromUtf8(File));
}

// Adds to DatenModulFixture the two readings the tests make after an import: the stored
// appointments as text and the row count of a table. Both read through module, which each test
// also hands to TKalenderAustausch, so they see what the import wrote.
class ICalendarCorpusFixture : public DatenModulFixture
{
protected:
    // Runs before every instance of both suites. The refused cases check afterwards that
    // Einzeltermine holds 0 rows, and the accepted cases compare the whole table, so both depend
    // on the table holding no appointment when the test body starts.
    void SetUp() override
    {
        // Overriding SetUp replaces the base one, so it is called explicitly and first; openModule
        // runs only on the state the base SetUp has prepared.
        DatenModulFixture::SetUp();
        // After this the tests dereference module and call scalarData and read messages, all of
        // which belong to the fixture.
        openModule();
    }

    // Every stored appointment as "dd.MM.yyyy hh:mm – dd.MM.yyyy hh:mm Note",
    // by begin, then end and note, so that appointments at the same time
    // compare in a fixed order.
    QStringList Rows()
    {
        // One entry per Einzeltermine row. An empty table gives an empty list, which is what the
        // to-do, journal and free/busy cases expect.
        QStringList List;
        // Reads through the same module the import writes to, so rows stored by Importieren are
        // seen here.
        TADOQuery Q(&module->ADOCKeloDaten());
        // The order goes by begin date and time, then end date and time, and last the note. Two
        // appointments with the same times therefore still come in one fixed order: on 28.03.2026
        // 02:30 "Bereitschaft ohne die Umstellungsnacht" comes before "Nachtbereitschaft", because
        // B sorts before N.
        Q.SetSQL(QStringLiteral("SELECT Einzeltermine.* FROM Einzeltermine ORDER BY Einzeltermine.BeginnDatum, "
                                "Einzeltermine.BeginnUhrzeit, Einzeltermine.EndDatum, Einzeltermine.EndUhrzeit, "
                                "Einzeltermine.Notiz"));
        // Runs the select; the loop below walks its result once.
        Q.Open();
        // First puts the cursor on the first row, and Eof is tested before each read, so an empty
        // result ends the loop without reading a field.
        for (Q.First(); !Q.Eof(); Q.Next()) {
            // Builds one half of a row from two columns. The date is taken from the date column
            // and the time from the time column, each through AsDateTime, so any time part of the
            // date column and any date part of the time column are dropped.
            const auto Text = [&Q](const char *Date, const char *Time) {
                // For a BeginnDatum of 2.9.1997 and a BeginnUhrzeit of 15:00 this gives
                // "02.09.1997 15:00". HH gives the hour from 00 to 23, so an afternoon time never
                // reads as 03, and an all-day end reads 23:59.
                return Q.FieldByName(QString::fromLatin1(Date))->AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy"))
                       + QLatin1Char(' ')
                       + Q.FieldByName(QString::fromLatin1(Time))->AsDateTime().time().toString(QStringLiteral("HH:mm"));
            };
            // Joins begin and end with a space, an en dash and a space, then a space and the note.
            // The Sydney case gives "29.03.2026 23:00 – 30.03.2026 00:00 Supervision Sydney",
            // where the end lies on the next day. A row with an empty note ends in that space, and
            // a case must list it the same way.
            List << Text("BeginnDatum", "BeginnUhrzeit") + QStringLiteral(" – ") + Text("EndDatum", "EndUhrzeit")
                        + QLatin1Char(' ') + Q.FieldByName(QStringLiteral("Notiz"))->AsString();
        }
        // The rows in the order of the ORDER BY above, the order each case's Rows must follow.
        return List;
    }

    // Counts the rows of Table with Count(*). The name is appended to the SQL text as given; every
    // call here passes "Einzeltermine".
    int Count(const char *Table)
    {
        // scalarData gives the single value of the query; toInt turns it into the count the tests
        // compare with 0 or with the number of expected rows.
        return scalarData(QStringLiteral("SELECT Count(*) FROM ") + QString::fromLatin1(Table)).toInt();
    }
};

// --- what must come out ------------------------------------------------------------------------

struct TCorpusCase
{
    // Printed by PrintTo as the whole description of the case, so it must tell cases apart.
    // Rfc5545DailyUntilAcrossTheOctoberSwitch and Rfc5545DailyUntilEndsOnTheTwentyThird share one
    // File and differ only in name and days.
    const char *Name;
    // Several cases may share a file with other days; the corpus check counts such a file once.
    const char *File;  // below tests/appointments/ics/
    // Both ends count. Rfc5545DailyUntilAcrossTheOctoberSwitch passes 24.10 to 28.10.1997 and
    // expects rows on exactly those five days, the first and the last included, although the
    // series in that file runs on before and after.
    QDate From;        // the days shown in the calendar when the file is imported
    // A range of one day is allowed: the every-20-minutes cases pass 2.9.1997 as both From and To
    // and still get every occurrence of that day, up to 22:40.
    QDate To;
    // Listed in the order Rows sorts them, since Readable compares position by position. An empty
    // list means the file gives no appointment for those days, and the test then also expects 0
    // created, 0 present and 0 stored.
    QStringList Rows;  // as ICalendarCorpusFixture::Rows gives them
};

// gtest finds this overload by argument-dependent lookup in this namespace and prints a case by
// its Name alone, rather than as the bytes of a struct that holds a QStringList.
void PrintTo(const TCorpusCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Builds the list anew on each call: once for the instantiation and once more by the corpus check,
// which reads only File.
std::vector<TCorpusCase> CorpusCases()
{
    // The rows show converted local times. The every-other-day case reads 15:00 on 27.03.1998,
    // 16:00 from 29.03 to 04.04 and 15:00 again on 06.04, the days between the two switches its
    // name gives. All-day events run from 00:00 to 23:59 of their last day, so a two-day event
    // reads "16.03.2026 00:00 – 17.03.2026 23:59". The 2007 jazz festival lies in the same file as
    // the 1997 examples but appears only in the case whose days cover 2007.
    return {
        {"Rfc5545DailyCount10", "rfc5545/rrule-daily-count-10.ics", QDate(1997, 9, 1), QDate(1997, 9, 30),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Daily for 10 occurrences"),
          QStringLiteral("03.09.1997 15:00 – 03.09.1997 15:00 Daily for 10 occurrences"),
          QStringLiteral("04.09.1997 15:00 – 04.09.1997 15:00 Daily for 10 occurrences"),
          QStringLiteral("05.09.1997 15:00 – 05.09.1997 15:00 Daily for 10 occurrences"),
          QStringLiteral("06.09.1997 15:00 – 06.09.1997 15:00 Daily for 10 occurrences"),
          QStringLiteral("07.09.1997 15:00 – 07.09.1997 15:00 Daily for 10 occurrences"),
          QStringLiteral("08.09.1997 15:00 – 08.09.1997 15:00 Daily for 10 occurrences"),
          QStringLiteral("09.09.1997 15:00 – 09.09.1997 15:00 Daily for 10 occurrences"),
          QStringLiteral("10.09.1997 15:00 – 10.09.1997 15:00 Daily for 10 occurrences"),
          QStringLiteral("11.09.1997 15:00 – 11.09.1997 15:00 Daily for 10 occurrences")}},
        {"Rfc5545DailyUntilAcrossTheOctoberSwitch", "rfc5545/rrule-daily-until.ics", QDate(1997, 10, 24), QDate(1997, 10, 28),
         {QStringLiteral("24.10.1997 15:00 – 24.10.1997 15:00 Daily until December 24, 1997"),
          QStringLiteral("25.10.1997 15:00 – 25.10.1997 15:00 Daily until December 24, 1997"),
          QStringLiteral("26.10.1997 15:00 – 26.10.1997 15:00 Daily until December 24, 1997"),
          QStringLiteral("27.10.1997 15:00 – 27.10.1997 15:00 Daily until December 24, 1997"),
          QStringLiteral("28.10.1997 15:00 – 28.10.1997 15:00 Daily until December 24, 1997")}},
        {"Rfc5545DailyUntilEndsOnTheTwentyThird", "rfc5545/rrule-daily-until.ics", QDate(1997, 12, 20), QDate(1997, 12, 31),
         {QStringLiteral("20.12.1997 15:00 – 20.12.1997 15:00 Daily until December 24, 1997"),
          QStringLiteral("21.12.1997 15:00 – 21.12.1997 15:00 Daily until December 24, 1997"),
          QStringLiteral("22.12.1997 15:00 – 22.12.1997 15:00 Daily until December 24, 1997"),
          QStringLiteral("23.12.1997 15:00 – 23.12.1997 15:00 Daily until December 24, 1997")}},
        {"Rfc5545EveryOtherDayBetweenTheEuropeanAndTheAmericanSwitch", "rfc5545/rrule-daily-interval-2.ics", QDate(1998, 3, 27), QDate(1998, 4, 6),
         {QStringLiteral("27.03.1998 15:00 – 27.03.1998 15:00 Every other day - forever"),
          QStringLiteral("29.03.1998 16:00 – 29.03.1998 16:00 Every other day - forever"),
          QStringLiteral("31.03.1998 16:00 – 31.03.1998 16:00 Every other day - forever"),
          QStringLiteral("02.04.1998 16:00 – 02.04.1998 16:00 Every other day - forever"),
          QStringLiteral("04.04.1998 16:00 – 04.04.1998 16:00 Every other day - forever"),
          QStringLiteral("06.04.1998 15:00 – 06.04.1998 15:00 Every other day - forever")}},
        {"Rfc5545DailyInterval10Count5", "rfc5545/rrule-daily-interval-10-count-5.ics", QDate(1997, 9, 1), QDate(1997, 12, 31),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Every 10 days, 5 occurrences"),
          QStringLiteral("12.09.1997 15:00 – 12.09.1997 15:00 Every 10 days, 5 occurrences"),
          QStringLiteral("22.09.1997 15:00 – 22.09.1997 15:00 Every 10 days, 5 occurrences"),
          QStringLiteral("02.10.1997 15:00 – 02.10.1997 15:00 Every 10 days, 5 occurrences"),
          QStringLiteral("12.10.1997 15:00 – 12.10.1997 15:00 Every 10 days, 5 occurrences")}},
        {"Rfc5545EveryDayInJanuaryYearlyOverTheTurnOfTheYear", "rfc5545/rrule-january-yearly-every-weekday.ics", QDate(1998, 1, 30), QDate(1999, 1, 2),
         {QStringLiteral("30.01.1998 15:00 – 30.01.1998 15:00 Every day in January, for 3 years"),
          QStringLiteral("31.01.1998 15:00 – 31.01.1998 15:00 Every day in January, for 3 years"),
          QStringLiteral("01.01.1999 15:00 – 01.01.1999 15:00 Every day in January, for 3 years"),
          QStringLiteral("02.01.1999 15:00 – 02.01.1999 15:00 Every day in January, for 3 years")}},
        {"Rfc5545EveryDayInJanuaryYearlyUntilIsTheLast", "rfc5545/rrule-january-yearly-every-weekday.ics", QDate(2000, 1, 29), QDate(2000, 2, 5),
         {QStringLiteral("29.01.2000 15:00 – 29.01.2000 15:00 Every day in January, for 3 years"),
          QStringLiteral("30.01.2000 15:00 – 30.01.2000 15:00 Every day in January, for 3 years"),
          QStringLiteral("31.01.2000 15:00 – 31.01.2000 15:00 Every day in January, for 3 years")}},
        {"Rfc5545EveryDayInJanuaryDailyOverTheTurnOfTheYear", "rfc5545/rrule-january-daily-bymonth.ics", QDate(1998, 1, 30), QDate(1999, 1, 2),
         {QStringLiteral("30.01.1998 15:00 – 30.01.1998 15:00 Every day in January, for 3 years"),
          QStringLiteral("31.01.1998 15:00 – 31.01.1998 15:00 Every day in January, for 3 years"),
          QStringLiteral("01.01.1999 15:00 – 01.01.1999 15:00 Every day in January, for 3 years"),
          QStringLiteral("02.01.1999 15:00 – 02.01.1999 15:00 Every day in January, for 3 years")}},
        {"Rfc5545WeeklyCount10", "rfc5545/rrule-weekly-count-10.ics", QDate(1997, 9, 1), QDate(1997, 12, 31),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Weekly for 10 occurrences"),
          QStringLiteral("09.09.1997 15:00 – 09.09.1997 15:00 Weekly for 10 occurrences"),
          QStringLiteral("16.09.1997 15:00 – 16.09.1997 15:00 Weekly for 10 occurrences"),
          QStringLiteral("23.09.1997 15:00 – 23.09.1997 15:00 Weekly for 10 occurrences"),
          QStringLiteral("30.09.1997 15:00 – 30.09.1997 15:00 Weekly for 10 occurrences"),
          QStringLiteral("07.10.1997 15:00 – 07.10.1997 15:00 Weekly for 10 occurrences"),
          QStringLiteral("14.10.1997 15:00 – 14.10.1997 15:00 Weekly for 10 occurrences"),
          QStringLiteral("21.10.1997 15:00 – 21.10.1997 15:00 Weekly for 10 occurrences"),
          QStringLiteral("28.10.1997 15:00 – 28.10.1997 15:00 Weekly for 10 occurrences"),
          QStringLiteral("04.11.1997 15:00 – 04.11.1997 15:00 Weekly for 10 occurrences")}},
        {"Rfc5545WeeklyUntil", "rfc5545/rrule-weekly-until.ics", QDate(1997, 12, 1), QDate(1997, 12, 31),
         {QStringLiteral("02.12.1997 15:00 – 02.12.1997 15:00 Weekly until December 24, 1997"),
          QStringLiteral("09.12.1997 15:00 – 09.12.1997 15:00 Weekly until December 24, 1997"),
          QStringLiteral("16.12.1997 15:00 – 16.12.1997 15:00 Weekly until December 24, 1997"),
          QStringLiteral("23.12.1997 15:00 – 23.12.1997 15:00 Weekly until December 24, 1997")}},
        {"Rfc5545WeeklyInterval2", "rfc5545/rrule-weekly-interval-2.ics", QDate(1998, 1, 1), QDate(1998, 2, 28),
         {QStringLiteral("06.01.1998 15:00 – 06.01.1998 15:00 Every other week - forever"),
          QStringLiteral("20.01.1998 15:00 – 20.01.1998 15:00 Every other week - forever"),
          QStringLiteral("03.02.1998 15:00 – 03.02.1998 15:00 Every other week - forever"),
          QStringLiteral("17.02.1998 15:00 – 17.02.1998 15:00 Every other week - forever")}},
        {"Rfc5545WeeklyTuThUntil", "rfc5545/rrule-weekly-tu-th-until.ics", QDate(1997, 9, 1), QDate(1997, 10, 31),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("04.09.1997 15:00 – 04.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("09.09.1997 15:00 – 09.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("11.09.1997 15:00 – 11.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("16.09.1997 15:00 – 16.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("18.09.1997 15:00 – 18.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("23.09.1997 15:00 – 23.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("25.09.1997 15:00 – 25.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("30.09.1997 15:00 – 30.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("02.10.1997 15:00 – 02.10.1997 15:00 Weekly on Tuesday and Thursday for five weeks")}},
        {"Rfc5545WeeklyTuThCount10", "rfc5545/rrule-weekly-tu-th-count-10.ics", QDate(1997, 9, 1), QDate(1997, 10, 31),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("04.09.1997 15:00 – 04.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("09.09.1997 15:00 – 09.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("11.09.1997 15:00 – 11.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("16.09.1997 15:00 – 16.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("18.09.1997 15:00 – 18.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("23.09.1997 15:00 – 23.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("25.09.1997 15:00 – 25.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("30.09.1997 15:00 – 30.09.1997 15:00 Weekly on Tuesday and Thursday for five weeks"),
          QStringLiteral("02.10.1997 15:00 – 02.10.1997 15:00 Weekly on Tuesday and Thursday for five weeks")}},
        {"Rfc5545WeeklyInterval2MoWeFr", "rfc5545/rrule-weekly-interval-2-mo-we-fr.ics", QDate(1997, 9, 1), QDate(1997, 12, 31),
         {QStringLiteral("01.09.1997 15:00 – 01.09.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("03.09.1997 15:00 – 03.09.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("05.09.1997 15:00 – 05.09.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("15.09.1997 15:00 – 15.09.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("17.09.1997 15:00 – 17.09.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("19.09.1997 15:00 – 19.09.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("29.09.1997 15:00 – 29.09.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("01.10.1997 15:00 – 01.10.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("03.10.1997 15:00 – 03.10.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("13.10.1997 15:00 – 13.10.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("15.10.1997 15:00 – 15.10.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("17.10.1997 15:00 – 17.10.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("27.10.1997 15:00 – 27.10.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("29.10.1997 15:00 – 29.10.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("31.10.1997 15:00 – 31.10.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("10.11.1997 15:00 – 10.11.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("12.11.1997 15:00 – 12.11.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("14.11.1997 15:00 – 14.11.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("24.11.1997 15:00 – 24.11.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("26.11.1997 15:00 – 26.11.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("28.11.1997 15:00 – 28.11.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("08.12.1997 15:00 – 08.12.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("10.12.1997 15:00 – 10.12.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("12.12.1997 15:00 – 12.12.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997"),
          QStringLiteral("22.12.1997 15:00 – 22.12.1997 15:00 Every other week on Monday, Wednesday, and Friday until December 24, 1997")}},
        {"Rfc5545WeeklyInterval2TuThCount8", "rfc5545/rrule-weekly-interval-2-tu-th-count-8.ics", QDate(1997, 9, 1), QDate(1997, 12, 31),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Every other week on Tuesday and Thursday, for 8 occurrences"),
          QStringLiteral("04.09.1997 15:00 – 04.09.1997 15:00 Every other week on Tuesday and Thursday, for 8 occurrences"),
          QStringLiteral("16.09.1997 15:00 – 16.09.1997 15:00 Every other week on Tuesday and Thursday, for 8 occurrences"),
          QStringLiteral("18.09.1997 15:00 – 18.09.1997 15:00 Every other week on Tuesday and Thursday, for 8 occurrences"),
          QStringLiteral("30.09.1997 15:00 – 30.09.1997 15:00 Every other week on Tuesday and Thursday, for 8 occurrences"),
          QStringLiteral("02.10.1997 15:00 – 02.10.1997 15:00 Every other week on Tuesday and Thursday, for 8 occurrences"),
          QStringLiteral("14.10.1997 15:00 – 14.10.1997 15:00 Every other week on Tuesday and Thursday, for 8 occurrences"),
          QStringLiteral("16.10.1997 15:00 – 16.10.1997 15:00 Every other week on Tuesday and Thursday, for 8 occurrences")}},
        {"Rfc5545MonthlyFirstFridayCount10", "rfc5545/rrule-monthly-first-friday-count-10.ics", QDate(1997, 9, 1), QDate(1998, 12, 31),
         {QStringLiteral("05.09.1997 15:00 – 05.09.1997 15:00 Monthly on the first Friday for 10 occurrences"),
          QStringLiteral("03.10.1997 15:00 – 03.10.1997 15:00 Monthly on the first Friday for 10 occurrences"),
          QStringLiteral("07.11.1997 15:00 – 07.11.1997 15:00 Monthly on the first Friday for 10 occurrences"),
          QStringLiteral("05.12.1997 15:00 – 05.12.1997 15:00 Monthly on the first Friday for 10 occurrences"),
          QStringLiteral("02.01.1998 15:00 – 02.01.1998 15:00 Monthly on the first Friday for 10 occurrences"),
          QStringLiteral("06.02.1998 15:00 – 06.02.1998 15:00 Monthly on the first Friday for 10 occurrences"),
          QStringLiteral("06.03.1998 15:00 – 06.03.1998 15:00 Monthly on the first Friday for 10 occurrences"),
          QStringLiteral("03.04.1998 16:00 – 03.04.1998 16:00 Monthly on the first Friday for 10 occurrences"),
          QStringLiteral("01.05.1998 15:00 – 01.05.1998 15:00 Monthly on the first Friday for 10 occurrences"),
          QStringLiteral("05.06.1998 15:00 – 05.06.1998 15:00 Monthly on the first Friday for 10 occurrences")}},
        {"Rfc5545MonthlyFirstFridayUntil", "rfc5545/rrule-monthly-first-friday-until.ics", QDate(1997, 9, 1), QDate(1998, 12, 31),
         {QStringLiteral("05.09.1997 15:00 – 05.09.1997 15:00 Monthly on the first Friday until December 24, 1997"),
          QStringLiteral("03.10.1997 15:00 – 03.10.1997 15:00 Monthly on the first Friday until December 24, 1997"),
          QStringLiteral("07.11.1997 15:00 – 07.11.1997 15:00 Monthly on the first Friday until December 24, 1997"),
          QStringLiteral("05.12.1997 15:00 – 05.12.1997 15:00 Monthly on the first Friday until December 24, 1997")}},
        {"Rfc5545MonthlyInterval2FirstLastSunday", "rfc5545/rrule-monthly-interval-2-first-last-sunday.ics", QDate(1997, 9, 1), QDate(1998, 12, 31),
         {QStringLiteral("07.09.1997 15:00 – 07.09.1997 15:00 Every other month on the first and last Sunday of the month for 10 occurrences"),
          QStringLiteral("28.09.1997 15:00 – 28.09.1997 15:00 Every other month on the first and last Sunday of the month for 10 occurrences"),
          QStringLiteral("02.11.1997 15:00 – 02.11.1997 15:00 Every other month on the first and last Sunday of the month for 10 occurrences"),
          QStringLiteral("30.11.1997 15:00 – 30.11.1997 15:00 Every other month on the first and last Sunday of the month for 10 occurrences"),
          QStringLiteral("04.01.1998 15:00 – 04.01.1998 15:00 Every other month on the first and last Sunday of the month for 10 occurrences"),
          QStringLiteral("25.01.1998 15:00 – 25.01.1998 15:00 Every other month on the first and last Sunday of the month for 10 occurrences"),
          QStringLiteral("01.03.1998 15:00 – 01.03.1998 15:00 Every other month on the first and last Sunday of the month for 10 occurrences"),
          QStringLiteral("29.03.1998 16:00 – 29.03.1998 16:00 Every other month on the first and last Sunday of the month for 10 occurrences"),
          QStringLiteral("03.05.1998 15:00 – 03.05.1998 15:00 Every other month on the first and last Sunday of the month for 10 occurrences"),
          QStringLiteral("31.05.1998 15:00 – 31.05.1998 15:00 Every other month on the first and last Sunday of the month for 10 occurrences")}},
        {"Rfc5545MonthlySecondToLastMonday", "rfc5545/rrule-monthly-second-to-last-monday.ics", QDate(1997, 9, 1), QDate(1998, 12, 31),
         {QStringLiteral("22.09.1997 15:00 – 22.09.1997 15:00 Monthly on the second-to-last Monday of the month for 6 months"),
          QStringLiteral("20.10.1997 15:00 – 20.10.1997 15:00 Monthly on the second-to-last Monday of the month for 6 months"),
          QStringLiteral("17.11.1997 15:00 – 17.11.1997 15:00 Monthly on the second-to-last Monday of the month for 6 months"),
          QStringLiteral("22.12.1997 15:00 – 22.12.1997 15:00 Monthly on the second-to-last Monday of the month for 6 months"),
          QStringLiteral("19.01.1998 15:00 – 19.01.1998 15:00 Monthly on the second-to-last Monday of the month for 6 months"),
          QStringLiteral("16.02.1998 15:00 – 16.02.1998 15:00 Monthly on the second-to-last Monday of the month for 6 months")}},
        {"Rfc5545MonthlyThirdToLastDay", "rfc5545/rrule-monthly-third-to-last-day.ics", QDate(1997, 9, 1), QDate(1998, 2, 28),
         {QStringLiteral("28.09.1997 15:00 – 28.09.1997 15:00 Monthly on the third-to-the-last day of the month, forever"),
          QStringLiteral("29.10.1997 15:00 – 29.10.1997 15:00 Monthly on the third-to-the-last day of the month, forever"),
          QStringLiteral("28.11.1997 15:00 – 28.11.1997 15:00 Monthly on the third-to-the-last day of the month, forever"),
          QStringLiteral("29.12.1997 15:00 – 29.12.1997 15:00 Monthly on the third-to-the-last day of the month, forever"),
          QStringLiteral("29.01.1998 15:00 – 29.01.1998 15:00 Monthly on the third-to-the-last day of the month, forever"),
          QStringLiteral("26.02.1998 15:00 – 26.02.1998 15:00 Monthly on the third-to-the-last day of the month, forever")}},
        {"Rfc5545Monthly2ndAnd15thCount10", "rfc5545/rrule-monthly-2nd-and-15th-count-10.ics", QDate(1997, 9, 1), QDate(1998, 12, 31),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Monthly on the 2nd and 15th of the month for 10 occurrences"),
          QStringLiteral("15.09.1997 15:00 – 15.09.1997 15:00 Monthly on the 2nd and 15th of the month for 10 occurrences"),
          QStringLiteral("02.10.1997 15:00 – 02.10.1997 15:00 Monthly on the 2nd and 15th of the month for 10 occurrences"),
          QStringLiteral("15.10.1997 15:00 – 15.10.1997 15:00 Monthly on the 2nd and 15th of the month for 10 occurrences"),
          QStringLiteral("02.11.1997 15:00 – 02.11.1997 15:00 Monthly on the 2nd and 15th of the month for 10 occurrences"),
          QStringLiteral("15.11.1997 15:00 – 15.11.1997 15:00 Monthly on the 2nd and 15th of the month for 10 occurrences"),
          QStringLiteral("02.12.1997 15:00 – 02.12.1997 15:00 Monthly on the 2nd and 15th of the month for 10 occurrences"),
          QStringLiteral("15.12.1997 15:00 – 15.12.1997 15:00 Monthly on the 2nd and 15th of the month for 10 occurrences"),
          QStringLiteral("02.01.1998 15:00 – 02.01.1998 15:00 Monthly on the 2nd and 15th of the month for 10 occurrences"),
          QStringLiteral("15.01.1998 15:00 – 15.01.1998 15:00 Monthly on the 2nd and 15th of the month for 10 occurrences")}},
        {"Rfc5545MonthlyFirstAndLastDayCount10", "rfc5545/rrule-monthly-first-and-last-day-count-10.ics", QDate(1997, 9, 1), QDate(1998, 12, 31),
         {QStringLiteral("30.09.1997 15:00 – 30.09.1997 15:00 Monthly on the first and last day of the month for 10 occurrences"),
          QStringLiteral("01.10.1997 15:00 – 01.10.1997 15:00 Monthly on the first and last day of the month for 10 occurrences"),
          QStringLiteral("31.10.1997 15:00 – 31.10.1997 15:00 Monthly on the first and last day of the month for 10 occurrences"),
          QStringLiteral("01.11.1997 15:00 – 01.11.1997 15:00 Monthly on the first and last day of the month for 10 occurrences"),
          QStringLiteral("30.11.1997 15:00 – 30.11.1997 15:00 Monthly on the first and last day of the month for 10 occurrences"),
          QStringLiteral("01.12.1997 15:00 – 01.12.1997 15:00 Monthly on the first and last day of the month for 10 occurrences"),
          QStringLiteral("31.12.1997 15:00 – 31.12.1997 15:00 Monthly on the first and last day of the month for 10 occurrences"),
          QStringLiteral("01.01.1998 15:00 – 01.01.1998 15:00 Monthly on the first and last day of the month for 10 occurrences"),
          QStringLiteral("31.01.1998 15:00 – 31.01.1998 15:00 Monthly on the first and last day of the month for 10 occurrences"),
          QStringLiteral("01.02.1998 15:00 – 01.02.1998 15:00 Monthly on the first and last day of the month for 10 occurrences")}},
        {"Rfc5545MonthlyInterval18Days10To15", "rfc5545/rrule-monthly-interval-18-days-10-to-15.ics", QDate(1997, 9, 1), QDate(2000, 12, 31),
         {QStringLiteral("10.09.1997 15:00 – 10.09.1997 15:00 Every 18 months on the 10th thru 15th of the month for 10 occurrences"),
          QStringLiteral("11.09.1997 15:00 – 11.09.1997 15:00 Every 18 months on the 10th thru 15th of the month for 10 occurrences"),
          QStringLiteral("12.09.1997 15:00 – 12.09.1997 15:00 Every 18 months on the 10th thru 15th of the month for 10 occurrences"),
          QStringLiteral("13.09.1997 15:00 – 13.09.1997 15:00 Every 18 months on the 10th thru 15th of the month for 10 occurrences"),
          QStringLiteral("14.09.1997 15:00 – 14.09.1997 15:00 Every 18 months on the 10th thru 15th of the month for 10 occurrences"),
          QStringLiteral("15.09.1997 15:00 – 15.09.1997 15:00 Every 18 months on the 10th thru 15th of the month for 10 occurrences"),
          QStringLiteral("10.03.1999 15:00 – 10.03.1999 15:00 Every 18 months on the 10th thru 15th of the month for 10 occurrences"),
          QStringLiteral("11.03.1999 15:00 – 11.03.1999 15:00 Every 18 months on the 10th thru 15th of the month for 10 occurrences"),
          QStringLiteral("12.03.1999 15:00 – 12.03.1999 15:00 Every 18 months on the 10th thru 15th of the month for 10 occurrences"),
          QStringLiteral("13.03.1999 15:00 – 13.03.1999 15:00 Every 18 months on the 10th thru 15th of the month for 10 occurrences")}},
        {"Rfc5545MonthlyInterval2Tuesdays", "rfc5545/rrule-monthly-interval-2-tuesdays.ics", QDate(1998, 2, 1), QDate(1998, 4, 30),
         {QStringLiteral("03.03.1998 15:00 – 03.03.1998 15:00 Every Tuesday, every other month"),
          QStringLiteral("10.03.1998 15:00 – 10.03.1998 15:00 Every Tuesday, every other month"),
          QStringLiteral("17.03.1998 15:00 – 17.03.1998 15:00 Every Tuesday, every other month"),
          QStringLiteral("24.03.1998 15:00 – 24.03.1998 15:00 Every Tuesday, every other month"),
          QStringLiteral("31.03.1998 16:00 – 31.03.1998 16:00 Every Tuesday, every other month")}},
        {"Rfc5545YearlyJuneJulyCount10", "rfc5545/rrule-yearly-june-july-count-10.ics", QDate(1997, 1, 1), QDate(2003, 12, 31),
         {QStringLiteral("10.06.1997 15:00 – 10.06.1997 15:00 Yearly in June and July for 10 occurrences"),
          QStringLiteral("10.07.1997 15:00 – 10.07.1997 15:00 Yearly in June and July for 10 occurrences"),
          QStringLiteral("10.06.1998 15:00 – 10.06.1998 15:00 Yearly in June and July for 10 occurrences"),
          QStringLiteral("10.07.1998 15:00 – 10.07.1998 15:00 Yearly in June and July for 10 occurrences"),
          QStringLiteral("10.06.1999 15:00 – 10.06.1999 15:00 Yearly in June and July for 10 occurrences"),
          QStringLiteral("10.07.1999 15:00 – 10.07.1999 15:00 Yearly in June and July for 10 occurrences"),
          QStringLiteral("10.06.2000 15:00 – 10.06.2000 15:00 Yearly in June and July for 10 occurrences"),
          QStringLiteral("10.07.2000 15:00 – 10.07.2000 15:00 Yearly in June and July for 10 occurrences"),
          QStringLiteral("10.06.2001 15:00 – 10.06.2001 15:00 Yearly in June and July for 10 occurrences"),
          QStringLiteral("10.07.2001 15:00 – 10.07.2001 15:00 Yearly in June and July for 10 occurrences")}},
        {"Rfc5545YearlyInterval2FirstQuarter", "rfc5545/rrule-yearly-interval-2-first-quarter.ics", QDate(1997, 1, 1), QDate(2005, 12, 31),
         {QStringLiteral("10.03.1997 15:00 – 10.03.1997 15:00 Every other year on January, February, and March for 10 occurrences"),
          QStringLiteral("10.01.1999 15:00 – 10.01.1999 15:00 Every other year on January, February, and March for 10 occurrences"),
          QStringLiteral("10.02.1999 15:00 – 10.02.1999 15:00 Every other year on January, February, and March for 10 occurrences"),
          QStringLiteral("10.03.1999 15:00 – 10.03.1999 15:00 Every other year on January, February, and March for 10 occurrences"),
          QStringLiteral("10.01.2001 15:00 – 10.01.2001 15:00 Every other year on January, February, and March for 10 occurrences"),
          QStringLiteral("10.02.2001 15:00 – 10.02.2001 15:00 Every other year on January, February, and March for 10 occurrences"),
          QStringLiteral("10.03.2001 15:00 – 10.03.2001 15:00 Every other year on January, February, and March for 10 occurrences"),
          QStringLiteral("10.01.2003 15:00 – 10.01.2003 15:00 Every other year on January, February, and March for 10 occurrences"),
          QStringLiteral("10.02.2003 15:00 – 10.02.2003 15:00 Every other year on January, February, and March for 10 occurrences"),
          QStringLiteral("10.03.2003 15:00 – 10.03.2003 15:00 Every other year on January, February, and March for 10 occurrences")}},
        {"Rfc5545YearlyInterval3Yeardays", "rfc5545/rrule-yearly-interval-3-yeardays.ics", QDate(1997, 1, 1), QDate(2009, 12, 31),
         {QStringLiteral("01.01.1997 15:00 – 01.01.1997 15:00 Every third year on the 1st, 100th, and 200th day for 10 occurrences"),
          QStringLiteral("10.04.1997 15:00 – 10.04.1997 15:00 Every third year on the 1st, 100th, and 200th day for 10 occurrences"),
          QStringLiteral("19.07.1997 15:00 – 19.07.1997 15:00 Every third year on the 1st, 100th, and 200th day for 10 occurrences"),
          QStringLiteral("01.01.2000 15:00 – 01.01.2000 15:00 Every third year on the 1st, 100th, and 200th day for 10 occurrences"),
          QStringLiteral("09.04.2000 15:00 – 09.04.2000 15:00 Every third year on the 1st, 100th, and 200th day for 10 occurrences"),
          QStringLiteral("18.07.2000 15:00 – 18.07.2000 15:00 Every third year on the 1st, 100th, and 200th day for 10 occurrences"),
          QStringLiteral("01.01.2003 15:00 – 01.01.2003 15:00 Every third year on the 1st, 100th, and 200th day for 10 occurrences"),
          QStringLiteral("10.04.2003 15:00 – 10.04.2003 15:00 Every third year on the 1st, 100th, and 200th day for 10 occurrences"),
          QStringLiteral("19.07.2003 15:00 – 19.07.2003 15:00 Every third year on the 1st, 100th, and 200th day for 10 occurrences"),
          QStringLiteral("01.01.2006 15:00 – 01.01.2006 15:00 Every third year on the 1st, 100th, and 200th day for 10 occurrences")}},
        {"Rfc5545Yearly20thMonday", "rfc5545/rrule-yearly-20th-monday.ics", QDate(1997, 1, 1), QDate(1999, 12, 31),
         {QStringLiteral("19.05.1997 15:00 – 19.05.1997 15:00 Every 20th Monday of the year, forever"),
          QStringLiteral("18.05.1998 15:00 – 18.05.1998 15:00 Every 20th Monday of the year, forever"),
          QStringLiteral("17.05.1999 15:00 – 17.05.1999 15:00 Every 20th Monday of the year, forever")}},
        {"Rfc5545YearlyWeekno20Monday", "rfc5545/rrule-yearly-weekno-20-monday.ics", QDate(1997, 1, 1), QDate(1999, 12, 31),
         {QStringLiteral("12.05.1997 15:00 – 12.05.1997 15:00 Monday of week number 20 (where the default start of the week is Monday), forever"),
          QStringLiteral("11.05.1998 15:00 – 11.05.1998 15:00 Monday of week number 20 (where the default start of the week is Monday), forever"),
          QStringLiteral("17.05.1999 15:00 – 17.05.1999 15:00 Monday of week number 20 (where the default start of the week is Monday), forever")}},
        {"Rfc5545YearlyThursdaysInMarch", "rfc5545/rrule-yearly-thursdays-in-march.ics", QDate(1997, 1, 1), QDate(1999, 12, 31),
         {QStringLiteral("13.03.1997 15:00 – 13.03.1997 15:00 Every Thursday in March, forever"),
          QStringLiteral("20.03.1997 15:00 – 20.03.1997 15:00 Every Thursday in March, forever"),
          QStringLiteral("27.03.1997 15:00 – 27.03.1997 15:00 Every Thursday in March, forever"),
          QStringLiteral("05.03.1998 15:00 – 05.03.1998 15:00 Every Thursday in March, forever"),
          QStringLiteral("12.03.1998 15:00 – 12.03.1998 15:00 Every Thursday in March, forever"),
          QStringLiteral("19.03.1998 15:00 – 19.03.1998 15:00 Every Thursday in March, forever"),
          QStringLiteral("26.03.1998 15:00 – 26.03.1998 15:00 Every Thursday in March, forever"),
          QStringLiteral("04.03.1999 15:00 – 04.03.1999 15:00 Every Thursday in March, forever"),
          QStringLiteral("11.03.1999 15:00 – 11.03.1999 15:00 Every Thursday in March, forever"),
          QStringLiteral("18.03.1999 15:00 – 18.03.1999 15:00 Every Thursday in March, forever"),
          QStringLiteral("25.03.1999 15:00 – 25.03.1999 15:00 Every Thursday in March, forever")}},
        {"Rfc5545YearlyThursdaysInSummer", "rfc5545/rrule-yearly-thursdays-in-summer.ics", QDate(1998, 1, 1), QDate(1998, 12, 31),
         {QStringLiteral("04.06.1998 15:00 – 04.06.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("11.06.1998 15:00 – 11.06.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("18.06.1998 15:00 – 18.06.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("25.06.1998 15:00 – 25.06.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("02.07.1998 15:00 – 02.07.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("09.07.1998 15:00 – 09.07.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("16.07.1998 15:00 – 16.07.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("23.07.1998 15:00 – 23.07.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("30.07.1998 15:00 – 30.07.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("06.08.1998 15:00 – 06.08.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("13.08.1998 15:00 – 13.08.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("20.08.1998 15:00 – 20.08.1998 15:00 Every Thursday, but only during June, July, and August, forever"),
          QStringLiteral("27.08.1998 15:00 – 27.08.1998 15:00 Every Thursday, but only during June, July, and August, forever")}},
        {"Rfc5545Friday13th", "rfc5545/rrule-friday-13th.ics", QDate(1997, 9, 1), QDate(2000, 12, 31),
         {QStringLiteral("13.02.1998 15:00 – 13.02.1998 15:00 Every Friday the 13th, forever"),
          QStringLiteral("13.03.1998 15:00 – 13.03.1998 15:00 Every Friday the 13th, forever"),
          QStringLiteral("13.11.1998 15:00 – 13.11.1998 15:00 Every Friday the 13th, forever"),
          QStringLiteral("13.08.1999 15:00 – 13.08.1999 15:00 Every Friday the 13th, forever"),
          QStringLiteral("13.10.2000 15:00 – 13.10.2000 15:00 Every Friday the 13th, forever")}},
        {"Rfc5545FirstSaturdayAfterFirstSunday", "rfc5545/rrule-first-saturday-after-first-sunday.ics", QDate(1997, 9, 1), QDate(1998, 6, 30),
         {QStringLiteral("13.09.1997 15:00 – 13.09.1997 15:00 The first Saturday that follows the first Sunday of the month, forever"),
          QStringLiteral("11.10.1997 15:00 – 11.10.1997 15:00 The first Saturday that follows the first Sunday of the month, forever"),
          QStringLiteral("08.11.1997 15:00 – 08.11.1997 15:00 The first Saturday that follows the first Sunday of the month, forever"),
          QStringLiteral("13.12.1997 15:00 – 13.12.1997 15:00 The first Saturday that follows the first Sunday of the month, forever"),
          QStringLiteral("10.01.1998 15:00 – 10.01.1998 15:00 The first Saturday that follows the first Sunday of the month, forever"),
          QStringLiteral("07.02.1998 15:00 – 07.02.1998 15:00 The first Saturday that follows the first Sunday of the month, forever"),
          QStringLiteral("07.03.1998 15:00 – 07.03.1998 15:00 The first Saturday that follows the first Sunday of the month, forever"),
          QStringLiteral("11.04.1998 15:00 – 11.04.1998 15:00 The first Saturday that follows the first Sunday of the month, forever"),
          QStringLiteral("09.05.1998 15:00 – 09.05.1998 15:00 The first Saturday that follows the first Sunday of the month, forever"),
          QStringLiteral("13.06.1998 15:00 – 13.06.1998 15:00 The first Saturday that follows the first Sunday of the month, forever")}},
        {"Rfc5545UsPresidentialElectionDay", "rfc5545/rrule-us-presidential-election-day.ics", QDate(1996, 1, 1), QDate(2007, 12, 31),
         {QStringLiteral("05.11.1996 15:00 – 05.11.1996 15:00 Every 4 years, the first Tuesday after a Monday in November, forever (U.S. Presidential Election day)"),
          QStringLiteral("07.11.2000 15:00 – 07.11.2000 15:00 Every 4 years, the first Tuesday after a Monday in November, forever (U.S. Presidential Election day)"),
          QStringLiteral("02.11.2004 15:00 – 02.11.2004 15:00 Every 4 years, the first Tuesday after a Monday in November, forever (U.S. Presidential Election day)")}},
        {"Rfc5545ThirdTuesdayWednesdayOrThursday", "rfc5545/rrule-third-tuesday-wednesday-or-thursday.ics", QDate(1997, 9, 1), QDate(1998, 12, 31),
         {QStringLiteral("04.09.1997 15:00 – 04.09.1997 15:00 The third instance into the month of one of Tuesday, Wednesday, or Thursday, for the next 3 months"),
          QStringLiteral("07.10.1997 15:00 – 07.10.1997 15:00 The third instance into the month of one of Tuesday, Wednesday, or Thursday, for the next 3 months"),
          QStringLiteral("06.11.1997 15:00 – 06.11.1997 15:00 The third instance into the month of one of Tuesday, Wednesday, or Thursday, for the next 3 months")}},
        {"Rfc5545SecondToLastWeekday", "rfc5545/rrule-second-to-last-weekday.ics", QDate(1997, 9, 1), QDate(1998, 3, 31),
         {QStringLiteral("29.09.1997 15:00 – 29.09.1997 15:00 The second-to-last weekday of the month"),
          QStringLiteral("30.10.1997 15:00 – 30.10.1997 15:00 The second-to-last weekday of the month"),
          QStringLiteral("27.11.1997 15:00 – 27.11.1997 15:00 The second-to-last weekday of the month"),
          QStringLiteral("30.12.1997 15:00 – 30.12.1997 15:00 The second-to-last weekday of the month"),
          QStringLiteral("29.01.1998 15:00 – 29.01.1998 15:00 The second-to-last weekday of the month"),
          QStringLiteral("26.02.1998 15:00 – 26.02.1998 15:00 The second-to-last weekday of the month"),
          QStringLiteral("30.03.1998 16:00 – 30.03.1998 16:00 The second-to-last weekday of the month")}},
        {"Rfc5545HourlyInterval3", "rfc5545/rrule-hourly-interval-3.ics", QDate(1997, 9, 1), QDate(1997, 9, 30),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Every 3 hours from 9:00 AM to 5:00 PM on a specific day"),
          QStringLiteral("02.09.1997 18:00 – 02.09.1997 18:00 Every 3 hours from 9:00 AM to 5:00 PM on a specific day"),
          QStringLiteral("02.09.1997 21:00 – 02.09.1997 21:00 Every 3 hours from 9:00 AM to 5:00 PM on a specific day")}},
        {"Rfc5545Minutely15Count6", "rfc5545/rrule-minutely-15-count-6.ics", QDate(1997, 9, 1), QDate(1997, 9, 30),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Every 15 minutes for 6 occurrences"),
          QStringLiteral("02.09.1997 15:15 – 02.09.1997 15:15 Every 15 minutes for 6 occurrences"),
          QStringLiteral("02.09.1997 15:30 – 02.09.1997 15:30 Every 15 minutes for 6 occurrences"),
          QStringLiteral("02.09.1997 15:45 – 02.09.1997 15:45 Every 15 minutes for 6 occurrences"),
          QStringLiteral("02.09.1997 16:00 – 02.09.1997 16:00 Every 15 minutes for 6 occurrences"),
          QStringLiteral("02.09.1997 16:15 – 02.09.1997 16:15 Every 15 minutes for 6 occurrences")}},
        {"Rfc5545Minutely90Count4", "rfc5545/rrule-minutely-90-count-4.ics", QDate(1997, 9, 1), QDate(1997, 9, 30),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Every hour and a half for 4 occurrences"),
          QStringLiteral("02.09.1997 16:30 – 02.09.1997 16:30 Every hour and a half for 4 occurrences"),
          QStringLiteral("02.09.1997 18:00 – 02.09.1997 18:00 Every hour and a half for 4 occurrences"),
          QStringLiteral("02.09.1997 19:30 – 02.09.1997 19:30 Every hour and a half for 4 occurrences")}},
        {"Rfc5545Every20MinutesDaily", "rfc5545/rrule-every-20-minutes-daily.ics", QDate(1997, 9, 2), QDate(1997, 9, 2),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 15:20 – 02.09.1997 15:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 15:40 – 02.09.1997 15:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 16:00 – 02.09.1997 16:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 16:20 – 02.09.1997 16:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 16:40 – 02.09.1997 16:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 17:00 – 02.09.1997 17:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 17:20 – 02.09.1997 17:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 17:40 – 02.09.1997 17:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 18:00 – 02.09.1997 18:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 18:20 – 02.09.1997 18:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 18:40 – 02.09.1997 18:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 19:00 – 02.09.1997 19:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 19:20 – 02.09.1997 19:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 19:40 – 02.09.1997 19:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 20:00 – 02.09.1997 20:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 20:20 – 02.09.1997 20:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 20:40 – 02.09.1997 20:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 21:00 – 02.09.1997 21:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 21:20 – 02.09.1997 21:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 21:40 – 02.09.1997 21:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 22:00 – 02.09.1997 22:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 22:20 – 02.09.1997 22:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 22:40 – 02.09.1997 22:40 Every 20 minutes from 9:00 AM to 4:40 PM every day")}},
        {"Rfc5545Every20MinutesMinutely", "rfc5545/rrule-every-20-minutes-minutely.ics", QDate(1997, 9, 2), QDate(1997, 9, 2),
         {QStringLiteral("02.09.1997 15:00 – 02.09.1997 15:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 15:20 – 02.09.1997 15:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 15:40 – 02.09.1997 15:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 16:00 – 02.09.1997 16:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 16:20 – 02.09.1997 16:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 16:40 – 02.09.1997 16:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 17:00 – 02.09.1997 17:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 17:20 – 02.09.1997 17:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 17:40 – 02.09.1997 17:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 18:00 – 02.09.1997 18:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 18:20 – 02.09.1997 18:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 18:40 – 02.09.1997 18:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 19:00 – 02.09.1997 19:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 19:20 – 02.09.1997 19:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 19:40 – 02.09.1997 19:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 20:00 – 02.09.1997 20:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 20:20 – 02.09.1997 20:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 20:40 – 02.09.1997 20:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 21:00 – 02.09.1997 21:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 21:20 – 02.09.1997 21:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 21:40 – 02.09.1997 21:40 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 22:00 – 02.09.1997 22:00 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 22:20 – 02.09.1997 22:20 Every 20 minutes from 9:00 AM to 4:40 PM every day"),
          QStringLiteral("02.09.1997 22:40 – 02.09.1997 22:40 Every 20 minutes from 9:00 AM to 4:40 PM every day")}},
        {"Rfc5545WkstMonday", "rfc5545/rrule-wkst-monday.ics", QDate(1997, 8, 1), QDate(1997, 9, 30),
         {QStringLiteral("05.08.1997 15:00 – 05.08.1997 15:00 An example where the days generated makes a difference because of WKST"),
          QStringLiteral("10.08.1997 15:00 – 10.08.1997 15:00 An example where the days generated makes a difference because of WKST"),
          QStringLiteral("19.08.1997 15:00 – 19.08.1997 15:00 An example where the days generated makes a difference because of WKST"),
          QStringLiteral("24.08.1997 15:00 – 24.08.1997 15:00 An example where the days generated makes a difference because of WKST")}},
        {"Rfc5545WkstSunday", "rfc5545/rrule-wkst-sunday.ics", QDate(1997, 8, 1), QDate(1997, 9, 30),
         {QStringLiteral("05.08.1997 15:00 – 05.08.1997 15:00 changing only WKST from MO to SU, yields different results"),
          QStringLiteral("17.08.1997 15:00 – 17.08.1997 15:00 changing only WKST from MO to SU, yields different results"),
          QStringLiteral("19.08.1997 15:00 – 19.08.1997 15:00 changing only WKST from MO to SU, yields different results"),
          QStringLiteral("31.08.1997 15:00 – 31.08.1997 15:00 changing only WKST from MO to SU, yields different results")}},
        {"Rfc5545InvalidDateIgnored", "rfc5545/rrule-invalid-date-ignored.ics", QDate(2007, 1, 1), QDate(2007, 12, 31),
         {QStringLiteral("15.01.2007 15:00 – 15.01.2007 15:00 An example where an invalid date (i.e., February 30) is ignored"),
          QStringLiteral("30.01.2007 15:00 – 30.01.2007 15:00 An example where an invalid date (i.e., February 30) is ignored"),
          QStringLiteral("15.02.2007 15:00 – 15.02.2007 15:00 An example where an invalid date (i.e., February 30) is ignored"),
          QStringLiteral("15.03.2007 14:00 – 15.03.2007 14:00 An example where an invalid date (i.e., February 30) is ignored"),
          QStringLiteral("30.03.2007 15:00 – 30.03.2007 15:00 An example where an invalid date (i.e., February 30) is ignored")}},
        {"Rfc5545SundaysInJanuaryEveryOtherYear", "rfc5545/rrule-sundays-in-january-every-other-year.ics", QDate(1997, 1, 1), QDate(1999, 1, 10),
         {QStringLiteral("05.01.1997 14:30 – 05.01.1997 14:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("05.01.1997 15:30 – 05.01.1997 15:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("12.01.1997 14:30 – 12.01.1997 14:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("12.01.1997 15:30 – 12.01.1997 15:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("19.01.1997 14:30 – 19.01.1997 14:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("19.01.1997 15:30 – 19.01.1997 15:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("26.01.1997 14:30 – 26.01.1997 14:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("26.01.1997 15:30 – 26.01.1997 15:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("03.01.1999 14:30 – 03.01.1999 14:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("03.01.1999 15:30 – 03.01.1999 15:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("10.01.1999 14:30 – 10.01.1999 14:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year"),
          QStringLiteral("10.01.1999 15:30 – 10.01.1999 15:30 Every Sunday in January at 8:30 AM and 9:30 AM, every other year")}},
        {"Rfc5545ConferenceInUtcOverSeveralDays", "rfc5545/section4-conference-utc.ics", QDate(1996, 9, 1), QDate(1996, 9, 30),
         {QStringLiteral("18.09.1996 16:30 – 21.09.1996 00:00 Networld+Interop Conference")}},
        {"Rfc5545ReviewInTheFilesOwnZoneBeforeItsFirstOnset", "rfc5545/section4-review-with-vtimezone.ics", QDate(1998, 3, 1), QDate(1998, 3, 31),
         {QStringLiteral("12.03.1998 13:30 – 12.03.1998 14:30 XYZ Project Review")}},
        {"Rfc5545UnknownMethodAndAttachment", "rfc5545/section4-method-xyz-attachment.ics", QDate(1997, 3, 1), QDate(1997, 3, 31),
         {QStringLiteral("24.03.1997 13:30 – 24.03.1997 22:00 Calendaring Interoperability Planning Meeting")}},
        {"Rfc5545TodoWithAlarmIsNoAppointment", "rfc5545/section4-vtodo-with-alarm.ics", QDate(1998, 1, 1), QDate(1998, 12, 31), {}},
        {"Rfc5545JournalIsNoAppointment", "rfc5545/section4-vjournal.ics", QDate(1997, 1, 1), QDate(1997, 12, 31), {}},
        {"Rfc5545FreeBusyIsNoAppointment", "rfc5545/section4-vfreebusy.ics", QDate(1998, 3, 1), QDate(1998, 4, 30), {}},
        {"Rfc5545EventExamples1997", "rfc5545/vevent-examples-3-6-1.ics", QDate(1997, 1, 1), QDate(1997, 12, 31),
         {QStringLiteral("01.04.1997 18:30 – 02.04.1997 03:00 Laurel is in sensitivity awareness class."),
          QStringLiteral("03.09.1997 18:30 – 03.09.1997 21:00 Annual Employee Review"),
          QStringLiteral("02.11.1997 00:00 – 02.11.1997 23:59 Our Blissful Anniversary")}},
        {"Rfc5545EventExamples2007", "rfc5545/vevent-examples-3-6-1.ics", QDate(2007, 6, 1), QDate(2007, 7, 31),
         {QStringLiteral("28.06.2007 00:00 – 08.07.2007 23:59 Festival International de Jazz de Montreal")}},
        {"Rfc5545RdatesAsDatesPeriodsAndInAZoneWithExdates", "rfc5545/rdate-exdate-examples-3-8-5.ics", QDate(1996, 1, 1), QDate(1997, 12, 31),
         {QStringLiteral("03.04.1996 04:00 – 03.04.1996 06:00 Periods"),
          QStringLiteral("01.01.1997 00:00 – 01.01.1997 23:59 Holidays"),
          QStringLiteral("20.01.1997 00:00 – 20.01.1997 23:59 Holidays"),
          QStringLiteral("17.02.1997 00:00 – 17.02.1997 23:59 Holidays"),
          QStringLiteral("21.04.1997 00:00 – 21.04.1997 23:59 Holidays"),
          QStringLiteral("26.05.1997 00:00 – 26.05.1997 23:59 Holidays"),
          QStringLiteral("04.07.1997 00:00 – 04.07.1997 23:59 Holidays"),
          QStringLiteral("10.07.1997 14:30 – 10.07.1997 15:30 Zone"),
          QStringLiteral("14.07.1997 14:30 – 14.07.1997 15:30 Zone"),
          QStringLiteral("01.09.1997 00:00 – 01.09.1997 23:59 Holidays"),
          QStringLiteral("14.10.1997 00:00 – 14.10.1997 23:59 Holidays"),
          QStringLiteral("28.11.1997 00:00 – 28.11.1997 23:59 Holidays"),
          QStringLiteral("29.11.1997 00:00 – 29.11.1997 23:59 Holidays"),
          QStringLiteral("25.12.1997 00:00 – 25.12.1997 23:59 Holidays")}},
        {"GoogleCalendarSeriesWithExceptionUtcSinglesAllDayBirthdayCancelled", "google/praxiskalender-export.ics", QDate(2026, 3, 9), QDate(2026, 4, 30),
         {QStringLiteral("12.03.2026 09:00 – 12.03.2026 10:00 Teambesprechung"),
          QStringLiteral("17.03.2026 18:00 – 17.03.2026 19:30 Qigong-Kurs"),
          QStringLiteral("20.03.2026 00:00 – 20.03.2026 23:59 Geburtstag Anna Berger"),
          QStringLiteral("24.03.2026 18:00 – 24.03.2026 19:30 Qigong-Kurs"),
          QStringLiteral("30.03.2026 08:30 – 30.03.2026 09:15 Frühbesprechung"),
          QStringLiteral("06.04.2026 00:00 – 10.04.2026 23:59 Praxis geschlossen (Osterferien)"),
          QStringLiteral("08.04.2026 19:00 – 08.04.2026 20:30 Qigong-Kurs (Mittwoch statt Dienstag)"),
          QStringLiteral("14.04.2026 18:00 – 14.04.2026 19:30 Qigong-Kurs"),
          QStringLiteral("21.04.2026 18:00 – 21.04.2026 19:30 Qigong-Kurs")}},
        {"GoogleHolidayCalendar", "google/feiertage-in-deutschland.ics", QDate(2026, 3, 1), QDate(2026, 5, 31),
         {QStringLiteral("29.03.2026 00:00 – 29.03.2026 23:59 Beginn der Sommerzeit"),
          QStringLiteral("03.04.2026 00:00 – 03.04.2026 23:59 Karfreitag"),
          QStringLiteral("05.04.2026 00:00 – 05.04.2026 23:59 Ostersonntag"),
          QStringLiteral("06.04.2026 00:00 – 06.04.2026 23:59 Ostermontag"),
          QStringLiteral("01.05.2026 00:00 – 01.05.2026 23:59 Tag der Arbeit"),
          QStringLiteral("14.05.2026 00:00 – 14.05.2026 23:59 Christi Himmelfahrt"),
          QStringLiteral("25.05.2026 00:00 – 25.05.2026 23:59 Pfingstmontag")}},
        {"Outlook2016WindowsZonesSeriesWithExceptionAllDayPacific", "outlook/outlook-2016-mit-windows-zonen.ics", QDate(2026, 3, 16), QDate(2026, 4, 30),
         {QStringLiteral("16.03.2026 16:00 – 16.03.2026 17:00 Telefonat mit Kollegin in Kalifornien"),
          QStringLiteral("19.03.2026 00:00 – 20.03.2026 23:59 Fortbildung Akupunktur (Kongress)"),
          QStringLiteral("24.03.2026 09:00 – 24.03.2026 10:30 Supervision"),
          QStringLiteral("31.03.2026 09:00 – 31.03.2026 10:30 Supervision"),
          QStringLiteral("08.04.2026 14:00 – 08.04.2026 15:30 Supervision (verschoben)"),
          QStringLiteral("21.04.2026 09:00 – 21.04.2026 10:30 Supervision"),
          QStringLiteral("28.04.2026 09:00 – 28.04.2026 10:30 Supervision")}},
        {"Outlook2003GermanZoneNameWithCommas", "outlook/outlook-2003-deutscher-zonenname.ics", QDate(2026, 3, 23), QDate(2026, 4, 12),
         {QStringLiteral("25.03.2026 14:00 – 25.03.2026 15:00 Rückenschule (Gruppe)"),
          QStringLiteral("01.04.2026 14:00 – 01.04.2026 15:00 Rückenschule (Gruppe)"),
          QStringLiteral("08.04.2026 14:00 – 08.04.2026 15:00 Rückenschule (Gruppe)")}},
        {"OutlookInvitationWindowsZoneNamesWithoutTheirDefinition", "outlook/einladung-windows-zone-ohne-vtimezone.ics", QDate(2026, 4, 13), QDate(2026, 4, 26),
         {QStringLiteral("15.04.2026 19:00 – 15.04.2026 21:00 Qualitätszirkel TCM"),
          QStringLiteral("20.04.2026 17:00 – 20.04.2026 18:00 Webinar aus London")}},
        {"AppleCalendarAlarmsStructuredLocationSeriesWithExceptions", "apple/macos-kalender.ics", QDate(2026, 3, 16), QDate(2026, 5, 17),
         {QStringLiteral("16.03.2026 07:30 – 16.03.2026 08:00 Praxisreinigung"),
          QStringLiteral("26.03.2026 09:00 – 26.03.2026 11:30 Hospitation Frau Weber"),
          QStringLiteral("27.03.2026 00:00 – 27.03.2026 23:59 Praxisjubiläum – 10 Jahre"),
          QStringLiteral("30.03.2026 07:00 – 30.03.2026 09:00 Praxisreinigung (Grundreinigung)"),
          QStringLiteral("27.04.2026 07:30 – 27.04.2026 08:00 Praxisreinigung"),
          QStringLiteral("11.05.2026 07:30 – 11.05.2026 08:00 Praxisreinigung")}},
        {"ThunderbirdLightningSeriesWithExceptionFloatingAndAllDay", "thunderbird/lightning-export.ics", QDate(2026, 3, 16), QDate(2026, 5, 31),
         {QStringLiteral("19.03.2026 18:00 – 19.03.2026 20:00 Abendsprechstunde"),
          QStringLiteral("23.03.2026 12:00 – 23.03.2026 13:00 Mittagessen mit Kollegen"),
          QStringLiteral("26.03.2026 18:00 – 26.03.2026 20:00 Abendsprechstunde"),
          QStringLiteral("09.04.2026 18:00 – 09.04.2026 19:00 Abendsprechstunde (verkürzt)"),
          QStringLiteral("16.04.2026 18:00 – 16.04.2026 20:00 Abendsprechstunde"),
          QStringLiteral("23.04.2026 18:00 – 23.04.2026 20:00 Abendsprechstunde"),
          QStringLiteral("01.05.2026 00:00 – 01.05.2026 23:59 Tag der Arbeit")}},
        {"ThunderbirdOldMozillaZoneIds", "thunderbird/lightning-0.9-mozilla-zonen.ics", QDate(2009, 3, 23), QDate(2009, 4, 12),
         {QStringLiteral("24.03.2009 17:00 – 24.03.2009 18:30 Akupunktur-Arbeitskreis"),
          QStringLiteral("26.03.2009 10:00 – 26.03.2009 11:00 Telefonkonferenz Tokio"),
          QStringLiteral("31.03.2009 17:00 – 31.03.2009 18:30 Akupunktur-Arbeitskreis"),
          QStringLiteral("07.04.2009 17:00 – 07.04.2009 18:30 Akupunktur-Arbeitskreis")}},
        {"BerlinSeriesWithExdatesAndOverrideInUtcAcrossTheMarchSwitch", "sommerzeit/serie-mit-ausnahmen-im-maerz.ics", QDate(2026, 3, 23), QDate(2026, 4, 5),
         {QStringLiteral("26.03.2026 07:30 – 26.03.2026 08:00 Frühsprechstunde"),
          QStringLiteral("28.03.2026 02:30 – 28.03.2026 03:00 Bereitschaft ohne die Umstellungsnacht"),
          QStringLiteral("28.03.2026 02:30 – 28.03.2026 03:00 Nachtbereitschaft"),
          QStringLiteral("28.03.2026 07:30 – 28.03.2026 08:00 Frühsprechstunde"),
          QStringLiteral("29.03.2026 02:30 – 29.03.2026 03:00 Nachtbereitschaft"),
          QStringLiteral("29.03.2026 07:30 – 29.03.2026 08:00 Frühsprechstunde"),
          QStringLiteral("30.03.2026 02:30 – 30.03.2026 03:00 Bereitschaft ohne die Umstellungsnacht"),
          QStringLiteral("30.03.2026 02:30 – 30.03.2026 03:00 Nachtbereitschaft"),
          QStringLiteral("31.03.2026 08:30 – 31.03.2026 09:00 Frühsprechstunde (später)"),
          QStringLiteral("01.04.2026 07:30 – 01.04.2026 08:00 Frühsprechstunde")}},
        {"BerlinSeriesWithExdateAndOverrideInUtcAcrossTheOctoberSwitch", "sommerzeit/serie-ueber-die-umstellung-im-oktober.ics", QDate(2026, 10, 12), QDate(2026, 11, 8),
         {QStringLiteral("18.10.2026 02:30 – 18.10.2026 03:30 Nachtbereitschaft im Herbst"),
          QStringLiteral("18.10.2026 02:30 – 18.10.2026 03:30 Sonntagsdienst"),
          QStringLiteral("19.10.2026 09:00 – 19.10.2026 10:00 Wochenbesprechung"),
          QStringLiteral("25.10.2026 02:30 – 25.10.2026 03:30 Nachtbereitschaft im Herbst"),
          QStringLiteral("27.10.2026 09:00 – 27.10.2026 10:00 Wochenbesprechung (Dienstag)"),
          QStringLiteral("01.11.2026 02:30 – 01.11.2026 03:30 Nachtbereitschaft im Herbst"),
          QStringLiteral("01.11.2026 02:30 – 01.11.2026 03:30 Sonntagsdienst"),
          QStringLiteral("02.11.2026 09:00 – 02.11.2026 10:00 Wochenbesprechung")}},
        {"AllDayEventsSeriesWithUtcUntilDurationAndZeroLength", "ganztaegig/ganztaegige-termine.ics", QDate(2026, 3, 1), QDate(2026, 4, 5),
         {QStringLiteral("06.03.2026 00:00 – 06.03.2026 23:59 Fortbildungstag"),
          QStringLiteral("13.03.2026 00:00 – 13.03.2026 23:59 Fortbildungstag"),
          QStringLiteral("16.03.2026 00:00 – 17.03.2026 23:59 Inventur"),
          QStringLiteral("23.03.2026 00:00 – 23.03.2026 23:59 Notdienst"),
          QStringLiteral("25.03.2026 00:00 – 25.03.2026 23:59 Jahrestag der Eröffnung"),
          QStringLiteral("27.03.2026 00:00 – 27.03.2026 23:59 Fortbildungstag"),
          QStringLiteral("27.03.2026 00:00 – 30.03.2026 23:59 Urlaub"),
          QStringLiteral("31.03.2026 00:00 – 31.03.2026 23:59 Monatsabschluss"),
          QStringLiteral("03.04.2026 00:00 – 03.04.2026 23:59 Fortbildungstag")}},
        {"RulesThatNeverMeetEndAtTheShownDays", "feindlich/regeln-die-nie-treffen.ics", QDate(2026, 3, 9), QDate(2026, 3, 15),
         {QStringLiteral("10.03.2026 08:00 – 10.03.2026 08:30 Jede Sekunde am 30. Februar"),
          QStringLiteral("11.03.2026 08:00 – 11.03.2026 08:30 Vierzigster Montag im Monat"),
          QStringLiteral("12.03.2026 08:00 – 12.03.2026 08:30 Täglich am 31. April"),
          QStringLiteral("13.03.2026 08:00 – 13.03.2026 08:30 Alle zwei Stunden um neun"),
          QStringLiteral("14.03.2026 08:00 – 14.03.2026 08:30 Jährlich am 30. Februar")}},
        {"EventsInTokyoSydneyKolkataAndUtcZone", "zeitzonen/andere-zeitzonen.ics", QDate(2026, 3, 16), QDate(2026, 4, 12),
         {QStringLiteral("20.03.2026 09:00 – 20.03.2026 10:00 Videosprechstunde Tokio"),
          QStringLiteral("25.03.2026 14:00 – 25.03.2026 15:00 Ayurveda-Austausch"),
          QStringLiteral("26.03.2026 13:00 – 26.03.2026 13:30 Server-Wartung"),
          QStringLiteral("29.03.2026 23:00 – 30.03.2026 00:00 Supervision Sydney"),
          QStringLiteral("06.04.2026 00:00 – 06.04.2026 01:00 Supervision Sydney")}},
        {"SydneyWithItsZoneInTheFileAcrossBothSwitches", "zeitzonen/sydney-mit-vtimezone.ics", QDate(2026, 3, 16), QDate(2026, 4, 12),
         {QStringLiteral("29.03.2026 23:00 – 30.03.2026 00:00 Supervision Sydney"),
          QStringLiteral("06.04.2026 00:00 – 06.04.2026 01:00 Supervision Sydney")}},
        {"UtcSeriesWithBerlinExdateAndUtcSinglesAcrossTheOctoberSwitch", "utc/utc-zeiten.ics", QDate(2026, 10, 12), QDate(2026, 11, 15),
         {QStringLiteral("19.10.2026 10:00 – 19.10.2026 11:00 Telefonsprechstunde"),
          QStringLiteral("25.10.2026 00:30 – 25.10.2026 02:30 Nachtschicht"),
          QStringLiteral("31.10.2026 00:00 – 31.10.2026 01:30 Datensicherung"),
          QStringLiteral("02.11.2026 09:00 – 02.11.2026 10:00 Telefonsprechstunde"),
          QStringLiteral("09.11.2026 09:00 – 09.11.2026 10:00 Telefonsprechstunde")}},
    };
}

// Joins the fixture with gtest's parameter interface, so TEST_P bodies get both module and
// GetParam; nothing else is added.
class ICalendarCorpusTest : public ICalendarCorpusFixture, public ::testing::WithParamInterface<TCorpusCase>
{
};

// Four checks per file: the stored rows, the number of appointments the import reports, that no
// message was left, and that a repeated import of the same file is recognised in full.
TEST_P(ICalendarCorpusTest, ImportsExactlyTheAppointmentsTheFileMeansAndASecondImportAddsNothing)
{
    // A reference to the parameter of this instance, used for both imports and for every
    // expectation.
    const TCorpusCase &Case = GetParam();
    // One exchange object serves both imports, so the second call works on a database that already
    // holds the first call's rows.
    TKalenderAustausch Exchange(*module);
    // The case's days are passed as the days shown, and only occurrences on those days come out.
    // In Rfc5545InvalidDateIgnored the row of 15.03.2007 reads 14:00 and that of 30.03.2007 reads
    // 15:00, so each occurrence is converted at its own date rather than with one offset for the
    // whole series.
    const TKalenderImport First = Exchange.Importieren(CorpusPath(Case.File), Case.From, Case.To);
    // Compares the whole table, not only what the import reports, so a row written twice, a
    // missing row or a row outside the days fails here, and the printout shows both lists.
    EXPECT_EQ(Readable(Rows()), Readable(Case.Rows));
    // Termine holds the appointments this import created; its size equal to the number of rows
    // means one stored row per reported appointment. The cast gives both sides the same type.
    EXPECT_EQ(First.Termine.size(), size_t(Case.Rows.size()));
    // messages belongs to the fixture; importing an accepted file must leave it empty, and on
    // failure its entries are printed one per line.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // Same file and same days again, on a database that now holds the first import's rows.
    const TKalenderImport Again = Exchange.Importieren(CorpusPath(Case.File), Case.From, Case.To);
    // Nothing may be created the second time, whatever the file contains.
    EXPECT_TRUE(Again.Termine.empty());
    // Vorhanden must count every appointment of the file as already there: 10 for
    // Rfc5545DailyCount10, 24 for each every-20-minutes case, 0 for the to-do case.
    EXPECT_EQ(Again.Vorhanden, int(Case.Rows.size()));
    // The table still holds exactly as many rows as the first import stored, so the second call
    // did not change its count.
    EXPECT_EQ(Count("Einzeltermine"), int(Case.Rows.size()));
}

// One instance per entry of CorpusCases, under the prefix Files; KeloTest::PrintedName is passed
// as gtest's name generator for the instances.
INSTANTIATE_TEST_SUITE_P(Files, ICalendarCorpusTest, ::testing::ValuesIn(CorpusCases()), KeloTest::PrintedName());

// --- files that must be refused ---------------------------------------------------------------

struct TRefusedCase
{
    // Printed by PrintTo, as for the accepted cases.
    const char *Name;
    // Relative to the corpus root, like TCorpusCase::File; the message names only its last part.
    const char *File;
    // Passed to Importieren like the accepted cases' days; the reasons about too many appointments
    // speak of exactly these days.
    QDate From;
    // Inclusive, as for the accepted cases.
    QDate To;
    // Matched with contains, so it may be only part of the reason: the ten-series case gives the
    // opening of the sentence that the every-second case gives in full, with the name of the last
    // series in brackets.
    const char *Reason;  // what the message says after naming the file
};

// The same printing as for TCorpusCase, as a separate overload for this type.
void PrintTo(const TRefusedCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Builds the list anew on each call; the corpus check calls it besides the instantiation.
std::vector<TRefusedCase> RefusedCases()
{
    // 9.3.2026 is a Monday and 15.3.2026 the Sunday after, seven days. If each of ten series fires
    // every minute of that week, that is 10 × 7 × 1440 = 100,800 occurrences, and one series every
    // second gives 7 × 86,400 = 604,800; both are over the 20,000 the reasons name.
    const QDate Monday(2026, 3, 9), Sunday(2026, 3, 15);
    // The reasons are German text compared as written, including the „ and “ around names, so
    // changed wording in the import breaks these cases. They cover counts over the limit, zone
    // rules that are not yearly or never meet, dates in the year 1 or 9999, a duration past 2199,
    // broken UTF-8, zero bytes and nesting deeper than 10 levels.
    return {
        {"TenSeriesEveryMinuteForAWeek", "feindlich/zehn-serien-jede-minute.ics", Monday, Sunday,
         "Sie ergibt für die gezeigten Tage mehr als 20.000 Termine"},
        {"EverySecondWithoutEnd", "feindlich/jede-sekunde-ohne-ende.ics", Monday, Sunday,
         "Sie ergibt für die gezeigten Tage mehr als 20.000 Termine, zu viele Termine für einen Import (zuletzt „Takt“)"},
        {"ZoneChangingEverySecond", "feindlich/zeitzone-wechselt-jede-sekunde.ics", Monday, Sunday,
         "Die Zeitzone „Praxiszeit“ der Datei ist fehlerhaft beschrieben: „RRULE:FREQ=SECONDLY“ ist keine jährliche "
         "Umstellung."},
        {"ZoneRuleThatNeverMeets", "feindlich/zeitzone-regel-trifft-nie.ics", Monday, Sunday,
         "Die Zeitzone „Praxiszeit“ der Datei ist fehlerhaft beschrieben: „RRULE:FREQ=YEARLY;BYMONTHDAY=30;BYMONTH=2“ "
         "trifft auf keinen Tag."},
        {"InTheYear9999", "feindlich/jahr-9999.ics", Monday, Sunday,
         "Der Termin „Weltuntergang“ nennt ein Datum im Jahr 9999 (DTSTART)."},
        {"DailySinceTheYear1", "feindlich/jahr-1-taeglich.ics", Monday, Sunday,
         "Der Termin „Seit Anbeginn“ nennt ein Datum im Jahr 1 (DTSTART)."},
        {"TenMillionWeeksLong", "feindlich/dauer-zehn-millionen-wochen.ics", Monday, Sunday,
         "Der Termin „Ewig“ dauert bis nach dem Jahr 2199."},
        {"BrokenUtf8", "feindlich/kaputtes-utf8.ics", Monday, Sunday, "Sie ist nicht in UTF-8 geschrieben."},
        {"ZeroByteInTheMiddle", "feindlich/nullzeichen.ics", Monday, Sunday, "Sie enthält Nullzeichen"},
        {"NestedSixtyFourDeep", "feindlich/tief-verschachtelt.ics", Monday, Sunday,
         "Ihre Teile sind zu tief ineinander verschachtelt (mehr als 10 Ebenen)."},
    };
}

// Joins the fixture with gtest's parameter interface for the refused cases, as for the accepted
// ones.
class ICalendarRefusedCorpusTest : public ICalendarCorpusFixture, public ::testing::WithParamInterface<TRefusedCase>
{
};

// The file must be refused as a whole: no part of it may remain in Einzeltermine, and the message
// must both name the file and give the case's reason.
TEST_P(ICalendarRefusedCorpusTest, IsRefusedWithAMessageNamingTheFileAndNothingIsStored)
{
    // A reference to this instance's parameter, used for the path, the days and the reason.
    const TRefusedCase &Case = GetParam();
    // Only the last part of the path: for "feindlich/jahr-9999.ics" the message must name
    // „jahr-9999.ics“, without the folder.
    const QString Name = QFileInfo(CorpusPath(Case.File)).fileName();
    // Only EKalenderFehler is caught; any other exception leaves the test through gtest, which
    // reports it as a failure.
    try {
        // A temporary exchange whose result is never used: reaching the next line already means
        // the file was taken.
        TKalenderAustausch(*module).Importieren(CorpusPath(Case.File), Case.From, Case.To);
        ADD_FAILURE() << "the file was taken";
    } catch (const EKalenderFehler &Error) {
        // With %1 replaced, the message must open as, for example, "Die Kalenderdatei
        // „jahr-9999.ics“ wurde nicht eingelesen. ", ending in a full stop and a space after which
        // the reason follows.
        const QString Start = QStringLiteral("Die Kalenderdatei „%1“ wurde nicht eingelesen. ").arg(Name);
        // startsWith pins the opening sentence exactly; the whole message is printed on failure.
        EXPECT_TRUE(Error.Meldung().startsWith(Start)) << Error.Meldung().toStdString();
        // contains rather than equality leaves room for text before or after the reason, such as
        // the bracketed series name of the every-second case.
        EXPECT_TRUE(Error.Meldung().contains(QString::fromUtf8(Case.Reason))) << Error.Meldung().toStdString();
    }
    // Checked after the try in either outcome, so a file taken by mistake also fails here if it
    // stored anything, and a refusal after some rows were written fails too.
    EXPECT_EQ(Count("Einzeltermine"), 0);
    // A refusal is reported through the exception alone; the fixture's messages stay empty.
    EXPECT_TRUE(messages.isEmpty());
}

// Instances under the prefix Hostile, named by the same generator as the accepted ones.
INSTANTIATE_TEST_SUITE_P(Hostile, ICalendarRefusedCorpusTest, ::testing::ValuesIn(RefusedCases()),
                         KeloTest::PrintedName());

// Every file of the corpus is some case's file, so that none lies there untested.
TEST(ICalendarCorpusFilesTest, EveryFileOfTheCorpusIsACase)
{
    // A set, because one file may serve several cases: rfc5545/rrule-daily-until.ics appears with
    // two ranges and counts once.
    QSet<QString> Used;
    // Builds the accepted list again only to read its File fields.
    for (const TCorpusCase &Case : CorpusCases())
        Used.insert(QString::fromUtf8(Case.File));
    // The refused files count as used as well, so a hostile file needs no accepted case.
    for (const TRefusedCase &Case : RefusedCases())
        Used.insert(QString::fromUtf8(Case.File));
    // Files found on disk that no case names.
    QStringList Unused;
    // Root starts the walk and also turns each found path back into the relative form the cases
    // use.
    const QDir Root(QStringLiteral(KELO_ICS_DIR));
    // Walks every subdirectory for files matching *.ics; files with other endings are not looked
    // at.
    for (QDirIterator It(Root.path(), {QStringLiteral("*.ics")}, QDir::Files, QDirIterator::Subdirectories); It.hasNext();) {
        // relativeFilePath gives, for example, "google/feiertage-in-deutschland.ics", the same
        // form in which the case lists it.
        const QString File = Root.relativeFilePath(It.next());
        // A file on disk that no case names is collected; a file named by a case but absent on
        // disk does not show up in this walk.
        if (!Used.contains(File))
            Unused << File;
    }
    // Sorted so the failure text lists the unused files in a fixed order, independent of the order
    // the walk returns them.
    Unused.sort();
    // Fails with one unused path per line.
    EXPECT_TRUE(Unused.isEmpty()) << Unused.join(QLatin1Char('\n')).toStdString();
    // Used counts distinct files, so the cases must name at least 60 different files; this fails
    // when cases are dropped together with their files, which the walk alone would not notice.
    EXPECT_GE(Used.size(), 60);
}

} // namespace
