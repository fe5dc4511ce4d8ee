// The short form of the monkey test in the test run: each module and tool
// window of the program, opened as the program opens it, gets a fixed number
// of random input steps with a fixed seed on a small demo practice; the case
// fails on a message or exception with an internal text, on damage in the
// databases afterwards, and of course on a crash. Bounded by steps, so that
// the result never depends on the speed of the machine. The long form is
// kelo-monkey (README, "Monkey-Test").

#include "tests/support/CaseNames.h"
#include "tools/monkey/MonkeyPractice.h"
#include "tools/monkey/MonkeyRun.h"
#include "tools/monkey/MonkeyWindows.h"

#include <QDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

struct TMonkeyCase
{
    const char *Window;
    quint64 Seed;
    // A finding of this seed that is known and not fixed yet, because the
    // code at fault is being changed elsewhere: the case reports it and is
    // skipped while it shows, and runs as any other once it is gone.
    const char *Known = nullptr;
    const char *KnownText = nullptr;  // a piece of the finding's text
};

void PrintTo(const TMonkeyCase &Case, std::ostream *Out) { *Out << Case.Window << " Startwert " << Case.Seed; }

constexpr int Steps = 150;

// Every window the main window and the navigator open; the catalog windows
// as the trees of the modules open them.
const TMonkeyCase Cases[] = {
    {"Patienten", 1},
    {"Terminkalender", 1},
    {"Rechnungswesen", 1},
    {"Abrechnungsziffern", 1},
    {"Optionen", 1},
    {"Theorie", 1},
    {"Hilfe", 1},
    {"Tutorial", 1},
    {"Navigator", 1},
    {"Katalog", 1},
    {"TCMDiagnostik", 1},
    {"TCMInformationen", 1},
    {"Uebersicht", 1},
    {"Punktrecherche", 1},
    {"Akupunkturtafeln", 1},
    {"Punktinformationen", 1},
    {"Hilfeseite", 1},
    {"Suche", 1},
    {"Datensicherung", 1},
    {"Info", 1},
    {"Mahnlauf", 1},
    {"Rechnungsexport", 1},
};

class Monkey : public ::testing::TestWithParam<TMonkeyCase>
{
protected:
    // One demo practice for the test program; every case works on a copy.
    static void SetUpTestSuite()
    {
        Scratch = new TScratchFolder;
        ASSERT_TRUE(Scratch->isValid());
        PrepareSandbox(Scratch->filePath(QStringLiteral("Benutzer")));
        QString Error;
        Demo = TMonkeyPractice::MakeDemo(Scratch->filePath(QStringLiteral("Demo")), 60, Error);
        ASSERT_FALSE(Demo.isEmpty()) << Error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete Scratch;
        Scratch = nullptr;
    }

    static TScratchFolder *Scratch;
    static QString Demo;
};

TScratchFolder *Monkey::Scratch = nullptr;
QString Monkey::Demo;

TEST_P(Monkey, FindsNothingInTheWindow)
{
    const TMonkeyCase &Case = GetParam();
    const TMonkeyWindow *Window = FindMonkeyWindow(QString::fromUtf8(Case.Window));
    ASSERT_NE(Window, nullptr) << Case.Window;
    TMonkeyLimits Limits;
    Limits.Steps = Steps;
    const TMonkeyResult Result = TMonkey(*Window, Case.Seed, Limits).Run(Demo, TMonkeyPractice::DemoToday());
    ASSERT_TRUE(Result.Error.isEmpty()) << Result.Error.toStdString();
    EXPECT_GE(Result.Steps, Steps) << "the run ended early without a finding";
    EXPECT_TRUE(Result.OldDamage.empty()) << "the demo practice is damaged before the run: "
                                          << Result.OldDamage.front().Text.toStdString();
    if (Case.Known && !Result.Findings.empty()) {
        bool OnlyKnown = true;
        for (const TMonkeyFinding &Finding : Result.Findings)
            OnlyKnown = OnlyKnown && Finding.Text.contains(QString::fromUtf8(Case.KnownText));
        if (OnlyKnown)
            GTEST_SKIP() << Case.Known << "\n" << Result.Report().toStdString();
    }
    EXPECT_TRUE(Result.Findings.empty()) << Result.Report().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fenster, Monkey, ::testing::ValuesIn(Cases), KeloTest::PrintedName());

// Every window of the program is in the table, and every entry of the table
// is a window of the tool.
TEST(MonkeyCases, CoverEveryWindowOfTheTool)
{
    QStringList Tool, Table;
    for (const TMonkeyWindow &Window : MonkeyWindows())
        Tool << Window.Name;
    for (const TMonkeyCase &Case : Cases)
        Table << QString::fromUtf8(Case.Window);
    EXPECT_EQ(Table, Tool);
}

} // namespace
