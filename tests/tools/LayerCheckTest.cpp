/*
 * Checks the include rules between the program's folders, as given by the layer table in
 * docs/layers.md. TLayerRules::FromMarkdown turns that table into rows, RowOf maps a path to its
 * row, and MayInclude judges one include from one row to another. CheckSourceTree walks a folder
 * and returns TLayerViolation records. The tests run it on the real sources, on a temporary copy
 * with planted includes and files, on a list of include pairs, and on malformed tables that must
 * throw ELayerTable.
 */
#include "tools/layercheck/LayerRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

QString SourceDir()
{
    // The source root comes from the compile-time macro KELO_SOURCE_DIR, so these tests read the
    // real tree and table.
    return QStringLiteral(KELO_SOURCE_DIR);
}

QString ReadText(const QString &Path)
{
    QFile file(Path);
    // A missing or unreadable file yields an empty string instead of a failure, so a missing
    // layers.md reaches FromMarkdown as empty text.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

TLayerRules ProgramRules()
{
    // These are the rules of the real table, shared by the whole-tree test, the include pairs and
    // the row test.
    return TLayerRules::FromMarkdown(ReadText(QDir(SourceDir()).filePath(QStringLiteral("docs/layers.md"))));
}

// One described violation per line, streamed as the failure message so that a failed expectation
// lists every violation found.
std::string Listed(const std::vector<TLayerViolation> &Violations)
{
    std::string text;
    for (const TLayerViolation &violation : Violations)
        text += violation.Describe().toStdString() + "\n";
    return text;
}

void WriteText(const QString &Path, const QString &Text)
{
    // Parent folders are created first, because copied and planted files sit in nested folders
    // such as clinical/ranking.
    QDir().mkpath(QFileInfo(Path).path());
    QFile file(Path);
    // An ASSERT inside a void helper only returns from the helper, so the calling test carries on
    // after a failed write.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text)) << Path.toStdString();
    file.write(Text.toUtf8());
}

// A copy of the table and of the real folders of the lower two layers.
class LayerCheckPlanted : public ::testing::Test
{
protected:
    // Builds a small tree in the temporary folder: the table plus every .h and .cpp under core,
    // clinical/ranking, billing/rules and framework, at the same relative paths. Each planted test
    // starts from this copy.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        const QDir source(SourceDir());
        WriteText(Dir.filePath(QStringLiteral("docs/layers.md")), ReadText(source.filePath(QStringLiteral("docs/layers.md"))));
        for (const QString &folder : {QStringLiteral("core"), QStringLiteral("clinical/ranking"), QStringLiteral("billing/rules"),
                                       QStringLiteral("framework")}) {
            for (QDirIterator it(source.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                                 QDirIterator::Subdirectories);
                 it.hasNext();) {
                const QString file = it.next();
                WriteText(Dir.filePath(source.relativeFilePath(file)), ReadText(file));
            }
        }
    }

    // The line goes at the very end, so after the append its number equals LineCount of the file,
    // which the upward-include test relies on.
    void Append(const QString &File, const QString &Line)
    {
        WriteText(Dir.filePath(File), ReadText(Dir.filePath(File)) + Line + QLatin1Char('\n'));
    }

    std::vector<TLayerViolation> Check() const
    {
        // Both the table and the tree are taken from the copy, so a planted change never touches
        // the real sources.
        return CheckSourceTree(TLayerRules::FromMarkdown(ReadText(Dir.filePath(QStringLiteral("docs/layers.md")))),
                               Dir.path());
    }

    // Counts newline characters. Because Append ends with a newline, this equals the 1-based
    // number of the last line.
    int LineCount(const QString &File) const { return ReadText(Dir.filePath(File)).count(QLatin1Char('\n')); }

    QTemporaryDir Dir;
};

} // namespace

TEST(LayerCheck, TheProgramKeepsItsLayers)
{
    const TLayerRules rules = ProgramRules();
    const auto violations = CheckSourceTree(rules, SourceDir());
    // The real tree must have no violations at all; any that appear are listed in the failure.
    EXPECT_TRUE(violations.empty()) << Listed(violations);
}

TEST_F(LayerCheckPlanted, TheCopyIsCleanBeforeAnythingIsPlanted)
{
    const auto violations = Check();
    EXPECT_TRUE(violations.empty()) << Listed(violations);
}

