#include "core/KeloPaths.h"

#include <QMap>
#include <gtest/gtest.h>

#include <ostream>

namespace {

using KeloPaths::TOrdnerZustand;

// The folders as the test describes them; any other folder does not exist.
struct FolderCase
{
    const char *Name;
    bool ProgramWritable;
    TOrdnerZustand Beside;  // /opt/kelo/Daten/
    TOrdnerZustand User;    // /home/anna/.local/share/Kelo/Daten/
    const char *Chosen;     // "beside" or "user"
    const char *Problem;    // a part of the message; empty: none
};

void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.Name;
}

constexpr TOrdnerZustand Missing{};
constexpr TOrdnerZustand Empty{true, true, true, false};
constexpr TOrdnerZustand WithData{true, true, true, true};
constexpr TOrdnerZustand WithDataReadOnly{true, true, false, true};
constexpr TOrdnerZustand EmptyReadOnly{true, true, false, false};
constexpr TOrdnerZustand Unreadable{true, false, false, false};

class DataFolderChoice : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(DataFolderChoice, UsesTheDataThatExistsAndSaysWhyWhenItCannot)
{
    const FolderCase &c = GetParam();
    const QString program = QStringLiteral("/opt/kelo");
    const QString user = QStringLiteral("/home/anna/.local/share/Kelo");
    const QMap<QString, TOrdnerZustand> folders{{QStringLiteral("/opt/kelo/Daten/"), c.Beside},
                                                {QStringLiteral("/home/anna/.local/share/Kelo/Daten/"), c.User}};
    const KeloPaths::TDatenordner choice = KeloPaths::ChooseDataFolder(
        program, c.ProgramWritable, user, [&](const QString &folder) { return folders.value(folder, Missing); });

    const QString expected = QString::fromLatin1(c.Chosen) == QLatin1String("beside")
                                 ? QStringLiteral("/opt/kelo/Daten/")
                                 : QStringLiteral("/home/anna/.local/share/Kelo/Daten/");
    EXPECT_EQ(choice.Ordner, expected);
    if (!*c.Problem) {
        EXPECT_TRUE(choice.Problem.isEmpty()) << choice.Problem.toStdString();
        return;
    }
    EXPECT_TRUE(choice.Problem.contains(QString::fromUtf8(c.Problem))) << choice.Problem.toStdString();
    // It says where the data is.
    EXPECT_TRUE(choice.Problem.contains(QStringLiteral("\u201E") + expected + QStringLiteral("\u201C")))
        << choice.Problem.toStdString();
}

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

} // namespace
