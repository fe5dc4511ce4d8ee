/*
 * Checks that a crash leaves a report in the given folder and that the next start reports it
 * exactly once. AbsturzberichtTest starts the CRASH_CHILD program with the folder and a kind of
 * crash, and expects a crash exit. It then reads the report that Absturzbericht::OffenerBericht
 * hands over. AbsturzMeldungTest replaces the message dialog with a recorder and writes the
 * open-report mark by hand, then checks the single message from NachAbsturzMelden, including the
 * integrity verdict for the database. The LaufMarke test checks that LaufBeginnen and LaufBeenden
 * use per-process "Lauf-<pid>" files to tell an unclean end from a clean one.
 */
#include "core/ADOConnection.h"
#include "core/Absturzbericht.h"
#include "core/MessageDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <unistd.h>

namespace {

// One crash scenario: Name becomes the test's name, Art is passed to the child as its second
// argument, and ImBericht is text the report must contain.
struct TAbsturzCase
{
    const char *Name;
    const char *Art;  // what the child does
    const char *ImBericht;
};

// Lets gtest print a case by its name rather than as raw bytes of the struct.
void PrintTo(const TAbsturzCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class AbsturzberichtTest : public ::testing::TestWithParam<TAbsturzCase>
{
protected:
    // Runs the child with the folder path and Art as its two arguments and waits up to 30 s. A
    // timed-out wait is recorded as a failure, but the status is still returned.
    QProcess::ExitStatus Starte(const char *Art)
    {
        QProcess Child;
        Child.start(QStringLiteral(CRASH_CHILD), {Ordner.path(), QString::fromLatin1(Art)});
        EXPECT_TRUE(Child.waitForFinished(30000));
        return Child.exitStatus();
    }

    // Returns the whole file as UTF-8, or an empty string if it cannot be opened. A missing report
    // then fails the contains checks instead of aborting the test.
    QString Lies(const QString &Pfad)
    {
        QFile Datei(Pfad);
        return Datei.open(QIODevice::ReadOnly) ? QString::fromUtf8(Datei.readAll()) : QString();
    }

    // A fresh temporary folder per test, removed with the fixture.
    QTemporaryDir Ordner;
};

TEST_P(AbsturzberichtTest, ACrashLeavesAReportThatTheNextStartFindsOnce)
{
    EXPECT_EQ(Starte(GetParam().Art), QProcess::CrashExit);
    const QString Bericht = Absturzbericht::OffenerBericht(Ordner.path());
    ASSERT_FALSE(Bericht.isEmpty());
    // Comparing the report's directory with the folder itself shows the report lies directly in
    // the folder, not in a subfolder.
    EXPECT_TRUE(QFileInfo(Bericht).absolutePath() == QFileInfo(Ordner.path()).absoluteFilePath()) << Bericht.toStdString();
    const QString Text = Lies(Bericht);
    EXPECT_TRUE(Text.contains(QStringLiteral("unerwartet beendet"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QString::fromUtf8(GetParam().ImBericht))) << Text.toStdString();
    // A backtrace with a frame of the crashed program.
    EXPECT_TRUE(Text.contains(QStringLiteral("crash_child"))) << Text.toStdString();
    // Told once.
    EXPECT_TRUE(Absturzbericht::OffenerBericht(Ordner.path()).isEmpty());
}

// The name generator uses each case's Name, so the tests read e.g.
// Absturz/AbsturzberichtTest.NullPointer.
INSTANTIATE_TEST_SUITE_P(
    Absturz, AbsturzberichtTest,
    ::testing::Values(TAbsturzCase{"NullPointer", "segv", "SIGSEGV"},
                      TAbsturzCase{"UncaughtException", "ausnahme", "Die Datei „Praxis.db“ fehlt."}),
    [](const ::testing::TestParamInfo<TAbsturzCase> &Info) { return std::string(Info.param.Name); });

class AbsturzMeldungTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Ordner.isValid());
        // Records each message and its type and answers mrOk, so no dialog waits for a click. The
        // handler in place before is kept in Vorher and put back in TearDown.
        Vorher = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType Typ, TMsgDlgButtons, int) {
            Meldungen << Msg;
            Typen << Typ;
            return int(mrOk);
        });
        Praxis.Open(Ordner.filePath(QStringLiteral("KeloData.db")), true);
        // The 3000 rows and the index make the file span many 4096-byte pages, so the damage
        // written near its end in the damage test misses the file's start.
        Praxis.ExecuteScript(QStringLiteral("CREATE TABLE Patienten (PatientenID INTEGER PRIMARY KEY, Nachname TEXT);"
                                            "CREATE INDEX Namen ON Patienten (Nachname);"
                                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                            "INSERT INTO Patienten (Nachname) SELECT 'Patient ' || i FROM n;"));
    }
    void TearDown() override { SetMessageDialogHandler(Vorher); }

    // Leaves the mark a crash would: Absturz.offen holding the local-encoded path of
    // Absturz-1.txt. The report file itself is never created.
    void MarkeSetzen()
    {
        QFile Marke(QDir(Ordner.path()).filePath(QStringLiteral("Absturz.offen")));
        ASSERT_TRUE(Marke.open(QIODevice::WriteOnly));
        Marke.write(QFile::encodeName(QDir(Ordner.path()).filePath(QStringLiteral("Absturz-1.txt"))));
    }

    QTemporaryDir Ordner;
    TADOConnection Praxis;
    QStringList Meldungen;
    QList<TMsgDlgType> Typen;
    TMessageDialogHandler Vorher;
};

