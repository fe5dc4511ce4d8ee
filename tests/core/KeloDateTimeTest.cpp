/*
 * Tests KeloDateTime's conversions between floating day numbers and Qt dates and times, its fixed
 * short date and time texts, its parsing of short dates with two- or four-digit years, and its
 * pinning of the system time zone. Day 0 is 30 December 1899, and the fraction is the time of day,
 * also for negative numbers. Date parsing is given a fixed "today", so the cases do not depend on
 * the clock. The locale and time zone tests change process-wide state, the default QLocale and the
 * TZ variable, and restore it before they end.
 */
#include "core/KeloDateTime.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

namespace {

// One known pairing of a day number with its date and time; every conversion direction must agree
// with it.
struct Conversion
{
    double jet;
    QDate date;
    QTime time;
};

// Lets googletest print a case as its number, ISO date and time with milliseconds when it reports
// a failing parameter.
void PrintTo(const Conversion &c, std::ostream *os)
{
    *os << c.jet << " = " << c.date.toString(Qt::ISODate).toStdString() << ' ' << c.time.toString(Qt::ISODateWithMs).toStdString();
}

class JetDateTimeConversion : public ::testing::TestWithParam<Conversion>
{
};

// Checks the split into date and time, the combined QDateTime, and both ways back. The way back is
// compared within 1e-9 of a day because the fraction comes from floating-point division.
TEST_P(JetDateTimeConversion, ConvertsBothWays)
{
    const Conversion &c = GetParam();
    EXPECT_EQ(KeloDateTime::toDate(c.jet), c.date);
    EXPECT_EQ(KeloDateTime::toTime(c.jet), c.time);
    EXPECT_EQ(KeloDateTime::toDateTime(c.jet), QDateTime(c.date, c.time));
    EXPECT_NEAR(KeloDateTime::fromDateTime(QDateTime(c.date, c.time)), c.jet, 1e-9);
    EXPECT_NEAR(KeloDateTime::fromDateAndTime(c.date, c.time), c.jet, 1e-9);
}

// Trace of a negative case: -1.25 is not 28 December at 18:00 but 29 December at 06:00. The whole
// part gives the day before the epoch and the fraction's size the time of day. In the same way
// -2.75 gives 28 December at 18:00. The last case reaches 1 January of year 1.
INSTANTIATE_TEST_SUITE_P(
    JetConvention, JetDateTimeConversion,
    ::testing::Values(Conversion{0.0, QDate(1899, 12, 30), QTime(0, 0)},
                      Conversion{0.25, QDate(1899, 12, 30), QTime(6, 0)},
                      Conversion{1.0, QDate(1899, 12, 31), QTime(0, 0)},
                      Conversion{2.5, QDate(1900, 1, 1), QTime(12, 0)},
                      // Before the epoch the fraction is still the time of day.
                      Conversion{-1.0, QDate(1899, 12, 29), QTime(0, 0)},
                      Conversion{-1.25, QDate(1899, 12, 29), QTime(6, 0)},
                      Conversion{-2.75, QDate(1899, 12, 28), QTime(18, 0)},
                      Conversion{36526.0, QDate(2000, 1, 1), QTime(0, 0)},
                      Conversion{45292.5, QDate(2024, 1, 1), QTime(12, 0)},
                      Conversion{45657.0 + (23 * 3600 + 59 * 60 + 59) / 86400.0, QDate(2024, 12, 31), QTime(23, 59, 59)},
                      Conversion{-693593.0, QDate(1, 1, 1), QTime(0, 0)}), KeloTest::PrintedName());

TEST(KeloDateTime, DateAndTimeAloneFollowTheColumnConvention)
{
    // A "Datum" column holds the day with time 0, an "Uhrzeit" column the time with day 0.
    EXPECT_DOUBLE_EQ(KeloDateTime::fromDate(QDate(2024, 3, 15)), 45366.0);
    // 09:30 is 9.5 hours, so the day fraction is 9.5/24, about 0.396.
    EXPECT_DOUBLE_EQ(KeloDateTime::fromTime(QTime(9, 30)), 9.5 / 24.0);
    EXPECT_EQ(KeloDateTime::toTime(KeloDateTime::fromTime(QTime(9, 30))), QTime(9, 30));
    // A time alone has day 0, which converts back to the epoch date.
    EXPECT_EQ(KeloDateTime::toDate(KeloDateTime::fromTime(QTime(9, 30))), QDate(1899, 12, 30));
}

TEST(KeloDateTime, AFractionJustShortOfMidnightRoundsToTheNextDay)
{
    // 1 - 1e-12 lies within rounding of midnight, so it must give 31 December at 00:00, not
    // 23:59:59.999 the day before. The second line does the same below zero: -2 + 1e-12 lands on
    // 28 December.
    EXPECT_EQ(KeloDateTime::toDateTime(1.0 - 1e-12), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_EQ(KeloDateTime::toDateTime(-1.0 - (1.0 - 1e-12)), QDateTime(QDate(1899, 12, 28), QTime(0, 0)));
}

// ---------------------------------------------------------------------------
// The short date format

TEST(KeloDateTime, TheShortDateHasFourDigitYearsWhateverTheLocale)
{
    // The default locale is saved so it can be restored after the loop changes it.
    const QLocale before;
    // The two locales order and pad their native short dates differently, yet the output must be
    // the same under both.
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(KeloDateTime::formatShortDate(QDate(2026, 3, 12)), QStringLiteral("12.03.2026"));
        EXPECT_EQ(KeloDateTime::formatShortDate(QDate(1926, 1, 2)), QStringLiteral("02.01.1926"));
        EXPECT_EQ(KeloDateTime::formatShortTime(QTime(9, 5)), QStringLiteral("09:05"));
        EXPECT_EQ(KeloDateTime::formatShortDateTime(QDateTime(QDate(2026, 3, 12), QTime(14, 30))),
                  QStringLiteral("12.03.2026 14:30"));
    }
    QLocale::setDefault(before);
    // An invalid date gives an empty text.
    EXPECT_EQ(KeloDateTime::formatShortDate(QDate()), QString());
    EXPECT_EQ(KeloDateTime::shortDateFormat(), QStringLiteral("dd.MM.yyyy"));
}

// One parse row: the text, the year rule, the day counted as today, and the expected date.
struct ParseCase
{
    const char *Name;
    const char *Text;
    KeloDateTime::TYearRule Rule;
    QDate Today;
    // An invalid QDate means the text must be refused.
    QDate Expected;  // invalid: refused
};

// Prints the name, text and "today" of a parse case in failure output.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.Name << " \"" << c.Text << "\" on " << c.Today.toString(Qt::ISODate).toStdString();
}

