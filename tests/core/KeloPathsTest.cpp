/*
 * Checks how KeloPaths decides where the practice data lives and what it reports about it.
 * ChooseDataFolder gets a lookup lambda that maps folder paths to TOrdnerZustand values, so no
 * disk is touched. SchreibschutzProblem turns a list of TSchreibzugriff entries into the German
 * start-up message. OrdnerBeschreibbar, PortableForm, DeliveredFolder and the user-folder
 * functions run against real temporary folders and the XDG environment variables. Each test that
 * changes permissions or environment variables sets them back before it ends.
 */
#include "core/KeloPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

#include <unistd.h>

namespace {

using KeloPaths::TOrdnerZustand;

// The folders as the test describes them; any other folder does not exist.
struct FolderCase
{
    const char *Name;
    // Passed to ChooseDataFolder as whether the program folder itself can be written; true makes
    // every case choose "beside".
    bool ProgramWritable;
    TOrdnerZustand Beside;  // /opt/kelo/Daten/
    TOrdnerZustand User;    // /home/anna/.local/share/Kelo/Daten/
    const char *Chosen;     // "beside" or "user"
    const char *Problem;    // a part of the message; empty: none
};

// Lets GoogleTest print a failing parameter by its case name instead of dumping the struct's
// bytes.
void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.Name;
}

// Value-initialised, so all four flags are false; the lookup also returns it for any folder not in
// the map.
constexpr TOrdnerZustand Missing{};
// Going by the cases, clearing the second flag gives the "cannot be read" message and clearing the
// third gives the "may not write" message. The fourth flag separates a folder holding data from an
// empty one.
constexpr TOrdnerZustand Empty{true, true, true, false};
constexpr TOrdnerZustand WithData{true, true, true, true};
constexpr TOrdnerZustand WithDataReadOnly{true, true, false, true};
constexpr TOrdnerZustand EmptyReadOnly{true, true, false, false};
constexpr TOrdnerZustand Unreadable{true, false, false, false};

class DataFolderChoice : public ::testing::TestWithParam<FolderCase>
{
};

// Only the two folders in the map exist. The keys end in "Daten/" with a trailing slash, so
// ChooseDataFolder must ask with exactly that spelling; any other spelling reads as Missing.
TEST_P(DataFolderChoice, UsesTheDataThatExistsAndSaysWhyWhenItCannot)
{
    const FolderCase &c = GetParam();
    const QString program = QStringLiteral("/opt/kelo");
    const QString user = QStringLiteral("/home/anna/.local/share/Kelo");
    const QMap<QString, TOrdnerZustand> folders{{QStringLiteral("/opt/kelo/Daten/"), c.Beside},
                                                {QStringLiteral("/home/anna/.local/share/Kelo/Daten/"), c.User}};
    const KeloPaths::TDatenordner choice = KeloPaths::ChooseDataFolder(
        program, c.ProgramWritable, user, [&](const QString &folder) { return folders.value(folder, Missing); });

    // Any Chosen text other than "beside" selects the user folder.
    const QString expected = QString::fromLatin1(c.Chosen) == QLatin1String("beside")
                                 ? QStringLiteral("/opt/kelo/Daten/")
                                 : QStringLiteral("/home/anna/.local/share/Kelo/Daten/");
    EXPECT_EQ(choice.Ordner, expected);
    // An empty C string, whose first character is the terminator, means the choice must carry no
    // problem text at all.
    if (!*c.Problem) {
        EXPECT_TRUE(choice.Problem.isEmpty()) << choice.Problem.toStdString();
        return;
    }
    // The case's text only has to appear somewhere in the message. The message must also quote the
    // chosen folder between „ and “.
    EXPECT_TRUE(choice.Problem.contains(QString::fromUtf8(c.Problem))) << choice.Problem.toStdString();
    // It says where the data is.
    EXPECT_TRUE(choice.Problem.contains(QStringLiteral("\u201E") + expected + QStringLiteral("\u201C")))
        << choice.Problem.toStdString();
}

