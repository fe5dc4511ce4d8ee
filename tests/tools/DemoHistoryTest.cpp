// A demo practice with a past of several years, as a grown practice has:
// patients joining over the years in the order of their keys, some coming
// back years later, appointments, records and invoices along the whole time,
// and the old years settled.

#include "tests/tools/DemoPracticeFixture.h"
#include "appointments/TerminAbfragen.h"
#include "core/KeloDateTime.h"

#include <algorithm>
#include <tuple>
#include <map>
#include <set>

namespace {

const TDemoOptions GrownPractice{5, 120, QDate(2025, 3, 1), 8};

class DemoHistory : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        copy = new TStandarddatenCopy;
        ASSERT_TRUE(copy->valid()) << "Standarddaten fehlen: " KELO_STANDARDDATEN_DIR;
        generateDemo(*copy, GrownPractice);
        data = new TADOConnection;
        data->Open(copy->dataFile());
    }
    static void TearDownTestSuite()
    {
        delete data;
        delete copy;
        data = nullptr;
        copy = nullptr;
    }

    // How many rows of `sql` (a query of one date column) fall into each year.
    static std::map<int, int> perYear(const char *sql)
    {
        std::map<int, int> counts;
        for (const QVariantList &row : queryRows(*data, QString::fromLatin1(sql)))
            ++counts[KeloDateTime::toDate(row[0].toDouble()).year()];
        return counts;
    }

    static void expectEveryYear(const std::map<int, int> &counts, const char *what)
    {
        for (int year = GrownPractice.first().year(); year <= GrownPractice.end().year(); ++year)
            EXPECT_GT(counts.count(year) ? counts.at(year) : 0, 0) << what << " in " << year;
        ASSERT_FALSE(counts.empty());
        EXPECT_GE(counts.begin()->first, GrownPractice.first().year()) << what;
        EXPECT_LE(counts.rbegin()->first, GrownPractice.end().year()) << what;
    }

    static TStandarddatenCopy *copy;
    static TADOConnection *data;
};

TStandarddatenCopy *DemoHistory::copy = nullptr;
TADOConnection *DemoHistory::data = nullptr;

TEST_F(DemoHistory, AppointmentsRecordsAndInvoicesLieOverEveryYearOfThePast)
{
    expectEveryYear(perYear("SELECT BeginnDatum FROM Einzeltermine WHERE PatientenID IS NOT NULL"), "appointments");
    expectEveryYear(perYear("SELECT E.BeginnDatum FROM Befragungen B JOIN Einzeltermine E ON E.EinzelterminID = B.EinzelterminID"),
                    "interviews");
    expectEveryYear(perYear("SELECT E.BeginnDatum FROM Behandlungen B JOIN Einzeltermine E ON E.EinzelterminID = B.EinzelterminID"),
                    "treatments");
    expectEveryYear(perYear("SELECT Rechnungsdatum FROM Rechnungen"), "invoices");
    expectEveryYear(perYear("SELECT BeginnDatum FROM Einzeltermine WHERE PatientenID IS NULL"), "practice meetings");
    // Whatever lies after the reference day is only planned.
    const double today = KeloDateTime::fromDate(GrownPractice.today());
    EXPECT_EQ(queryNumber(*data, QStringLiteral("SELECT Count(*) FROM Einzeltermine WHERE BeginnDatum > %1 AND Referenziert <> 0").arg(today)), 0);
    EXPECT_EQ(queryNumber(*data, QStringLiteral("SELECT Count(*) FROM Rechnungen WHERE Rechnungsdatum > %1").arg(today)), 0);
}

TEST_F(DemoHistory, PatientsJoinInTheOrderOfTheirKeysFromTheFirstYearToTheLast)
{
    const std::vector<QVariantList> firsts =
        queryRows(*data, "SELECT PatientenID, Min(BeginnDatum) FROM Einzeltermine WHERE PatientenID IS NOT NULL "
                         "GROUP BY PatientenID ORDER BY PatientenID");
    ASSERT_EQ(firsts.size(), static_cast<size_t>(GrownPractice.patients));
    for (size_t i = 1; i < firsts.size(); ++i)
        EXPECT_LE(firsts[i - 1][1].toDouble(), firsts[i][1].toDouble()) << "patient " << firsts[i][0].toInt();
    EXPECT_EQ(KeloDateTime::toDate(firsts.front()[1].toDouble()).year(), GrownPractice.first().year());
    EXPECT_EQ(KeloDateTime::toDate(firsts.back()[1].toDouble()).year(), GrownPractice.end().year());
}

