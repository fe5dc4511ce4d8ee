#include "core/ADODaten.h"
#include "core/ComponentTexts.h"
#include "core/DatenHelfer.h"

#include <QLocale>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

namespace {

struct NumberCase
{
    const char *Last;
    const char *Next;
};

void PrintTo(const NumberCase &c, std::ostream *out) { *out << c.Last << " then " << c.Next; }

class InvoiceNumbers : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(InvoiceNumbers, TheLastRunOfDigitsCountsUpKeepingItsWidth)
{
    EXPECT_EQ(NaechsteRechnungsnummer(QString::fromUtf8(GetParam().Last)), QString::fromUtf8(GetParam().Next));
}

INSTANTIATE_TEST_SUITE_P(Cases, InvoiceNumbers,
                         ::testing::Values(NumberCase{"R2012-0041", "R2012-0042"}, NumberCase{"2012/9", "2012/10"},
                                           NumberCase{"A99B", "A100B"}, NumberCase{"0099", "0100"},
                                           NumberCase{"X", "1"}, NumberCase{"9", "10"}, NumberCase{"", "1"},
                                           NumberCase{"R-7-A", "R-8-A"},
                                           NumberCase{"99999999999999999999", "100000000000000000000"}), KeloTest::PrintedName());

struct PeriodCase
{
    const char *Name;
    QDate BeginnDatum;
    QTime BeginnUhrzeit;
    QDate EndDatum;
    QTime EndUhrzeit;
    // %1 start date, %2 start time, %3 end date, %4 end time
    const char *Expected;
};

class Periods : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(Periods, ShowDatesAndTimesByHowStartAndEndDiffer)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const PeriodCase &c = GetParam();
    const QLocale locale;
    const QString expected = QString::fromUtf8(c.Expected)
                                 .replace(QStringLiteral("%1"), locale.toString(c.BeginnDatum, QLocale::ShortFormat))
                                 .replace(QStringLiteral("%2"), locale.toString(c.BeginnUhrzeit, QLocale::ShortFormat))
                                 .replace(QStringLiteral("%3"), locale.toString(c.EndDatum, QLocale::ShortFormat))
                                 .replace(QStringLiteral("%4"), locale.toString(c.EndUhrzeit, QLocale::ShortFormat));
    EXPECT_EQ(Terminzeitraum(c.BeginnDatum, c.BeginnUhrzeit, c.EndDatum, c.EndUhrzeit), expected);
}

const QDate Day(2026, 3, 5);
const QDate NextDay(2026, 3, 6);
INSTANTIATE_TEST_SUITE_P(
    Cases, Periods,
    ::testing::Values(PeriodCase{"SameDaySameTimes", Day, QTime(9, 0), Day, QTime(9, 0), "%1"},
                      PeriodCase{"SameDayStartBeforeEnd", Day, QTime(9, 0), Day, QTime(9, 15), "%1, %2 - %4"},
                      PeriodCase{"DaysApartTimesDiffer", Day, QTime(9, 0), NextDay, QTime(10, 30), "%1, %2 - %3, %4"},
                      PeriodCase{"DaysApartSameTimes", Day, QTime(8, 0), NextDay, QTime(8, 0), "%1 - %3"},
                      PeriodCase{"EndTimeBeforeStart", Day, QTime(10, 0), Day, QTime(9, 0), ""},
                      PeriodCase{"EndDayBeforeStart", NextDay, QTime(9, 0), Day, QTime(10, 0), ""}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(DatenHelfer, PeriodTextsUseTheGermanShortFormats)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = Terminzeitraum(Day, QTime(9, 0), Day, QTime(9, 15));
    EXPECT_TRUE(text.startsWith(QStringLiteral("05.03."))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("09:00 - 09:15"))) << text.toStdString();
}

TEST(DatenHelfer, NamesAreJoinedOnlyWhenBothArePresent)
{
    EXPECT_EQ(JoinNames(QStringLiteral("Muster"), QStringLiteral("Anna")), QStringLiteral("Muster, Anna"));
    EXPECT_EQ(JoinNames(QString(), QStringLiteral("Anna")), QStringLiteral("Anna"));
    EXPECT_EQ(JoinNames(QStringLiteral("Muster"), QString()), QStringLiteral("Muster"));
    EXPECT_EQ(JoinNames(QString(), QString()), QString());
}

TEST(DatenHelfer, ValidComponentNamesSpellOutUmlautsAndDropTheRest)
{
    EXPECT_EQ(ComponentTexts::ValidComponentName(QStringLiteral("Gr\u00F6\u00DFe.1")), QStringLiteral("Groesse_1"));
    EXPECT_EQ(ComponentTexts::ValidComponentName(QStringLiteral("\u00C4rger & \u00DCbel (neu)")),
              QStringLiteral("AergerUebelneu"));
}

TEST(DatenHelfer, NumberedCopiesShareTheirDesignName)
{
    EXPECT_EQ(ComponentTexts::BaseName(QStringLiteral("fmPatienten_2")), QStringLiteral("fmPatienten"));
    EXPECT_EQ(ComponentTexts::BaseName(QStringLiteral("btnOK_3")), QStringLiteral("btnOK"));
    EXPECT_EQ(ComponentTexts::BaseName(QStringLiteral("btn_OK")), QStringLiteral("btn_OK"));
    EXPECT_EQ(ComponentTexts::BaseName(QStringLiteral("tbtnWord")), QStringLiteral("tbtnWord"));
}

} // namespace

namespace {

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
        EXPECT_EQ(languages.GetKeloDB(short(1036))->LanguageName, QStringLiteral("Fran\u00E7ais"));
        EXPECT_EQ(languages.GetKeloDB(9), nullptr);
        languages.Delete(1036);
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(languages.LangIDs(), std::vector<int>{1031});
    }
    EXPECT_EQ(reported, 2) << "the index frees its records when it goes";

    TComponentIndex components;
    components.Add(QStringLiteral("fmTest\\laName"), new TComponentData{QStringLiteral("Name"), QString()});
    components.Add(QStringLiteral("fmTest\\laname"), new TComponentData{QStringLiteral("klein"), QString()});
    EXPECT_EQ(components.GetComponent(QStringLiteral("fmTest\\laName"))->Caption, QStringLiteral("Name"));
    EXPECT_EQ(components.GetComponent(QStringLiteral("fmTest\\laname"))->Caption, QStringLiteral("klein"));
    EXPECT_EQ(components.GetComponent(QStringLiteral("fmTest")), nullptr);
}

} // namespace
