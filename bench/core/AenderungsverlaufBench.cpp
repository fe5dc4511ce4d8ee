// What keeping the earlier version costs a save: a finding text replaced as
// the findings window replaces it (delete and insert in one transaction), in
// a practice file with and without the history's triggers. Budget: the
// version adds at most 1 ms per save.
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/KeloSchema.h"

#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times replacing one finding text in a fresh practice database, once after dropping every trigger
// and once with the triggers in place. The difference between the two is the cost of keeping the
// history. BefundErsetzen creates the schema, fills it through Fuellen and, for argument 0, strips
// the triggers through Ohne. Each iteration then deletes and reinserts rubric 2 of one interview
// inside a transaction.
constexpr int Befragungen = 2000;

void Fuellen(TADOConnection &Daten)
{
    Daten.BeginTrans();
    TADOQuery Neu(&Daten);
    Neu.SetSQL(QStringLiteral("INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (:B, :R, :T)"));
    // 2,000 interviews with 5 rubrics each give 10,000 rows, inserted through one query inside one
    // transaction.
    for (int B = 1; B <= Befragungen; ++B)
        for (int R = 1; R <= 5; ++R) {
            Neu.ParamByName(QStringLiteral("B")).SetValue(B);
            Neu.ParamByName(QStringLiteral("R")).SetValue(R);
            Neu.ParamByName(QStringLiteral("T")).SetValue(QStringLiteral("Zunge blass, dünner weißer Belag, Puls schwach %1").arg(B));
            Neu.ExecSQL();
        }
    Daten.CommitTrans();
}

void Ohne(TADOConnection &Daten)
{
    TADOQuery Trigger(&Daten);
    Trigger.SetSQL(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'"), TSqlDialect::SQLite);
    Trigger.Open();
    // The names are collected and the cursor closed before any DROP runs, so sqlite_master is not
    // changed while it is being read.
    QStringList Namen;
    for (; !Trigger.Eof(); Trigger.Next())
        Namen << Trigger.Fields(0)->AsString();
    Trigger.Close();
    for (const QString &Name : Namen)
        Daten.ExecuteScript(QStringLiteral("DROP TRIGGER \"%1\"").arg(Name));
}

void BefundErsetzen(benchmark::State &State)
{
    QTemporaryDir Ordner;
    const QString Pfad = Ordner.filePath(QStringLiteral("KeloData.db"));
    KeloSchema::createDataDatabase(Pfad);
    TADOConnection Daten;
    Daten.Open(Pfad);
    Fuellen(Daten);
    if (State.range(0) == 0)
        Ohne(Daten);
    TADOQuery Weg(&Daten), Neu(&Daten);
    Weg.SetSQL(QStringLiteral("DELETE FROM Befragungsbefunde WHERE BefragungsID=:B AND RubrikID=2"));
    Neu.SetSQL(QStringLiteral("INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (:B, 2, :T)"));
    int B = 0, Fassung = 0;
    for (auto _ : State) {
        // Cycles 1 to 2,000 and back: B = 0 and B = 2000 both become 1.
        B = B % Befragungen + 1;
        Daten.BeginTrans();
        Weg.ParamByName(QStringLiteral("B")).SetValue(B);
        Weg.ExecSQL();
        Neu.ParamByName(QStringLiteral("B")).SetValue(B);
        // Fassung gives each run a new text.
        Neu.ParamByName(QStringLiteral("T")).SetValue(QStringLiteral("Zunge rot, Fassung %1").arg(++Fassung));
        Neu.ExecSQL();
        Daten.CommitTrans();
    }
    State.SetLabel(State.range(0) ? "mit Verlauf" : "ohne Verlauf");
}

} // namespace

BENCHMARK(BefundErsetzen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
