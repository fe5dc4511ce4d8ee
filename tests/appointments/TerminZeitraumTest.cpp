// Which appointments a shown period holds, on a practice with twenty years
// of history: the calendar's query and the calendar export give exactly the
// rows of the plain condition (end on or after the first day, begin on or
// before the last), appointments spanning several days and reaching in from
// before the period included, whatever lies years before.
#include "appointments/ICalendar.h"
#include "appointments/TerminAbfragen.h"
#include "tests/appointments/TerminFixture.h"
#include "tests/support/CaseNames.h"

#include <QSet>

#include <algorithm>
#include <ostream>
#include <tuple>

namespace {

struct TZeitraumFall
{
    const char *Name;
    QDate Von, Bis;
    std::vector<const char *> Benannte;  // the named appointments the period shows, by note
};

void PrintTo(const TZeitraumFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

struct TBenannt
{
    const char *Notiz;
    QDate Beginn, Ende;
};

// Appointments of their own kind, around the week of Monday 2 March 2026.
const std::vector<TBenannt> &Benannte()
{
    static const std::vector<TBenannt> Liste = {
        {"Seminar", QDate(2026, 3, 2), QDate(2026, 3, 6)},
        {"Kur", QDate(2026, 2, 20), QDate(2026, 3, 3)},
        {"Lang", QDate(2025, 6, 1), QDate(2026, 3, 4)},
        {"Vorher", QDate(2026, 2, 27), QDate(2026, 3, 1)},
        {"Danach", QDate(2026, 3, 9), QDate(2026, 3, 9)},
        // Stored with its end before its begin: shown where the plain condition shows it.
        {"Verkehrt", QDate(2026, 3, 3), QDate(2026, 3, 2)},
    };
    return Liste;
}

const QDate Geschichte(2006, 1, 2), Heute(2026, 12, 31);

class TerminZeitraum : public TerminFixture, public ::testing::WithParamInterface<TZeitraumFall>
{
protected:
    void SetUp() override
    {
        TerminFixture::SetUp();
        TADOConnection &C = module->ADOCKeloDaten();
        C.BeginTrans();
        TADOQuery Q(&C);
        Q.SetSQL(QStringLiteral("INSERT INTO Einzeltermine (BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, Farbe, Flag, "
                                "Notiz, Referenziert) VALUES (:BD, :BU, :ED, :EU, 0, 0, :N, 0)"));
        const auto Termin = [&Q](const QDate &Beginn, const QTime &Von, const QDate &Ende, const QTime &Bis, const QString &Notiz) {
            Q.ParamByName("BD").SetValue(Beginn);
            Q.ParamByName("BU").SetValue(Von);
            Q.ParamByName("ED").SetValue(Ende);
            Q.ParamByName("EU").SetValue(Bis);
            Q.ParamByName("N").SetValue(Notiz);
            Q.ExecSQL();
        };
        // Twenty years of a practice day by day, and a weekly series on Tuesdays.
        for (QDate Tag = Geschichte; Tag <= Heute; Tag = Tag.addDays(1)) {
            if (Tag.dayOfWeek() <= 5)
                Termin(Tag, QTime(10, 0), Tag, QTime(10, 45), QStringLiteral("Alltag"));
            if (Tag.dayOfWeek() == 2)
                Termin(Tag, QTime(14, 0), Tag, QTime(15, 0), QStringLiteral("Serie"));
        }
        for (const TBenannt &B : Benannte())
            Termin(B.Beginn, QTime(9, 0), B.Ende, QTime(17, 0), QString::fromLatin1(B.Notiz));
        C.CommitTrans();
    }

    // The keys the plain condition gives, ordered by begin (and key among equals).
    std::vector<int> Erwartet(const QDate &Von, const QDate &Bis, bool BeginnZaehlt = false)
    {
        TADOQuery Q(&module->ADOCKeloDaten());
        Q.SetSQL(BeginnZaehlt
                     ? QStringLiteral("SELECT EinzelterminID FROM Einzeltermine WHERE BeginnDatum<=:Bis AND "
                                      "(EndDatum>=:Von OR BeginnDatum>=:Von) ORDER BY BeginnDatum, BeginnUhrzeit, EinzelterminID")
                     : QStringLiteral("SELECT EinzelterminID FROM Einzeltermine WHERE EndDatum>=:Von AND BeginnDatum<=:Bis "
                                      "ORDER BY BeginnDatum, BeginnUhrzeit, EinzelterminID"));
        Q.ParamByName("Von").SetValue(Von);
        Q.ParamByName("Bis").SetValue(Bis);
        Q.Open();
        std::vector<int> Ids;
        for (Q.First(); !Q.Eof(); Q.Next())
            Ids.push_back(Q.Fields(0)->AsInteger());
        return Ids;
    }

    // The calendar's rows as keys; ties of begin put in key order, after
    // checking that the rows come by begin.
    static std::vector<int> Schluessel(std::vector<TEinzelterminData> Zeilen)
    {
        const auto Beginn = [](const TEinzelterminData &D) { return std::tie(D.BeginnDatum, D.BeginnUhrzeit); };
        EXPECT_TRUE(std::is_sorted(Zeilen.begin(), Zeilen.end(),
                                   [&](const auto &A, const auto &B) { return Beginn(A) < Beginn(B); }));
        std::stable_sort(Zeilen.begin(), Zeilen.end(), [&](const auto &A, const auto &B) {
            return std::tie(A.BeginnDatum, A.BeginnUhrzeit, A.EinzelterminID) <
                   std::tie(B.BeginnDatum, B.BeginnUhrzeit, B.EinzelterminID);
        });
        std::vector<int> Ids;
        for (const TEinzelterminData &D : Zeilen)
            Ids.push_back(D.EinzelterminID);
        return Ids;
    }

    static QSet<QString> BenannteIn(const std::vector<TEinzelterminData> &Zeilen)
    {
        QSet<QString> Namen;
        for (const TEinzelterminData &D : Zeilen)
            if (D.Notiz != QLatin1String("Alltag") && D.Notiz != QLatin1String("Serie"))
                Namen.insert(D.Notiz);
        return Namen;
    }
};

TEST_P(TerminZeitraum, ShowsExactlyTheAppointmentsThatTouchThePeriod)
{
    const TZeitraumFall &Fall = GetParam();
    TTerminAbfragen Abfragen(&module->ADOCKeloDaten());
    const std::vector<TEinzelterminData> Zeilen = Abfragen.Termine(Fall.Von, Fall.Bis);

    EXPECT_EQ(Schluessel(Zeilen), Erwartet(Fall.Von, Fall.Bis));
    QSet<QString> Namen;
    for (const char *Name : Fall.Benannte)
        Namen.insert(QString::fromLatin1(Name));
    EXPECT_EQ(BenannteIn(Zeilen), Namen);
}

TEST_P(TerminZeitraum, ExportsExactlyTheAppointmentsOfThePeriod)
{
    const TZeitraumFall &Fall = GetParam();
    std::vector<int> Ids;
    for (const TKalenderExport &E : TKalenderAustausch(*module).Zeitraum(Fall.Von, Fall.Bis))
        Ids.push_back(E.Termin.EinzelterminID);
    EXPECT_EQ(Ids, Erwartet(Fall.Von, Fall.Bis, true));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminZeitraum,
    ::testing::Values(
        // Appointments over several days, reaching in from before, and one stored the wrong way round.
        TZeitraumFall{"week of the seminar", QDate(2026, 3, 2), QDate(2026, 3, 8), {"Seminar", "Kur", "Lang", "Verkehrt"}},
        TZeitraumFall{"last day of the cure", QDate(2026, 3, 3), QDate(2026, 3, 3), {"Seminar", "Kur", "Lang"}},
        TZeitraumFall{"last day of the long one", QDate(2026, 3, 4), QDate(2026, 3, 4), {"Seminar", "Lang"}},
        TZeitraumFall{"day after the long one", QDate(2026, 3, 5), QDate(2026, 3, 5), {"Seminar"}},
        TZeitraumFall{"month before", QDate(2026, 2, 1), QDate(2026, 2, 28), {"Kur", "Lang", "Vorher"}},
        TZeitraumFall{"day the long one began", QDate(2025, 6, 1), QDate(2025, 6, 1), {"Lang"}},
        // A day anywhere in twenty years of history.
        TZeitraumFall{"empty sunday after twenty years", QDate(2026, 3, 8), QDate(2026, 3, 8), {}},
        TZeitraumFall{"tuesday in the middle of the history", QDate(2016, 5, 10), QDate(2016, 5, 10), {}},
        TZeitraumFall{"first day of the history", Geschichte, Geschichte, {}},
        TZeitraumFall{"last day of the history", Heute, Heute, {}},
        TZeitraumFall{"year before the practice", QDate(2005, 1, 1), QDate(2005, 12, 31), {}},
        TZeitraumFall{"year after the history", QDate(2027, 1, 1), QDate(2027, 12, 31), {}}),
    KeloTest::PrintedName());

// The bound comes from the longest appointment stored at the moment of the
// query, also one saved or stretched while the calendar's queries were
// already open.
TEST_F(TerminFixture, AnAppointmentSavedLongerThanAllBeforeIsShownOnItsLastDay)
{
    TTerminAbfragen Abfragen(&module->ADOCKeloDaten());
    for (int Tag = 0; Tag < 60; ++Tag)
        insertTermin(QDate(2026, 1, 1).addDays(Tag), QTime(9, 0), QDate(2026, 1, 1).addDays(Tag), QTime(10, 0));
    const QDate Tag(2026, 3, 5);
    EXPECT_TRUE(Abfragen.Termine(Tag, Tag).empty());

    TEinzelterminData Lang;
    Lang.BeginnDatum = QDate(2023, 1, 2);
    Lang.BeginnUhrzeit = QTime(8, 0);
    Lang.EndDatum = Tag;
    Lang.EndUhrzeit = QTime(12, 0);
    Abfragen.Speichern(Lang);
    std::vector<TEinzelterminData> Zeilen = Abfragen.Termine(Tag, Tag);
    ASSERT_EQ(Zeilen.size(), 1u);
    EXPECT_EQ(Zeilen[0].EinzelterminID, Lang.EinzelterminID);

    // One of January stretched by moving its end, as the grid does when a box is dragged longer.
    TEinzelterminData Gestreckt = lies(1);
    Gestreckt.EndDatum = QDate(2026, 4, 1);
    Abfragen.Verschieben(Gestreckt);
    Zeilen = Abfragen.Termine(QDate(2026, 3, 31), QDate(2026, 3, 31));
    ASSERT_EQ(Zeilen.size(), 1u);
    EXPECT_EQ(Zeilen[0].EinzelterminID, 1);
}

TEST_F(TerminFixture, AFileWithoutTheLengthIndexGetsItWhenTheCalendarOpens)
{
    const QString Anzahl = QStringLiteral("SELECT Count(*) FROM sqlite_schema WHERE type='index' AND name='Einzeltermine_Dauer'");
    EXPECT_EQ(scalarData(Anzahl).toInt(), 1) << "a new file is made with it";
    execData(QStringLiteral("DROP INDEX Einzeltermine_Dauer"));
    const int Lang = insertTermin(QDate(2026, 1, 5), QTime(9, 0), QDate(2026, 2, 5), QTime(9, 0));
    ASSERT_EQ(scalarData(Anzahl).toInt(), 0);

    TTerminAbfragen Abfragen(&module->ADOCKeloDaten());
    EXPECT_EQ(scalarData(Anzahl).toInt(), 1);
    const std::vector<TEinzelterminData> Zeilen = Abfragen.Termine(QDate(2026, 2, 5), QDate(2026, 2, 5));
    ASSERT_EQ(Zeilen.size(), 1u);
    EXPECT_EQ(Zeilen[0].EinzelterminID, Lang);
}

} // namespace