TEST_F(LayerCheckPlanted, AnUpwardIncludeIsReportedWithFileLineAndFolders)
{
    // core is layer 1 and framework is layer 2 (see ReadsEveryRowOfTheProgramTable), so this
    // include points upward and must be the only violation.
    Append(QStringLiteral("core/KeloCurrency.cpp"), QStringLiteral("#include \"framework/KeloForms.h\""));
    const auto violations = Check();
    ASSERT_EQ(violations.size(), 1u) << Listed(violations);
    EXPECT_EQ(violations[0].File, QStringLiteral("core/KeloCurrency.cpp"));
    EXPECT_EQ(violations[0].Line, LineCount(QStringLiteral("core/KeloCurrency.cpp")));
    EXPECT_EQ(violations[0].Include, QStringLiteral("framework/KeloForms.h"));
    EXPECT_EQ(violations[0].FromFolder, QStringLiteral("core"));
    EXPECT_EQ(violations[0].ToFolder, QStringLiteral("framework"));
}

TEST_F(LayerCheckPlanted, ARelativePathDoesNotSlipThrough)
{
    // Spaces after the '#' and a relative path. The checker must still see the directive and
    // resolve the path from billing/rules to framework/KeloMdi.h before judging it.
    Append(QStringLiteral("billing/rules/Rechnungssummen.cpp"), QStringLiteral("#  include \"../../framework/KeloMdi.h\""));
    const auto violations = Check();
    ASSERT_EQ(violations.size(), 1u) << Listed(violations);
    EXPECT_EQ(violations[0].Include, QStringLiteral("framework/KeloMdi.h"));
    EXPECT_EQ(violations[0].FromFolder, QStringLiteral("billing/rules"));
}

TEST_F(LayerCheckPlanted, ASourceFileOutsideEveryLayerIsReported)
{
    WriteText(Dir.filePath(QStringLiteral("neu/Fenster.cpp")), QStringLiteral("int x;\n"));
    const auto violations = Check();
    ASSERT_EQ(violations.size(), 1u) << Listed(violations);
    EXPECT_EQ(violations[0].File, QStringLiteral("neu/Fenster.cpp"));
    EXPECT_EQ(violations[0].Line, 0);
}

TEST_F(LayerCheckPlanted, AProgramFileMayNotUseTestCode)
{
    // The tests folder exists only in the copy. Including from it in framework must be reported
    // with ToFolder set to tests.
    WriteText(Dir.filePath(QStringLiteral("tests/core/Fixture.h")), QStringLiteral("#pragma once\n"));
    Append(QStringLiteral("framework/KeloMdi.cpp"), QStringLiteral("#include \"tests/core/Fixture.h\""));
    const auto violations = Check();
    ASSERT_EQ(violations.size(), 1u) << Listed(violations);
    EXPECT_EQ(violations[0].ToFolder, QStringLiteral("tests"));
}

