// Cost of the data-access layer against SQLite called directly: inserting
// 100,000 appointments in one transaction through a prepared INSERT with
// named parameters, and opening a snapshot of 100,000 rows.
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/KeloSchema.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Row count shared by both insert paths, the filled database the read benchmarks use, and the
// items processed reported per iteration.
constexpr int Rows = 100000;

// One appointment's column values in the order of the INSERT's columns; all rows are built by
// appointment(i), so the layer and raw paths insert identical data.
struct Appointment
{
    qint64 patient;
    double beginDay, beginTime, endDay, endTime;
    qint64 colour, flag;
    QString note;
};

// Twenty appointments per day in half-hour steps from 8:00, as fractions of a day. For example, i
// = 3 gives day 45000, begin (8 + 1.5) / 24 ≈ 0.396 and end 10 / 24, with patient 4, flag 4 and
// the note "Termin 3". Patients cycle through 1 to 500.
Appointment appointment(int i)
{
    const double day = 45000 + i / 20;
    const double time = (8 + (i % 20) * 0.5) / 24.0;
    return {1 + i % 500, day, time, day, time + 0.5 / 24.0, 15780518, 1 + i % 4,
            QStringLiteral("Termin %1").arg(i)};
}

// The named parameters match the column names, so the layer resolves each one with ParamByName.
const char *const InsertSql =
    "INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, Farbe, Flag, Notiz) "
    "VALUES (:PatientenID, :BeginnDatum, :BeginnUhrzeit, :EndDatum, :EndUhrzeit, :Farbe, :Flag, :Notiz)";

// The PatientenID parameter is looked up once and held by reference. The other seven are looked up
// by name for every row, so that lookup is part of the measured cost of the layer.
void insertThroughLayer(TADOConnection &connection)
{
    TADOQuery insert(&connection);
    insert.SetSQL(InsertSql);
    TParameter &patient = insert.ParamByName("PatientenID");
    // All 100,000 inserts run in one transaction, so only one commit reaches the disk.
    connection.BeginTrans();
    for (int i = 0; i < Rows; ++i) {
        const Appointment a = appointment(i);
        patient.SetValue(a.patient);
        insert.ParamByName("BeginnDatum").SetValue(a.beginDay);
        insert.ParamByName("BeginnUhrzeit").SetValue(a.beginTime);
        insert.ParamByName("EndDatum").SetValue(a.endDay);
        insert.ParamByName("EndUhrzeit").SetValue(a.endTime);
        insert.ParamByName("Farbe").SetValue(a.colour);
        insert.ParamByName("Flag").SetValue(a.flag);
        insert.ParamByName("Notiz").SetValue(a.note);
        insert.ExecSQL();
    }
    connection.CommitTrans();
}

// The same rows as insertThroughLayer, through positional parameters and one statement prepared
// with the persistent hint, because it is reused for every row.
void insertRaw(sqlite3 *db)
{
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, Farbe, Flag, Notiz) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    for (int i = 0; i < Rows; ++i) {
        const Appointment a = appointment(i);
        sqlite3_bind_int64(statement, 1, a.patient);
        sqlite3_bind_double(statement, 2, a.beginDay);
        sqlite3_bind_double(statement, 3, a.beginTime);
        sqlite3_bind_double(statement, 4, a.endDay);
        sqlite3_bind_double(statement, 5, a.endTime);
        sqlite3_bind_int64(statement, 6, a.colour);
        sqlite3_bind_int64(statement, 7, a.flag);
        const QByteArray note = a.note.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because note is destroyed at the end of
        // each loop pass.
        sqlite3_bind_text(statement, 8, note.constData(), static_cast<int>(note.size()), SQLITE_TRANSIENT);
        // Any result other than SQLITE_DONE ends the process, so a failed insert cannot pass as a
        // fast one.
        if (sqlite3_step(statement) != SQLITE_DONE)
            abort();
        // Reset makes the statement runnable again. The old bindings stay in place until the next
        // row overwrites them.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// A fresh data file per run, so every run inserts into the same empty table.
struct FreshDatabase
{
    // dir is declared before path, so the directory exists when path is initialised from it.
    QTemporaryDir dir;
    QString path = dir.filePath("KeloData.db");
    // Each construction creates the data schema in a new empty file.
    FreshDatabase() { KeloSchema::createDataDatabase(path); }
};

void BM_InsertThroughLayer(benchmark::State &state)
{
    for (auto _ : state) {
        // Creating the database and opening the connection are kept out of the timed part. Only
        // the insert loop is measured.
        state.PauseTiming();
        FreshDatabase database;
        TADOConnection connection;
        connection.Open(database.path);
        state.ResumeTiming();
        insertThroughLayer(connection);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_InsertRawSqlite(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase database;
        // The same connection settings as the layer uses, so only the call path differs.
        TADOConnection connection;
        connection.Open(database.path);
        // The raw path uses the handle of a connection opened by the layer, so both paths run with
        // identical connection settings.
        sqlite3 *db = connection.Handle();
        state.ResumeTiming();
        insertRaw(db);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// connection is declared after database, so it is opened on the created file and closed before the
// temporary directory is removed.
struct FilledDatabase
{
    FreshDatabase database;
    TADOConnection connection;
    FilledDatabase()
    {
        connection.Open(database.path);
        insertRaw(connection.Handle());
    }
};

FilledDatabase &filled()
{
    // The database is built and filled on its first use, outside any timed loop. Both read
    // benchmarks then share it.
    static FilledDatabase instance;
    return instance;
}

void BM_OpenSnapshotThroughLayer(benchmark::State &state)
{
    // Each timed pass opens the snapshot, counts its records and closes it again.
    TADOQuery query(&filled().connection);
    query.SetSQL("SELECT Einzeltermine.* FROM Einzeltermine ORDER BY Einzeltermine.EinzelterminID");
    for (auto _ : state) {
        query.Open();
        benchmark::DoNotOptimize(query.RecordCount());
        query.Close();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_ReadAllRowsRawSqlite(benchmark::State &state)
{
    sqlite3 *db = filled().connection.Handle();
    sqlite3_stmt *statement = nullptr;
    // Prepared once. sqlite3_reset at the end of each pass rewinds it for the next one.
    sqlite3_prepare_v2(db, "SELECT Einzeltermine.* FROM Einzeltermine ORDER BY Einzeltermine.EinzelterminID", -1, &statement, nullptr);
    for (auto _ : state) {
        qint64 sum = 0;
        // Every column of every row is read: text as its byte length, any other type as a 64-bit
        // integer. The sum keeps the reads from being optimised away.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes(statement, c);
                else
                    sum += sqlite3_column_int64(statement, c);
            }
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(statement);
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Fixed iteration counts, because each insert iteration builds a new 100,000-row database.
BENCHMARK(BM_InsertThroughLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InsertRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenSnapshotThroughLayer)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReadAllRowsRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