// Without a mark: false and no message.
TEST_F(AbsturzMeldungTest, ANormalEndIsNotToldAtTheNextStart)
{
    EXPECT_FALSE(Absturzbericht::NachAbsturzMelden(Ordner.path(), {&Praxis}));
    EXPECT_TRUE(Meldungen.isEmpty());
}

// After the mark: exactly one message naming the report and each checked database with its
// verdict. The second call returns false because the mark was used up.
TEST_F(AbsturzMeldungTest, TheStartAfterACrashNamesTheReportAndTheCheckedDatabases)
{
    MarkeSetzen();
    EXPECT_TRUE(Absturzbericht::NachAbsturzMelden(Ordner.path(), {&Praxis}));
    ASSERT_EQ(Meldungen.size(), 1);
    EXPECT_TRUE(Meldungen[0].contains(QStringLiteral("unerwartet beendet"))) << Meldungen[0].toStdString();
    EXPECT_TRUE(Meldungen[0].contains(QStringLiteral("Absturz-1.txt"))) << Meldungen[0].toStdString();
    EXPECT_TRUE(Meldungen[0].contains(QStringLiteral("KeloData.db: in Ordnung"))) << Meldungen[0].toStdString();
    EXPECT_EQ(Typen[0], mtInformation);
    EXPECT_FALSE(Absturzbericht::NachAbsturzMelden(Ordner.path(), {&Praxis}));
}

TEST_F(AbsturzMeldungTest, ADamagedDatabaseIsNamedAndTheRestoreAdvised)
{
    // The last page (of the name index) overwritten, as a crash in the
    // middle of a write on a disk without barriers may leave it.
    const QString Datei = Praxis.FileName();
    // Closed first so the raw write goes to the file itself and no open connection keeps its own
    // copy of that page.
    Praxis.Close();
    {
        QFile Roh(Datei);
        ASSERT_TRUE(Roh.open(QIODevice::ReadWrite));
        // The write starts 100 bytes into the last 4096-byte page. For a file of S bytes it covers
        // S-3996 up to S-1996, leaving the page's first 100 bytes intact.
        ASSERT_TRUE(Roh.seek(Roh.size() - 4096 + 100));
        Roh.write(QByteArray(2000, '\x55'));
    }
    Praxis.Open(Datei);
    MarkeSetzen();
    EXPECT_TRUE(Absturzbericht::NachAbsturzMelden(Ordner.path(), {&Praxis}));
    ASSERT_EQ(Meldungen.size(), 1);
    EXPECT_TRUE(Meldungen[0].contains(QStringLiteral("KeloData.db: beschädigt"))) << Meldungen[0].toStdString();
    EXPECT_TRUE(Meldungen[0].contains(QStringLiteral("Wiederherstellen"))) << Meldungen[0].toStdString();
    // A damaged database turns the message into a warning rather than the information of a clean
    // check.
    EXPECT_EQ(Typen[0], mtWarning);
}

// A run that did not end cleanly (killed, power lost) is known at the next
// start by the mark it left; a program running beside keeps its own mark.
TEST(LaufMarke, TheStartAfterAnUncleanEndKnowsItAndAProgramRunningBesideIsLeftAlone)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // A subfolder that does not exist yet, so the first LaufBeginnen also meets a missing folder.
    const QString Ordner = Dir.filePath(QStringLiteral("Absturzberichte"));

    EXPECT_FALSE(Absturzbericht::LaufBeginnen(Ordner)) << "the first run of all";
    Absturzbericht::LaufBeenden(Ordner);
    EXPECT_FALSE(Absturzbericht::LaufBeginnen(Ordner)) << "after a clean end";

    // This run "dies" without its end; the next start (here: the same
    // process, whose mark is then older than it) knows.
    EXPECT_TRUE(Absturzbericht::LaufBeginnen(Ordner));
    // Ends the "dead" run so no mark of this process is left before the next scene.
    Absturzbericht::LaufBeenden(Ordner);

    // A mark of a process that has ended: unclean. A mark of one that runs
    // (the parent of this test): left as it is.
    QProcess Kind;
    // A short-lived child gives the pid of a process that has surely ended once waitForFinished
    // returns.
    Kind.start(QStringLiteral("sleep"), {QStringLiteral("0.2")});
    ASSERT_TRUE(Kind.waitForStarted());
    const qint64 KindPid = Kind.processId();
    ASSERT_TRUE(Kind.waitForFinished());
    const QString Tot = QDir(Ordner).filePath(QStringLiteral("Lauf-%1").arg(KindPid));
    // The parent of the test process is running for as long as the test runs.
    const QString Lebt = QDir(Ordner).filePath(QStringLiteral("Lauf-%1").arg(::getppid()));
    // Empty files are enough: only the name with the pid matters here.
    for (const QString &Marke : {Tot, Lebt}) {
        QFile F(Marke);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    // True because of the dead process's mark, which is removed; the living one's is kept.
    EXPECT_TRUE(Absturzbericht::LaufBeginnen(Ordner));
    EXPECT_FALSE(QFileInfo::exists(Tot));
    EXPECT_TRUE(QFileInfo::exists(Lebt));
    Absturzbericht::LaufBeenden(Ordner);
    // After LaufBeenden only the living process's mark remains: this run's own mark and the dead
    // one are gone.
    EXPECT_EQ(QDir(Ordner).entryList({QStringLiteral("Lauf-*")}, QDir::Files),
              QStringList{QFileInfo(Lebt).fileName()});
}

} // namespace
