// Writes through the database layer until it is killed: each round is one
// transaction that posts a few rows through a dataset and updates a counter
// row, and only after CommitTrans has returned is the round's number
// written to stdout. The kill test kills it at arbitrary moments and checks
// that every acknowledged round is in the file and no round is half there.
//
//   db_kill_writer <database> <first round> <steps>
//
// With steps > 0 the writer kills itself (SIGKILL) at that step: every
// begin, post, update and commit is a step, so the test can place a kill
// anywhere inside a round without relying on timing; with 0 it runs until
// it is killed from outside.
//
// Round n posts RowsOfRound(n) rows into Zeilen (Runde = n, Teil = 1 …) and
// sets Stand.Runde := n; every fifth round adds its last row in a nested
// transaction (a savepoint) to exercise that path as well.
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

int StepsLeft = 0;

void Step()
{
    if (StepsLeft > 0 && --StepsLeft == 0)
        ::raise(SIGKILL);
}

int RowsOfRound(int Round)
{
    return 1 + Round % 4;
}

void PostRow(TADOQuery &Zeilen, int Round, int Teil)
{
    Zeilen.Append();
    Zeilen.FieldByName(QStringLiteral("Runde"))->SetAsInteger(Round);
    Zeilen.FieldByName(QStringLiteral("Teil"))->SetAsInteger(Teil);
    Zeilen.FieldByName(QStringLiteral("Text"))->SetAsString(QString(200, QChar(u'a' + Teil)));
    Zeilen.Post();
}

void Acknowledge(int Round)
{
    // Straight to the pipe: what write() has handed over survives the kill.
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%d\n", Round);
    if (::write(STDOUT_FILENO, line, static_cast<size_t>(length)) != length)
        std::_Exit(3);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    StepsLeft = std::atoi(argv[3]);
    try {
        TADOConnection connection;
        connection.Open(QString::fromLocal8Bit(argv[1]));
        TADOQuery zeilen(&connection);
        zeilen.SetSQL(QStringLiteral("SELECT * FROM Zeilen WHERE ZeileID=0"));
        zeilen.Open();
        TADOQuery stand(&connection);
        stand.SetSQL(QStringLiteral("UPDATE Stand SET Runde=:Runde"));
        for (int round = std::atoi(argv[2]);; ++round) {
            connection.BeginTrans();
            Step();
            const int rows = RowsOfRound(round);
            for (int teil = 1; teil <= rows; ++teil) {
                const bool nested = round % 5 == 0 && teil == rows;
                if (nested) {
                    connection.BeginTrans();
                    Step();
                }
                PostRow(zeilen, round, teil);
                Step();
                if (nested) {
                    connection.CommitTrans();
                    Step();
                }
            }
            stand.ParamByName(QStringLiteral("Runde")).SetValue(round);
            stand.ExecSQL();
            Step();
            connection.CommitTrans();
            Step();
            Acknowledge(round);
        }
    } catch (const EDatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
}
