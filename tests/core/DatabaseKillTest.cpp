// A writer process is killed (SIGKILL) at random moments while it commits
// transactions through the database layer; after every kill the file must
// be whole and hold exactly the rounds that were committed.
#include "core/ADOConnection.h"
#include "core/SqliteStatement.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <random>

namespace {

// As the writer: round n posts 1 + n % 4 rows.
int RowsOfRound(int Round)
{
    return 1 + Round % 4;
}

struct TFileState
{
    QString Integrity;
    std::map<int, std::vector<int>> PartsOfRound;  // Runde → Teil values in order
    int Stand = -1;
};

TFileState ReadBack(const QString &Path)
{
    // Opening for writing first, as the program would: a journal left by
    // the killed writer is rolled back here.
    TADOConnection connection;
    connection.Open(Path);
    TFileState state;
    TSqliteStatement integrity(connection.Handle(), QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (integrity.step())
        lines << integrity.column(0).toString();
    state.Integrity = lines.join(QLatin1Char('\n'));
    TSqliteStatement rows(connection.Handle(), QStringLiteral("SELECT Runde, Teil FROM Zeilen ORDER BY ZeileID"));
    while (rows.step())
        state.PartsOfRound[rows.column(0).toInt()].push_back(rows.column(1).toInt());
    TSqliteStatement stand(connection.Handle(), QStringLiteral("SELECT Runde FROM Stand"));
    if (stand.step())
        state.Stand = stand.column(0).toInt();
    return state;
}

TEST(DatabaseKill, EveryAcknowledgedRoundSurvivesAKillAndNoRoundIsHalfThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Kill.db"));
    {
        TADOConnection connection;
        connection.Open(path, true);
        connection.ExecuteScript(QStringLiteral(
            "CREATE TABLE Zeilen (ZeileID INTEGER PRIMARY KEY AUTOINCREMENT, Runde INTEGER, Teil INTEGER, Text TEXT);"
            "CREATE TABLE Stand (Runde INTEGER); INSERT INTO Stand VALUES (0);"));
    }

    // Half the kills the writer deals itself at a random step of its work
    // (after a begin, a post, the counter update or a commit, before the
    // acknowledgement), so every place inside a round is reached whatever
    // the machine's speed. The other half come from here after a random
    // number of acknowledged rounds and a random pause, and so land also
    // inside the engine's commit. Whatever the moment, the checks hold.
    std::mt19937 random(20260312);
    std::uniform_int_distribution<int> stepsBeforeKill(1, 60);
    std::uniform_int_distribution<int> roundsBeforeKill(1, 8);
    std::uniform_int_distribution<int> pauseMicroseconds(0, 3000);
    constexpr int Kills = 16;
    int nextRound = 1;
    int acknowledged = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const bool fromInside = kill % 2 == 0;
        const int steps = fromInside ? stepsBeforeKill(random) : 0;
        QProcess writer;
        writer.start(QStringLiteral(DB_KILL_WRITER), {path, QString::number(nextRound), QString::number(steps)});
        ASSERT_TRUE(writer.waitForStarted());
        QByteArray output;
        if (fromInside) {
            ASSERT_TRUE(writer.waitForFinished(60000));
        } else {
            const int wanted = roundsBeforeKill(random);
            while (output.count('\n') < wanted) {
                ASSERT_TRUE(writer.state() == QProcess::Running || writer.bytesAvailable() > 0)
                    << "the writer stopped: " << writer.readAllStandardError().toStdString();
                writer.waitForReadyRead(60000);
                output += writer.readAllStandardOutput();
            }
            QThread::usleep(static_cast<unsigned long>(pauseMicroseconds(random)));
            writer.kill();
            ASSERT_TRUE(writer.waitForFinished(60000));
        }
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();
        // Rounds acknowledged in the last instant before the kill count too.
        output += writer.readAllStandardOutput();
        for (const QByteArray &line : output.split('\n'))
            if (!line.isEmpty())
                acknowledged = std::max(acknowledged, line.toInt());

        const TFileState state = ReadBack(path);
        EXPECT_EQ(state.Integrity, QStringLiteral("ok"));
        // Every round up to the last acknowledged one is there, whole.
        for (int round = 1; round <= acknowledged; ++round) {
            const auto found = state.PartsOfRound.find(round);
            ASSERT_NE(found, state.PartsOfRound.end()) << "acknowledged round " << round << " is lost";
            std::vector<int> whole(static_cast<size_t>(RowsOfRound(round)));
            std::iota(whole.begin(), whole.end(), 1);
            EXPECT_EQ(found->second, whole) << "round " << round;
        }
        // Beyond it at most the round whose commit finished just before the
        // kill took its acknowledgement, and that one whole as well.
        const int last = state.PartsOfRound.empty() ? 0 : state.PartsOfRound.rbegin()->first;
        EXPECT_LE(last, acknowledged + 1);
        if (last == acknowledged + 1) {
            EXPECT_EQ(state.PartsOfRound.rbegin()->second.size(), static_cast<size_t>(RowsOfRound(last)));
        }
        EXPECT_EQ(state.PartsOfRound.size(), static_cast<size_t>(last));
        // The counter row belongs to the same transactions.
        EXPECT_EQ(state.Stand, last);
        nextRound = last + 1;
        acknowledged = last;
    }
}

} // namespace
