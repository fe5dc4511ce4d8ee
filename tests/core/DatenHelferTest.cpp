/*
 * Checks the core helper functions against fixed tables of input and expected output. They cover
 * the invoice number that follows a given one, the text of an appointment period under two
 * locales, joining surname and first name, and turning texts into component names and back to
 * their base name. They also cover the two keyed indexes for language databases and component
 * captions. The parameterised suites take one struct per case, and the PrintTo overloads give each
 * case a readable form in failure output.
 */
#include "core/ADODaten.h"
#include "core/ComponentNames.h"
#include "core/DatenHelfer.h"

#include <QLocale>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

namespace {

// One invoice-number case: the number stored last and the one expected to follow it, both as UTF-8
// literals converted when the test runs.
struct NumberCase
{
    const char *Last;
    const char *Next;
};

// Lets gtest print a case as "Last then Next" in failure messages instead of its raw bytes.
void PrintTo(const NumberCase &c, std::ostream *out) { *out << c.Last << " then " << c.Next; }

class InvoiceNumbers : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(InvoiceNumbers, TheLastRunOfDigitsCountsUpKeepingItsWidth)
{
    EXPECT_EQ(NaechsteRechnungsnummer(QString::fromUtf8(GetParam().Last)), QString::fromUtf8(GetParam().Next));
}

// The pairs trace the rule. In "R2012-0041" the last digit run 0041 becomes 0042 and keeps its
// width. "0099" and "9" grow a digit to "0100" and "10". "R-7-A" shows that the text on both sides
// of the run stays as it is. A text without digits, such as "X" or the empty string, gives "1".
// The twenty-digit case exceeds the range of a 64-bit integer, so the count must work on the
// digits themselves.
INSTANTIATE_TEST_SUITE_P(Cases, InvoiceNumbers,
                         ::testing::Values(NumberCase{"R2012-0041", "R2012-0042"}, NumberCase{"2012/9", "2012/10"},
                                           NumberCase{"A99B", "A100B"}, NumberCase{"0099", "0100"},
                                           NumberCase{"X", "1"}, NumberCase{"9", "10"}, NumberCase{"", "1"},
                                           NumberCase{"R-7-A", "R-8-A"},
                                           NumberCase{"99999999999999999999", "100000000000000000000"}), KeloTest::PrintedName());

// One period case: start and end as separate date and time, the text Terminzeitraum is expected to
// return, and a Name that also names the test instance.
struct PeriodCase
{
    const char *Name;
    QDate BeginnDatum;
    QTime BeginnUhrzeit;
    QDate EndDatum;
    QTime EndUhrzeit;
    const char *Expected;
};

// Prints the case name and its expected text, so a failing instance can be told apart in the
// output.
void PrintTo(const PeriodCase &c, std::ostream *os)
{
    *os << c.Name << " \"" << c.Expected << '"';
}

class Periods : public ::testing::TestWithParam<PeriodCase>
{
};

// The texts are written out: four-digit years whatever the locale's own
// short format abbreviates.
TEST_P(Periods, ShowDatesAndTimesByHowStartAndEndDiffer)
{
    const PeriodCase &c = GetParam();
    // The same expected text must come out under a German and a US English default locale, so the
    // format cannot follow the locale's own date or time style.
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(Terminzeitraum(c.BeginnDatum, c.BeginnUhrzeit, c.EndDatum, c.EndUhrzeit), QString::fromUtf8(c.Expected))
            << locale.name().toStdString();
    }
    // Puts German back as the default, so the US locale of the loop's last pass does not carry
    // over into later tests in the same process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Fixed dates keep the cases independent of the day the tests run.
const QDate Day(2026, 3, 5);
const QDate NextDay(2026, 3, 6);
// From the table: equal start and end give the date alone. The same day with different times gives
// the date and a time range. Different days with equal times give just the two dates, and
// different days and times give both in full. An end before the start, whether by time or by day,
// gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Periods,
    ::testing::Values(
        // same day
        PeriodCase{"SameDaySameTimes", Day, QTime(9, 0), Day, QTime(9, 0), "05.03.2026"},
        PeriodCase{"SameDayStartBeforeEnd", Day, QTime(9, 0), Day, QTime(9, 30), "05.03.2026, 09:00 - 09:30"},
        PeriodCase{"SameDayMidnightToEvening", Day, QTime(0, 0), Day, QTime(23, 59), "05.03.2026, 00:00 - 23:59"},
        PeriodCase{"EndTimeBeforeStart", Day, QTime(10, 0), Day, QTime(9, 0), ""},
        // days apart
        PeriodCase{"DaysApartTimesDiffer", Day, QTime(9, 0), NextDay, QTime(10, 30), "05.03.2026, 09:00 - 06.03.2026, 10:30"},
        PeriodCase{"DaysApartSameTimes", Day, QTime(8, 0), NextDay, QTime(8, 0), "05.03.2026 - 06.03.2026"},
        PeriodCase{"OverTheTurnOfTheYear", QDate(2025, 12, 31), QTime(22, 0), QDate(2026, 1, 1), QTime(2, 0),
                   "31.12.2025, 22:00 - 01.01.2026, 02:00"},
        PeriodCase{"OverTheTurnOfTheCentury", QDate(1999, 12, 31), QTime(8, 0), QDate(2000, 1, 1), QTime(8, 0),
                   "31.12.1999 - 01.01.2000"},
        PeriodCase{"EndDayBeforeStart", NextDay, QTime(9, 0), Day, QTime(10, 0), ""},
        // single-digit days and months get their leading zero
        PeriodCase{"LeadingZeros", QDate(2026, 1, 2), QTime(7, 5), QDate(2026, 1, 2), QTime(8, 0), "02.01.2026, 07:05 - 08:00"}),
    [](const auto &info) { return std::string(info.param.Name); });

