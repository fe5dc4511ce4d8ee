#include "core/SqliteStatement.h"

#include "core/DatabaseError.h"
#include "core/SqliteValue.h"

#include <sqlite3.h>
#include <utility>

TSqliteStatement::TSqliteStatement(sqlite3 *db, const QString &sql, bool persistent)
{
    prepare(db, sql, persistent);
}

TSqliteStatement::~TSqliteStatement()
{
    finalize();
}

TSqliteStatement::TSqliteStatement(TSqliteStatement &&other) noexcept
    : FDb(std::exchange(other.FDb, nullptr)), FStatement(std::exchange(other.FStatement, nullptr))
{
}

TSqliteStatement &TSqliteStatement::operator=(TSqliteStatement &&other) noexcept
{
    if (this != &other) {
        finalize();
        FDb = std::exchange(other.FDb, nullptr);
        FStatement = std::exchange(other.FStatement, nullptr);
    }
    return *this;
}

void TSqliteStatement::prepare(sqlite3 *db, const QString &sql, bool persistent)
{
    finalize();
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &statement, &tail);
    // A statement the signed-in role may not run is no fault of its text.
    if (rc == SQLITE_AUTH)
        throw EDatabaseError::fromEngine(db, rc);
    if (rc != SQLITE_OK)
        throw EDatabaseError::fromEngine(db, rc, QStringLiteral("Fehler im SQL-Text: %1").arg(sql));
    if (!statement)
        throw EDatabaseError(QStringLiteral("Der SQL-Text enth\u00E4lt keine Anweisung: %1").arg(sql));
    const QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
    if (!rest.isEmpty() && rest != QLatin1String(";")) {
        sqlite3_finalize(statement);
        throw EDatabaseError(QStringLiteral("Der SQL-Text enth\u00E4lt mehr als eine Anweisung: %1").arg(sql));
    }
    FDb = db;
    FStatement = statement;
}

void TSqliteStatement::finalize()
{
    if (FStatement)
        sqlite3_finalize(FStatement);
    FStatement = nullptr;
    FDb = nullptr;
}

int TSqliteStatement::parameterCount() const
{
    return FStatement ? sqlite3_bind_parameter_count(FStatement) : 0;
}

void TSqliteStatement::bind(int index, const QVariant &value)
{
    SqliteValue::bind(FStatement, index, value);
}

bool TSqliteStatement::step()
{
    const int rc = sqlite3_step(FStatement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    EDatabaseError error = EDatabaseError::fromEngine(FDb, rc);
    reset();
    throw error;
}

qint64 TSqliteStatement::execute()
{
    // Hold the connection's mutex so that the count belongs to this statement
    // even when another thread uses the connection.
    sqlite3_mutex *mutex = sqlite3_db_mutex(FDb);
    sqlite3_mutex_enter(mutex);
    qint64 changes = 0;
    try {
        // The difference of the running total is 0 for statements that change
        // nothing, where sqlite3_changes would repeat an earlier count. It also
        // holds the rows the file's triggers wrote (the history of a changed
        // entry), which are not this statement's rows: those the statement
        // changed itself are sqlite3_changes.
        const qint64 before = sqlite3_total_changes64(FDb);
        while (step()) {
        }
        changes = sqlite3_total_changes64(FDb) == before ? 0 : sqlite3_changes64(FDb);
    } catch (...) {
        sqlite3_mutex_leave(mutex);
        throw;
    }
    sqlite3_mutex_leave(mutex);
    sqlite3_reset(FStatement);
    return changes;
}

void TSqliteStatement::reset()
{
    if (!FStatement)
        return;
    sqlite3_reset(FStatement);
    sqlite3_clear_bindings(FStatement);
}

int TSqliteStatement::columnCount() const
{
    return FStatement ? sqlite3_column_count(FStatement) : 0;
}

QVariant TSqliteStatement::column(int index) const
{
    return SqliteValue::column(FStatement, index);
}