TEST_F(DemoHistory, SomePatientsComeBackForAnotherCourseMonthsOrYearsLater)
{
    // A course has its visits one to three weeks apart; a gap of four months or more is a new course.
    const std::vector<QVariantList> rows =
        queryRows(*data, "SELECT PatientenID, BeginnDatum FROM Einzeltermine WHERE PatientenID IS NOT NULL "
                         "ORDER BY PatientenID, BeginnDatum");
    std::set<int> returning;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i][0] == rows[i - 1][0] && rows[i][1].toDouble() - rows[i - 1][1].toDouble() >= 120)
            returning.insert(rows[i][0].toInt());
    EXPECT_GT(returning.size(), 0u);
    EXPECT_LT(returning.size(), static_cast<size_t>(GrownPractice.patients) / 2);
}

TEST_F(DemoHistory, OldYearsAreSettledButForARareInvoice)
{
    const double yearAgo = KeloDateTime::fromDate(GrownPractice.today().addYears(-1));
    const double old = queryNumber(*data, QStringLiteral("SELECT Count(*) FROM Rechnungen WHERE Rechnungsdatum < %1").arg(yearAgo));
    const double open = queryNumber(
        *data, QStringLiteral("SELECT Count(*) FROM Rechnungen WHERE Rechnungsdatum < %1 AND Zahlungsdatum IS NULL").arg(yearAgo));
    ASSERT_GT(old, 50);
    EXPECT_LE(open, old * 0.02);
    // Items of old years waiting for their invoice are as rare.
    const double oldItems = queryNumber(*data, QStringLiteral("SELECT Count(*) FROM Rechnungspositionen WHERE Datum < %1").arg(yearAgo));
    const double unbilled = queryNumber(
        *data, QStringLiteral("SELECT Count(*) FROM Rechnungspositionen WHERE Datum < %1 AND RechnungsID IS NULL").arg(yearAgo));
    ASSERT_GT(oldItems, 200);
    EXPECT_LE(unbilled, oldItems * 0.01);
    // The accounting overview still has its unpaid invoices of the last months.
    EXPECT_GT(queryNumber(*data, QStringLiteral("SELECT Count(*) FROM Rechnungen WHERE Rechnungsdatum >= %1 AND Zahlungsdatum IS NULL")
                                     .arg(yearAgo)),
              0);
}

// The calendar's query over the generated years: on days, weeks and months
// from before the first year to after the last, the rows of the plain
// condition (end on or after the first day, begin on or before the last), by
// begin.
TEST_F(DemoHistory, TheCalendarShowsInEveryPeriodWhatThePlainConditionGives)
{
    TTerminAbfragen abfragen(data);
    TADOQuery plain(data);
    plain.SetSQL(QStringLiteral("SELECT EinzelterminID FROM Einzeltermine WHERE EndDatum>=:Von AND BeginnDatum<=:Bis "
                                "ORDER BY BeginnDatum, BeginnUhrzeit, EinzelterminID"));
    int periods = 0, shown = 0;
    for (QDate day = GrownPractice.first().addDays(-10); day <= GrownPractice.end().addDays(10); day = day.addDays(3)) {
        const int length = periods % 3 == 0 ? 0 : periods % 3 == 1 ? 6 : 30;
        const QDate last = day.addDays(length);
        std::vector<TEinzelterminData> rows = abfragen.Termine(day, last);
        std::stable_sort(rows.begin(), rows.end(), [](const TEinzelterminData &a, const TEinzelterminData &b) {
            return std::tie(a.BeginnDatum, a.BeginnUhrzeit, a.EinzelterminID) < std::tie(b.BeginnDatum, b.BeginnUhrzeit, b.EinzelterminID);
        });
        std::vector<int> got, expected;
        for (const TEinzelterminData &row : rows)
            got.push_back(row.EinzelterminID);
        plain.ParamByName("Von").SetValue(day);
        plain.ParamByName("Bis").SetValue(last);
        plain.Open();
        for (plain.First(); !plain.Eof(); plain.Next())
            expected.push_back(plain.Fields(0)->AsInteger());
        plain.Close();
        ASSERT_EQ(got, expected) << day.toString(Qt::ISODate).toStdString() << " + " << length;
        ++periods;
        shown += static_cast<int>(got.size());
    }
    EXPECT_GT(shown, periods);
}

} // namespace
