// kelo-demodata as a user calls it: it writes into a copy of the delivered
// databases, and it refuses a file that holds patients already.

#include "tests/tools/DemoPracticeFixture.h"

#include <QProcess>

namespace {

// Exit code and both output streams of one finished run, with the streams decoded by the local
// 8-bit codec.
struct TRun
{
    int exitCode;
    QString out, err;
};

TRun runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(KELO_DEMODATA_TOOL), arguments);
    // The wait is capped at 120000 ms, which is two minutes. A timeout only fails this
    // expectation, and the exit code and output are still read afterwards.
    EXPECT_TRUE(tool.waitForFinished(120000));
    return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardOutput()), QString::fromLocal8Bit(tool.readAllStandardError())};
}

// Counts the Patienten rows by opening the file directly, so the count does not depend on what the
// tool reports about itself.
int patients(const QString &dataFile)
{
    TADOConnection data;
    data.Open(dataFile);
    return static_cast<int>(queryNumber(data, "SELECT Count(*) FROM Patienten"));
}

TEST(DemoTool, FillsACopyAndRefusesToAddToExistingPatientsUnlessForced)
{
    TStandarddatenCopy copy;
    ASSERT_TRUE(copy.valid());
    // A fixed seed and ten patients on a fresh copy: the tool must exit 0, report "10 Patienten",
    // and the file must then hold exactly 10.
    const TRun first = runTool({"--seed", "5", "--patients", "10", copy.dataFile()});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("10 Patienten"))) << first.out.toStdString();
    EXPECT_EQ(patients(copy.dataFile()), 10);

    // Without --force, a file that already holds patients is refused with exit code 1, the message
    // names the 10 found, and nothing is added.
    const TRun again = runTool({"--patients", "10", copy.dataFile()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("enth\u00E4lt schon 10 Patienten"))) << again.err.toStdString();
    EXPECT_EQ(patients(copy.dataFile()), 10);

    // With --force and another seed, ten more patients are added to the ten already there, so the
    // count becomes 20.
    const TRun forced = runTool({"--force", "--seed", "6", "--patients", "10", copy.dataFile()});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(patients(copy.dataFile()), 20);
}

TEST(DemoTool, RefusesAFileThatIsNoPracticeDatabase)
{
    TStandarddatenCopy copy;
    ASSERT_TRUE(copy.valid());
    // The language file given as the practice file.
    const TRun run = runTool({"--lng", copy.languageFile(), copy.languageFile()});
    // This refusal shares exit code 1 with the filled file but carries its own message.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("ist keine Praxisdatenbank"))) << run.err.toStdString();
}

TEST(DemoTool, WrongCallShowsTheUsage)
{
    // A call the tool rejects exits with 2, not 1, and prints the usage text on stderr.
    const TRun run = runTool({"--patients", "5", "KeloData.db"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Aufruf: kelo-demodata"))) << run.err.toStdString();
}

} // namespace