namespace {

struct IncludeCase
{
    // From and To are paths relative to the source root, and Allowed is the verdict expected from
    // the real table.
    const char *From;  // a file
    const char *To;    // the header it includes
    bool Allowed;
};

std::ostream &operator<<(std::ostream &Out, const IncludeCase &Case)
{
    // gtest prints a failing parameter with this operator, as "from -> to".
    return Out << Case.From << " -> " << Case.To;
}

class LayerCheckRules : public ::testing::TestWithParam<IncludeCase>
{
};

std::string CaseName(const ::testing::TestParamInfo<IncludeCase> &Info)
{
    // Test names may hold only letters, digits and '_', so every other character becomes '_'. For
    // example, "core/ADODaten.h_to_core/VarAVLTree.h" becomes
    // "core_ADODaten_h_to_core_VarAVLTree_h".
    std::string name = std::string(Info.param.From) + "_to_" + Info.param.To;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

TEST_P(LayerCheckRules, DecidesWhetherTheIncludeIsAllowed)
{
    const TLayerRules rules = ProgramRules();
    const TLayerRow *from = rules.RowOf(QString::fromLatin1(GetParam().From));
    const TLayerRow *to = rules.RowOf(QString::fromLatin1(GetParam().To));
    // Both paths must map to a row before MayInclude is asked. A path outside every row fails the
    // case instead of being judged.
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(TLayerRules::MayInclude(*from, *to), GetParam().Allowed);
}

// Each pair becomes its own test, named by CaseName.
INSTANTIATE_TEST_SUITE_P(
    ProgramTable, LayerCheckRules,
    ::testing::Values(
        // The data layer has nothing above it; the rules of two subsystems build on core alone.
        IncludeCase{"core/ADODaten.h", "core/VarAVLTree.h", true},
        IncludeCase{"core/ADODaten.cpp", "framework/KeloDialogs.h", false},
        IncludeCase{"core/KeloOptions.cpp", "framework/OptionControls.h", false},
        IncludeCase{"core/VarKey.cpp", "shell/Anwendung.h", false},
        IncludeCase{"core/ADODaten.cpp", "clinical/ranking/TCMRanking.h", false},
        IncludeCase{"clinical/ranking/TCMRanking.cpp", "core/ADOQuery.h", true},
        IncludeCase{"clinical/ranking/TCMRanking.cpp", "clinical/Patienten.h", false},
        IncludeCase{"billing/rules/Rechnungssummen.cpp", "billing/Rechnungen.h", false},
        IncludeCase{"billing/rules/Rechnungsbuchung.cpp", "clinical/ranking/TCMRanking.h", false},
        // The framework builds on the data layer, its rules included, never the other way.
        IncludeCase{"framework/KeloTCMControls.h", "clinical/ranking/TCMRanking.h", true},
        IncludeCase{"framework/KeloComCtrls.cpp", "framework/PngImageList.h", true},
        IncludeCase{"framework/Bilder.cpp", "clinical/Patienten.h", false},
        // Subsystems use layers 1 and 2, each other only where the table says.
        IncludeCase{"search/SearchConfirmation.cpp", "framework/KeloDialogs.h", true},
        IncludeCase{"acupuncture/Akupunkturtafel.cpp", "search/Search.h", false},
        IncludeCase{"clinical/Patienten.cpp", "report/ReportDocument.h", true},
        IncludeCase{"report/ReportDocument.cpp", "clinical/Patienten.h", false},
        IncludeCase{"clinical/Berichte.cpp", "billing/rules/Rechnungssummen.h", true},
        IncludeCase{"clinical/Berichte.cpp", "billing/Rechnungen.h", false},
        IncludeCase{"search/SearchEngine.cpp", "shell/Anwendung.h", false},
        // The shell and the tools may use everything below them.
        IncludeCase{"shell/Anwendung.cpp", "acupuncture/KeloAkupunkturtafeln.h", true},
        IncludeCase{"app/main.cpp", "shell/Anwendung.h", true},
        IncludeCase{"tools/demodata/DemoInvoicer.cpp", "core/ADOQuery.h", true},
        IncludeCase{"shell/Anwendung.cpp", "tools/demodata/DemoRandom.h", false}),
    CaseName);

namespace {

struct TableCase
{
    const char *Name;
    const char *Text;
};

void PrintTo(const TableCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class LayerCheckTables : public ::testing::TestWithParam<TableCase>
{
};

} // namespace

TEST_P(LayerCheckTables, AreRefused)
{
    // A malformed table must throw, not yield partial rules.
    EXPECT_THROW(TLayerRules::FromMarkdown(QString::fromUtf8(GetParam().Text)), ELayerTable);
}

// The broken tables are: no table at all, a layer cell without a leading number, a folder in two
// rows, a folder in the also column that no row defines, and two folders in one cell.
INSTANTIATE_TEST_SUITE_P(
    Tables, LayerCheckTables,
    ::testing::Values(
        TableCase{"NoTable", "# Layers\n\nNothing here.\n"},
        TableCase{"NoLayerNumber", "| folder | library | layer | also |\n|---|---|---|---|\n| `core` | `k` | data | |\n"},
        TableCase{"FolderTwice",
                  "| folder | library | layer | also |\n|---|---|---|---|\n| `core` | `k` | 1 data | |\n"
                  "| `core` | `k` | 2 x | |\n"},
        TableCase{"UnknownExtraFolder",
                  "| folder | library | layer | also |\n|---|---|---|---|\n| `core` | `k` | 1 data | `nirgends` |\n"},
        TableCase{"TwoFoldersInOneRow",
                  "| folder | library | layer | also |\n|---|---|---|---|\n| `core`, `app` | `k` | 1 data | |\n"}),
    [](const ::testing::TestParamInfo<TableCase> &Info) { return std::string(Info.param.Name); });

TEST(LayerCheck, ReadsEveryRowOfTheProgramTable)
{
    const TLayerRules rules = ProgramRules();
    // Each of these four paths must map to a row before its fields are read.
    const TLayerRow *core = rules.RowOf(QStringLiteral("core/ADODaten.cpp"));
    const TLayerRow *ui = rules.RowOf(QStringLiteral("framework/Bilder.cpp"));
    // A path under clinical/ranking maps to the clinical/ranking row at layer 1, not to the row
    // that serves other clinical files, so the more specific folder decides.
    const TLayerRow *ranking = rules.RowOf(QStringLiteral("clinical/ranking/TCMRanking.cpp"));
    const TLayerRow *shell = rules.RowOf(QStringLiteral("shell/Anwendung.cpp"));
    ASSERT_TRUE(core && ui && ranking && shell);
    EXPECT_EQ(core->Layer, 1);
    EXPECT_EQ(ranking->Layer, 1);
    EXPECT_EQ(ranking->Folder, QStringLiteral("clinical/ranking"));
    EXPECT_EQ(ui->Layer, 2);
    EXPECT_EQ(shell->Layer, 4);
    EXPECT_EQ(core->Library, QStringLiteral("kelo_core"));
    // A file in the root that lies under no folder of the table has no row.
    EXPECT_EQ(rules.RowOf(QStringLiteral("README.md")), nullptr);
}