// The name generator uses Name, so every name must be unique and usable as a test name. Example:
// InstalledWithEmptyReadOnlyFolderBeside has an empty read-only folder beside and data in the user
// folder, so the user folder wins with no problem. In InstalledWithWritableDataAndAUserFolder,
// writable data beside wins even though the user folder holds data too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderChoice,
    ::testing::Values(
        // a writable program folder keeps its data beside it
        FolderCase{"PortableFirstStart", true, Missing, Missing, "beside", ""},
        FolderCase{"PortableWithData", true, WithData, Missing, "beside", ""},
        FolderCase{"PortableUnreadable", true, Unreadable, Missing, "beside", "kann nicht gelesen werden"},
        // an installed program uses the practice's data beside it when it can write there
        FolderCase{"InstalledWithWritableData", false, WithData, Missing, "beside", ""},
        FolderCase{"InstalledWithWritableDataAndAUserFolder", false, WithData, WithData, "beside", ""},
        FolderCase{"InstalledWithReadOnlyData", false, WithDataReadOnly, Missing, "beside",
                   "darf Ihr Benutzer nicht schreiben"},
        FolderCase{"InstalledWithUnreadableData", false, Unreadable, Missing, "beside", "kann nicht gelesen werden"},
        // otherwise the user's application-data folder
        FolderCase{"InstalledFirstStart", false, Missing, Missing, "user", ""},
        FolderCase{"InstalledWithEmptyFolderBeside", false, Empty, Missing, "user", ""},
        FolderCase{"InstalledWithEmptyReadOnlyFolderBeside", false, EmptyReadOnly, WithData, "user", ""},
        FolderCase{"InstalledUserFolderUnreadable", false, Missing, Unreadable, "user", "kann nicht gelesen werden"}),
    [](const auto &info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// A data folder that cannot be written is said at the start.

using KeloPaths::TSchreibzugriff;

struct WriteCase
{
    const char *Name;
    // Going by the cases, a false last flag names the file's folder. A false middle flag with a
    // true last flag names the file itself.
    QList<TSchreibzugriff> Files;
    // Expected bullet lines in order. In ReadOnlyMedium, the two files in /praxis/Daten/ share one
    // line listing both names, and the DEU folder gets its own line.
    QStringList Lines;  // the lines naming what cannot be written, in order; none: no message
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.Name;
}

class WriteProtection : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(WriteProtection, NamesEveryFolderAndFileThatCannotBeWrittenAndWhatToDo)
{
    const WriteCase &c = GetParam();
    const QString message = KeloPaths::SchreibschutzProblem(c.Files);
    if (c.Lines.isEmpty()) {
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        return;
    }
    QStringList lines = message.split(QLatin1Char('\n'));
    // Asserting the size first keeps mid() from quietly returning fewer lines than expected.
    ASSERT_GE(lines.size(), c.Lines.size() + 3) << message.toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("KeloProfessional kann in diesen Daten keine \u00C4nderung speichern:"));
    EXPECT_EQ(lines.mid(1, c.Lines.size()), c.Lines) << message.toStdString();
    // What it means and what to do.
    EXPECT_TRUE(message.contains(QStringLiteral("jedes Speichern wird abgewiesen"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Bitte geben Sie Ihrem Benutzer Schreibrechte"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("\u201EDatenbanken\u201C"))) << message.toStdString();
}

// Both flags are true, so these three never appear in the message.
const TSchreibzugriff DataWritable{QStringLiteral("/praxis/Daten/KeloData.db"), true, true};
const TSchreibzugriff PictureWritable{QStringLiteral("/praxis/Daten/KeloPicture.db"), true, true};
const TSchreibzugriff LanguageWritable{QStringLiteral("/praxis/Daten/DEU/KeloLng.db"), true, true};

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteProtection,
    ::testing::Values(
        WriteCase{"AllWritable", {DataWritable, PictureWritable, LanguageWritable}, {}},
        WriteCase{"NothingConnected", {}, {}},
        // a folder that takes no journal is named once, with the files it holds
        WriteCase{"ReadOnlyMedium",
                  {{QStringLiteral("/praxis/Daten/KeloData.db"), false, false},
                   {QStringLiteral("/praxis/Daten/KeloPicture.db"), false, false},
                   {QStringLiteral("/praxis/Daten/DEU/KeloLng.db"), false, false}},
                  {QStringLiteral("\u2022 In den Ordner \u201E/praxis/Daten/\u201C darf Ihr Benutzer nicht schreiben "
                                  "(betrifft KeloData.db, KeloPicture.db)."),
                   QStringLiteral("\u2022 In den Ordner \u201E/praxis/Daten/DEU/\u201C darf Ihr Benutzer nicht schreiben "
                                  "(betrifft KeloLng.db).")}},
        WriteCase{"FolderWithoutWriteRightWritableFiles",
                  {{QStringLiteral("/praxis/Daten/KeloData.db"), true, false}, PictureWritable, LanguageWritable},
                  {QStringLiteral("\u2022 In den Ordner \u201E/praxis/Daten/\u201C darf Ihr Benutzer nicht schreiben "
                                  "(betrifft KeloData.db).")}},
        // a write-protected file in a writable folder is named by its path
        WriteCase{"OneWriteProtectedFile",
                  {DataWritable, PictureWritable, {QStringLiteral("/praxis/Daten/DEU/KeloLng.db"), false, true}},
                  {QStringLiteral("\u2022 Die Datei \u201E/praxis/Daten/DEU/KeloLng.db\u201C ist "
                                  "schreibgesch\u00FCtzt.")}},
        WriteCase{"AFolderAndAFileElsewhere",
                  {{QStringLiteral("/praxis/Daten/KeloData.db"), false, false},
                   {QStringLiteral("/mnt/bilder/KeloPicture.db"), false, true}, LanguageWritable},
                  {QStringLiteral("\u2022 In den Ordner \u201E/praxis/Daten/\u201C darf Ihr Benutzer nicht schreiben "
                                  "(betrifft KeloData.db)."),
                   QStringLiteral("\u2022 Die Datei \u201E/mnt/bilder/KeloPicture.db\u201C ist "
                                  "schreibgesch\u00FCtzt.")}}),
    [](const auto &info) { return std::string(info.param.Name); });

// The probe must leave the folder empty, hidden entries included. A path that does not exist and a
// path to a regular file both count as not writable.
TEST(WriteProtection, AFolderIsWritableWhenAFileCanBeMadeInItAndTheProbeLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(KeloPaths::OrdnerBeschreibbar(dir.path()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(KeloPaths::OrdnerBeschreibbar(dir.filePath(QStringLiteral("fehlt"))));
    QFile file(dir.filePath(QStringLiteral("Datei")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(KeloPaths::OrdnerBeschreibbar(file.fileName()));
}

// Root ignores permission bits, so the check would be meaningless when run as root.
TEST(WriteProtection, AFolderWithoutWriteRightIsNotWritable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Daten"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Owner read and execute only: the folder can be listed and entered but nothing can be created
    // in it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(KeloPaths::OrdnerBeschreibbar(folder));
    // Gives write permission back before the temporary folder is removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// ---------------------------------------------------------------------------
// A program installed by a package finds its delivered data under share/ and
// keeps the practice in the user's folders, even where root could write
// beside it; a folder with the delivered data beside the program (a build
// tree, a portable copy) stays portable.

struct InstallCase
{
    const char *Name;
    bool Beside;     // bin/Standarddaten exists
    bool Installed;  // share/keloprofessional/Standarddaten exists
    // Passed to PortableForm as its second argument.
    bool Writable;   // the program's folder can be written
    // Going by the cases, bin/Standarddaten makes the program portable. Without it, a share/ copy
    // makes it installed even when the folder is writable; without either, writability decides.
    bool Portable;
    // Where DeliveredFolder must point. This is bin/Standarddaten unless only the share/ copy
    // exists.
    const char *Delivered;  // relative to the root
};

void PrintTo(const InstallCase &c, std::ostream *os)
{
    *os << c.Name;
}

class InstalledProgram : public ::testing::TestWithParam<InstallCase>
{
};

TEST_P(InstalledProgram, UsesTheUsersFoldersAndTheDeliveredDataUnderShare)
{
    const InstallCase &c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    if (c.Beside)
        ASSERT_TRUE(QDir().mkpath(bin + QStringLiteral("/Standarddaten")));
    if (c.Installed)
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("share/keloprofessional/Standarddaten"))));
    EXPECT_EQ(KeloPaths::PortableForm(bin, c.Writable), c.Portable);
    // cleanPath normalises the returned path, so separators or dot segments in it do not affect
    // the comparison with the root-based path.
    EXPECT_EQ(QDir::cleanPath(KeloPaths::DeliveredFolder(bin)), root.filePath(QString::fromLatin1(c.Delivered)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledProgram,
    ::testing::Values(InstallCase{"BuildTree", true, false, true, true, "bin/Standarddaten"},
                      InstallCase{"PortableCopyOnAStick", true, false, true, true, "bin/Standarddaten"},
                      InstallCase{"PackageRunByAUser", false, true, false, false, "share/keloprofessional/Standarddaten"},
                      InstallCase{"PackageRunByRoot", false, true, true, false, "share/keloprofessional/Standarddaten"},
                      InstallCase{"CopyBesideWinsOverTheInstalledOne", true, true, true, true, "bin/Standarddaten"},
                      InstallCase{"NothingDeliveredButWritable", false, false, true, true, "bin/Standarddaten"},
                      InstallCase{"ReadOnlyFolderWithoutDelivery", false, false, false, false, "bin/Standarddaten"}),
    [](const auto &info) { return std::string(info.param.Name); });

// The XDG variables are saved first and pointed at a temporary home. The config folder must exist
// after userConfigFolder is called.
TEST(UserFolders, FollowTheXdgHomesAndAreNamedByTheProgram)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("daten")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("konfig")).toUtf8());
    EXPECT_EQ(KeloPaths::userDataFolder(), home.filePath(QStringLiteral("daten/KeloProfessional")));
    EXPECT_EQ(KeloPaths::userConfigFolder(), home.filePath(QStringLiteral("konfig/KeloProfessional")));
    EXPECT_TRUE(QFileInfo(KeloPaths::userConfigFolder()).isDir());
    // qgetenv returns a null array for an unset variable, so an unset variable is unset again
    // rather than set to empty.
    data.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", data);
    config.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", config);
}

} // namespace
