// The command line of kelo-databuild: exit codes and where the messages go.

#include "tests/data/ReferenceDataFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Result of one run of the tool: its exit code and both output streams, decoded with the local
// 8-bit codec.
struct TRun
{
    int exitCode;
    QString out, err;
};

// Starts the binary named by the KELO_DATABUILD_TOOL macro and waits up to sixty seconds. A
// timeout only fails the expectation, and the exit code and output are still returned as they
// stand.
TRun runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(KELO_DATABUILD_TOOL), arguments);
    EXPECT_TRUE(tool.waitForFinished(60000));
    return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardOutput()), QString::fromLocal8Bit(tool.readAllStandardError())};
}

class DataBuildTool : public ::testing::Test
{
protected:
    // Each test gets its own temporary folder, which QTemporaryDir removes again when the fixture
    // is destroyed.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(DataBuildTool, BuildsAndReportsTheOutputFolder)
{
    TReferenceData::complete().writeTo(dir.filePath("data"));
    const TRun run = runTool({dir.filePath("data"), dir.filePath("out")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(dir.filePath("out")));
    EXPECT_TRUE(QFileInfo(dir.filePath("out/DEU/KeloLng.db")).isFile());
}

TEST_F(DataBuildTool, RefusedDataGiveExitCodeOneAndTheMessage)
{
    TReferenceData files = TReferenceData::complete();
    files.replace("tcm/TCMBegriffsrelationen.tsv", "\tHerz-Feuer", "\tHerzfeuer");
    files.writeTo(dir.filePath("data"));
    const TRun run = runTool({dir.filePath("data"), dir.filePath("out")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kelo-databuild: tcm/TCMBegriffsrelationen.tsv:2: Unbekannter TCM-Begriff")))
        << run.err.toStdString();
}

TEST_F(DataBuildTool, WrongCallShowsTheUsage)
{
    // Each of these is a wrong call that must give exit code 2 and the usage text: no arguments, a
    // single argument, and a trailing --pictures with no folder after it.
    for (const QStringList &arguments : {QStringList{}, QStringList{"eins"}, QStringList{"a", "b", "--pictures"}}) {
        const TRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("Aufruf: kelo-databuild")));
    }
}

TEST_F(DataBuildTool, MissingPictureFolderIsRefused)
{
    TReferenceData::complete().writeTo(dir.filePath("data"));
    // The picture folder "keine" is never created, so the tool must refuse to build and name the
    // picture folder in its message.
    const TRun run = runTool({"--pictures", dir.filePath("keine"), dir.filePath("data"), dir.filePath("out")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Bilderordner"))) << run.err.toStdString();
}

} // namespace