// The surname comes first with a comma and a space; a missing part leaves no stray separator, and
// two missing parts give an empty text.
TEST(DatenHelfer, NamesAreJoinedOnlyWhenBothArePresent)
{
    EXPECT_EQ(JoinNames(QStringLiteral("Muster"), QStringLiteral("Anna")), QStringLiteral("Muster, Anna"));
    EXPECT_EQ(JoinNames(QString(), QStringLiteral("Anna")), QStringLiteral("Anna"));
    EXPECT_EQ(JoinNames(QStringLiteral("Muster"), QString()), QStringLiteral("Muster"));
    EXPECT_EQ(JoinNames(QString(), QString()), QString());
}

// Umlauts and ß are spelled out as two letters and '.' becomes '_'. Spaces, '&' and brackets are
// dropped, so "Größe.1" gives "Groesse_1".
TEST(DatenHelfer, ValidComponentNamesSpellOutUmlautsAndDropTheRest)
{
    EXPECT_EQ(ComponentTexts::ValidComponentName(QStringLiteral("Gr\u00F6\u00DFe.1")), QStringLiteral("Groesse_1"));
    EXPECT_EQ(ComponentTexts::ValidComponentName(QStringLiteral("\u00C4rger & \u00DCbel (neu)")),
              QStringLiteral("AergerUebelneu"));
}

// Only a trailing underscore followed by digits is removed; an underscore followed by letters, as
// in btn_OK, stays.
TEST(DatenHelfer, NumberedCopiesShareTheirDesignName)
{
    EXPECT_EQ(ComponentTexts::BaseName(QStringLiteral("fmPatienten_2")), QStringLiteral("fmPatienten"));
    EXPECT_EQ(ComponentTexts::BaseName(QStringLiteral("btnOK_3")), QStringLiteral("btnOK"));
    EXPECT_EQ(ComponentTexts::BaseName(QStringLiteral("btn_OK")), QStringLiteral("btn_OK"));
    EXPECT_EQ(ComponentTexts::BaseName(QStringLiteral("tbtnWord")), QStringLiteral("tbtnWord"));
}

} // namespace

namespace {

// OnDeletion counts removals. It counts one for Delete(1036) and none for the second Add under
// 1031, which GetKeloDB never returns. A key that was never added gives nullptr.
TEST(DatenIndizes, KeepTheFirstRecordOfAKeyAndReportEveryRemovedOne)
{
    int reported = 0;
    {
        TKeloDBIndex languages;
        languages.OnDeletion = [&](TVarAVLTree *, void *) { ++reported; };
        languages.Add(1031, new TKeloDBData{QStringLiteral("Deutsch"), QStringLiteral("/a/KeloLng.db"), QString()});
        languages.Add(1031, new TKeloDBData{QStringLiteral("Zweit"), QStringLiteral("/b/KeloLng.db"), QString()});
        languages.Add(1036, new TKeloDBData{QStringLiteral("Fran\u00E7ais"), QStringLiteral("/c/KeloLng.db"), QString()});
        ASSERT_NE(languages.GetKeloDB(1031), nullptr);
        EXPECT_EQ(languages.GetKeloDB(1031)->LanguageName, QStringLiteral("Deutsch"));
        // The short argument checks that a key passed as short finds the record added under the
        // same int key.
        EXPECT_EQ(languages.GetKeloDB(short(1036))->LanguageName, QStringLiteral("Fran\u00E7ais"));
        EXPECT_EQ(languages.GetKeloDB(9), nullptr);
        languages.Delete(1036);
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(languages.LangIDs(), std::vector<int>{1031});
    }
    // The closing brace ends the index's lifetime, and the second report comes from it freeing the
    // 1031 record that was left.
    EXPECT_EQ(reported, 2) << "the index frees its records when it goes";

    // Component keys join the form name and the component name with a backslash and are compared
    // with case: laName and laname are two entries, and the form name alone finds nothing.
    TComponentIndex components;
    components.Add(QStringLiteral("fmTest\\laName"), new TComponentData{QStringLiteral("Name"), QString()});
    components.Add(QStringLiteral("fmTest\\laname"), new TComponentData{QStringLiteral("klein"), QString()});
    EXPECT_EQ(components.GetComponent(QStringLiteral("fmTest\\laName"))->Caption, QStringLiteral("Name"));
    EXPECT_EQ(components.GetComponent(QStringLiteral("fmTest\\laname"))->Caption, QStringLiteral("klein"));
    EXPECT_EQ(components.GetComponent(QStringLiteral("fmTest")), nullptr);
}

} // namespace