class ShortDateParsing : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ShortDateParsing, AcceptsTwoAndFourDigitYearsWithASoundCentury)
{
    const ParseCase &c = GetParam();
    EXPECT_EQ(KeloDateTime::parseShortDate(QString::fromUtf8(c.Text), c.Rule, c.Today), c.Expected);
}

using KeloDateTime::TYearRule;
// A fixed today of 12 March 2026 keeps the windows in the cases below reproducible.
const QDate Today(2026, 3, 12);
// Window rule traced from 2026: a two-digit year lands at most 80 years back or 19 ahead, so "45"
// is 2045, and "46", which would be 20 ahead, becomes 1946. NotInFuture rule: "13.03.26" would be
// tomorrow, so it drops a century to 1926. A four-digit future date is refused rather than moved.
// "29.02.25" fails because 2025 has no 29 February.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortDateParsing,
    ::testing::Values(
        // four digits are taken as written
        ParseCase{"FourDigits", "12.03.2026", TYearRule::Window, Today, QDate(2026, 3, 12)},
        ParseCase{"FourDigitsOneDigitDayAndMonth", "5.3.1968", TYearRule::Window, Today, QDate(1968, 3, 5)},
        ParseCase{"FourDigitsFarAhead", "01.01.2090", TYearRule::Window, Today, QDate(2090, 1, 1)},
        ParseCase{"Blanks", " 12.03.2026 ", TYearRule::Window, Today, QDate(2026, 3, 12)},
        // two digits: eighty years back, nineteen ahead
        ParseCase{"TwoDigitsThisYear", "12.03.26", TYearRule::Window, Today, QDate(2026, 3, 12)},
        ParseCase{"TwoDigitsLastCentury", "05.03.55", TYearRule::Window, Today, QDate(1955, 3, 5)},
        ParseCase{"TwoDigitsNineteenAhead", "01.01.45", TYearRule::Window, Today, QDate(2045, 1, 1)},
        ParseCase{"TwoDigitsTwentyAhead", "01.01.46", TYearRule::Window, Today, QDate(1946, 1, 1)},
        ParseCase{"TwoDigitsZero", "01.01.00", TYearRule::Window, Today, QDate(2000, 1, 1)},
        // a birth date is never in the future
        ParseCase{"BirthEarlierThisYear", "01.03.26", TYearRule::NotInFuture, Today, QDate(2026, 3, 1)},
        ParseCase{"BirthToday", "12.03.26", TYearRule::NotInFuture, Today, QDate(2026, 3, 12)},
        ParseCase{"BirthLaterThisYear", "13.03.26", TYearRule::NotInFuture, Today, QDate(1926, 3, 13)},
        ParseCase{"BirthNextYearsDigits", "01.01.30", TYearRule::NotInFuture, Today, QDate(1930, 1, 1)},
        ParseCase{"BirthSixties", "04.05.68", TYearRule::NotInFuture, Today, QDate(1968, 5, 4)},
        ParseCase{"BirthLeapDayOfALeapYearAgo", "29.02.24", TYearRule::NotInFuture, Today, QDate(2024, 2, 29)},
        ParseCase{"BirthFourDigitsInTheFuture", "13.03.2026", TYearRule::NotInFuture, Today, QDate()},
        ParseCase{"BirthFourDigitsPast", "13.03.1926", TYearRule::NotInFuture, Today, QDate(1926, 3, 13)},
        // refused
        ParseCase{"NoSuchDay", "31.02.2026", TYearRule::Window, Today, QDate()},
        ParseCase{"NoLeapDay", "29.02.25", TYearRule::Window, Today, QDate()},
        ParseCase{"MonthThirteen", "01.13.2026", TYearRule::Window, Today, QDate()},
        ParseCase{"ThreeDigitYear", "01.01.202", TYearRule::Window, Today, QDate()},
        ParseCase{"IsoDate", "2026-03-12", TYearRule::Window, Today, QDate()},
        ParseCase{"Empty", "", TYearRule::Window, Today, QDate()},
        ParseCase{"Text", "morgen", TYearRule::Window, Today, QDate()}),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace

// The system's zone named once: local times stay what they were, and a zone
// the user chose is kept.
TEST(Systemzone, IsNamedOnceAndAZoneTheUserSetStays)
{
    // The test needs /etc/localtime and is skipped where that file does not exist.
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "no /etc/localtime on this machine";
    // Both TZ's value and whether it was set are kept, because an unset variable and an empty one
    // must be restored differently.
    const QByteArray Vorher = qgetenv("TZ");
    const bool Gesetzt = qEnvironmentVariableIsSet("TZ");
    const QDateTime Sommer(QDate(2026, 7, 1), QTime(12, 0));
    const QDateTime Winter(QDate(2026, 1, 1), QTime(12, 0));
    // With TZ unset the offsets come from the system zone. A summer and a winter date are both
    // taken, so a daylight saving shift is covered.
    qunsetenv("TZ");
    const int SommerVersatz = Sommer.offsetFromUtc();
    const int WinterVersatz = Winter.offsetFromUtc();
    // After the call TZ must name the system zone file, and the same local times must keep their
    // offsets.
    KeloDateTime::SystemzoneFesthalten();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), SommerVersatz);
    EXPECT_EQ(QDateTime(QDate(2026, 1, 1), QTime(12, 0)).offsetFromUtc(), WinterVersatz);
    // A zone the user set in TZ must survive a second call.
    qputenv("TZ", "Asia/Tokyo");
    KeloDateTime::SystemzoneFesthalten();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
    // Restores TZ exactly as it was before the test.
    Gesetzt ? qputenv("TZ", Vorher) : qunsetenv("TZ");
}
