// The automatic backup at program end: when it is due, what it leaves in
// the folder, and that a failure waits for the next start.
#include "core/ADOConnection.h"
#include "core/DatensicherungAutomatik.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Datensicherung;

namespace {

// One row of the due-date table: TageSeitLetzter counts days back from Heute, so 1 puts the last
// backup yesterday and -3 three days ahead, while -1 leaves Letzte unset.
struct TFaelligFall
{
    const char *Name;
    TAutomatik Automatik;
    const char *Ordner;
    int TageSeitLetzter;  // -1: never; negative beyond: a day in the future
    bool Faellig;
};

// Lets gtest show a failing row by its Name instead of as raw bytes.
void PrintTo(const TFaelligFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class AutomatikFaellig : public ::testing::TestWithParam<TFaelligFall>
{
};

TEST_P(AutomatikFaellig, DecidesWhetherTheBackupIsDue)
{
    const TFaelligFall &Fall = GetParam();
    // A fixed day keeps every row independent of when the test runs.
    const QDate Heute(2026, 3, 14);
    TAutoEinstellungen e;
    e.Automatik = Fall.Automatik;
    e.Ordner = QString::fromUtf8(Fall.Ordner);
    // E.g. 7 gives Letzte = 2026-03-07; only -1 skips the assignment.
    if (Fall.TageSeitLetzter != -1)
        e.Letzte = Heute.addDays(-Fall.TageSeitLetzter);
    EXPECT_EQ(AutomatischFaellig(e, Heute), Fall.Faellig);
}

// The rows pin the rules: Nie is never due, an empty Ordner is never due, Taeglich needs a last
// day before today, Woechentlich needs seven days and not six, and a Letzte in the future counts
// as due. Names double as test names, so each must be unique.
INSTANTIATE_TEST_SUITE_P(, AutomatikFaellig,
                         ::testing::Values(TFaelligFall{"NieAuchNachJahren", TAutomatik::Nie, "/s", 400, false},
                                           TFaelligFall{"NieOhneLetzte", TAutomatik::Nie, "/s", -1, false},
                                           TFaelligFall{"OhneOrdner", TAutomatik::Taeglich, "", -1, false},
                                           TFaelligFall{"TaeglichErstesMal", TAutomatik::Taeglich, "/s", -1, true},
                                           TFaelligFall{"TaeglichHeuteSchon", TAutomatik::Taeglich, "/s", 0, false},
                                           TFaelligFall{"TaeglichGestern", TAutomatik::Taeglich, "/s", 1, true},
                                           TFaelligFall{"WoechentlichNachSechsTagen", TAutomatik::Woechentlich, "/s", 6, false},
                                           TFaelligFall{"WoechentlichNachSiebenTagen", TAutomatik::Woechentlich, "/s", 7, true},
                                           TFaelligFall{"LetzteInDerZukunft", TAutomatik::Woechentlich, "/s", -3, true}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

class AutomatikSichern : public ::testing::Test
{
protected:
    // Builds a data folder with one small database and stores daily settings that keep two
    // backups; the rotation test relies on Behalten being 2.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Ini = Dir.filePath("Kelo.ini");
        Daten = Dir.filePath("Daten");
        Ordner = Dir.filePath("Sicherungen");
        QDir().mkpath(Daten);
        TADOConnection C;
        C.Open(Daten + "/KeloData.db", true);
        C.ExecuteScript("CREATE TABLE T (Wert TEXT); INSERT INTO T VALUES ('x');");
        TAutoEinstellungen e;
        e.Automatik = TAutomatik::Taeglich;
        e.Ordner = Ordner;
        e.Behalten = 2;
        SchreibeAutoEinstellungen(Ini, e);
    }
    QTemporaryDir Dir;
    QString Ini, Daten, Ordner;
};

// Two older backups are planted; with Behalten 2, writing a third must drop the oldest,
// 2025-01-01. Sorted by name, the survivor comes before the new file because today's date sorts
// after 2025.
TEST_F(AutomatikSichern, WritesRotatesAndRemembersTheDay)
{
    QDir().mkpath(Ordner);
    for (const char *Alt : {"KeloBackup-2025-01-01-1800.kelobak", "KeloBackup-2025-01-02-1800.kelobak"}) {
        QFile F(Ordner + "/" + Alt);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    const QDate Heute = QDate::currentDate();
    const QString Datei = AutomatischSichern(Ini, Daten, "Kennwort", Heute);
    EXPECT_TRUE(Verschluesselt(Datei));
    EXPECT_EQ(QDir(Ordner).entryList(QDir::Files, QDir::Name),
              (QStringList{"KeloBackup-2025-01-02-1800.kelobak", QFileInfo(Datei).fileName()}));
    // Success stores today as Letzte, so the same day is no longer due and no error waits.
    EXPECT_EQ(LiesAutoEinstellungen(Ini).Letzte, Heute);
    EXPECT_FALSE(AutomatischFaellig(LiesAutoEinstellungen(Ini), Heute));
    EXPECT_EQ(NimmFehler(Ini), QString());
}

TEST_F(AutomatikSichern, AFailureIsReportedOnceAtTheNextStart)
{
    // Without the data folder there is nothing to save, so the backup must fail.
    QDir(Daten).removeRecursively();
    EXPECT_THROW(AutomatischSichern(Ini, Daten, "Kennwort", QDate(2026, 3, 14)), ESicherungsFehler);
    // Letzte stays unset, which keeps the backup due at the next end.
    EXPECT_FALSE(LiesAutoEinstellungen(Ini).Letzte.isValid());
    const QString Fehler = NimmFehler(Ini);
    EXPECT_TRUE(Fehler.startsWith("Die automatische Datensicherung vom 14.03.2026 ist fehlgeschlagen")) << Fehler.toStdString();
    // NimmFehler hands the message over once; a second call finds nothing.
    EXPECT_EQ(NimmFehler(Ini), QString());
}

TEST_F(AutomatikSichern, ACancelIsNoFailureAndTheNextEndAsksAgain)
{
    // A progress callback returning false cancels: it still throws, but stores no error, leaves
    // Letzte untouched so it stays due, and leaves no file in the folder.
    EXPECT_THROW(AutomatischSichern(Ini, Daten, "Kennwort", QDate(2026, 3, 14), [](auto, auto) { return false; }),
                 ESicherungsFehler);
    EXPECT_EQ(NimmFehler(Ini), QString());
    EXPECT_TRUE(AutomatischFaellig(LiesAutoEinstellungen(Ini), QDate(2026, 3, 14)));
    EXPECT_EQ(QDir(Ordner).entryList(QDir::Files), QStringList{});
}

} // namespace
