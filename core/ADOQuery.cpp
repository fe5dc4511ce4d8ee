/*
 * Runs SQL through one of two backends: a local SQLite file through a prepared TSqliteStatement,
 * or a PostgreSQL session when the connection reports that backend. Edited rows are written back
 * to the single table the result columns come from. SetSQL translates the text once and rebuilds
 * the parameter list, carrying over values of parameters with the same name. Statement and server
 * text are prepared lazily and kept until the SQL or connection changes. The first open describes
 * the columns and records in WriteTarget the table, its origin columns and a key column.
 * InternalPost and InternalDelete build INSERT, UPDATE and DELETE from that record inside a
 * savepoint, and on the server a keyed row must also still hold every value read, else the user is
 * asked what to do.
 */
#include "core/ADOQuery.h"

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/JetSql.h"
#include "core/KeloSchema.h"
#include "core/MessageDialog.h"
#include "core/PgSession.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

// Doubles each embedded double quote and wraps the result, so a name such as a"b becomes "a""b"
// and is read as one identifier.
QString quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Two Nulls are equal and a Null never equals a value. Otherwise the types must match too, so
// integer 1 and double 1.0 count as different and the column is written.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

// A row without a key, found by all its values as read: whether it was
// changed or deleted cannot be told apart.
ERowChanged rowChangedElsewhere()
{
    return ERowChanged(QStringLiteral("Der Datensatz wurde inzwischen an anderer Stelle ge\u00E4ndert oder gel\u00F6scht. "
                                         "Bitte laden Sie die Daten neu."));
}

// Resets the statement on every way out, so no read lock outlives a call.
class ResetOnExit
{
public:
    explicit ResetOnExit(TSqliteStatement &statement) : FStatement(statement) {}
    ~ResetOnExit() { FStatement.reset(); }

private:
    TSqliteStatement &FStatement;
};

// Holds the connection's own SQLite mutex for its lifetime, so an insert and the
// sqlite3_last_insert_rowid read after it cannot be split by another thread's insert on the same
// handle. The handle has this mutex only in serialized threading mode; in other modes entering a
// null mutex does nothing.
class DbMutexLock
{
public:
    explicit DbMutexLock(sqlite3 *db) : FMutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(FMutex); }
    ~DbMutexLock() { sqlite3_mutex_leave(FMutex); }

private:
    sqlite3_mutex *FMutex;
};

} // namespace

// Two passes: an exact match wins over a case-insensitive one. With parameters Name and NAME both
// present, asking for NAME returns NAME rather than whichever comes first ignoring case.
template <typename Name>
TParameter *TParameters::find(const Name &name)
{
    // Callers nearly always spell the name as the SQL text does: try that first.
    for (TParameter &parameter : FItems)
        if (parameter.Name() == name)
            return &parameter;
    for (TParameter &parameter : FItems)
        if (parameter.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &parameter;
    // No parameter of that name in either spelling.
    return nullptr;
}

TParameter *TParameters::FindParam(const QString &name)
{
    return find(name);
}

TParameter *TParameters::FindParam(const char *name)
{
    return find(QLatin1String(name));
}

// Throws where FindParam would return null, for callers that treat a missing parameter as an
// error.
TParameter &TParameters::ParamByName(const QString &name)
{
    TParameter *parameter = FindParam(name);
    if (!parameter)
        throw EDatabaseError(QStringLiteral("Parameter \u201E%1\u201C nicht gefunden.").arg(name));
    return *parameter;
}

TParameter &TParameters::ParamByName(const char *name)
{
    TParameter *parameter = FindParam(name);
    if (!parameter)
        throw EDatabaseError(QStringLiteral("Parameter \u201E%1\u201C nicht gefunden.").arg(QLatin1String(name)));
    return *parameter;
}

// Returns false instead of throwing, so a value can be offered to a query that may not have that
// parameter.
bool TParameters::SetValues(const QString &name, const QVariant &value)
{
    TParameter *parameter = FindParam(name);
    if (!parameter)
        return false;
    parameter->SetValue(value);
    return true;
}

void TParameters::ClearValues()
{
    for (TParameter &parameter : FItems)
        parameter.Clear();
}

QStringList TParameters::Names() const
{
    QStringList names;
    for (const TParameter &parameter : FItems)
        names << parameter.Name();
    return names;
}

TADOQuery::TADOQuery(QObject *parent)
    : TDataSet(parent)
{
}

TADOQuery::TADOQuery(TADOConnection *connection, QObject *parent)
    : TDataSet(parent), FConnection(connection)
{
}

TADOQuery::~TADOQuery() = default;

// Closes and finalizes first, because a prepared statement belongs to the old database handle; the
// SQL text and parameters stay.
void TADOQuery::SetConnection(TADOConnection *connection)
{
    Close();
    FStatement.finalize();
    FConnection = connection;
}

// Jet text goes through the translator with the schema's text and code column tests; any other
// dialect only has its named parameters numbered. The new list follows the order the translated
// statement reports, which is the position bindParameters binds to. A value set before under the
// same name, found with FindParam's case-insensitive fallback, survives the change of text.
void TADOQuery::SetSQL(const QString &sql, TSqlDialect dialect)
{
    Close();
    FStatement.finalize();
    // Column descriptions and the write target belong to the old text and are rebuilt at the next
    // open.
    FDescribed = false;
    const JetSql::Statement statement =
        dialect == TSqlDialect::Jet ? JetSql::translate(sql, KeloSchema::isTextColumn, KeloSchema::isCodeColumn) : JetSql::numberParameters(sql);
    TParameters parameters;
    for (const QString &name : statement.parameterNames) {
        TParameter parameter(name);
        if (const TParameter *old = FParameters.FindParam(name))
            parameter.SetValue(old->Value());
        parameters.FItems.push_back(parameter);
    }
    FSQL = sql;
    FDialect = dialect;
    FEngineSQL = statement.sql;
    // The server text is derived again from FSQL when next needed.
    FServerSQL.clear();
    FParameters = std::move(parameters);
}

// Every backend path goes through here, so a query without a connection fails with an error naming
// the query instead of dereferencing null.
TADOConnection &TADOQuery::connection() const
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("Die Abfrage \u201E%1\u201C hat keine Datenbankverbindung.").arg(objectName()));
    return *FConnection;
}

// For SQLite this is the text translated in SetSQL. For PostgreSQL it is translated anew from FSQL
// on each call, with the server variants of the same two translators.
QString TADOQuery::EngineSQL() const
{
    if (!onServer())
        return FEngineSQL;
    return FDialect == TSqlDialect::Jet ? JetSql::translateForPostgres(FSQL, KeloSchema::isTextColumn, KeloSchema::isCodeColumn).sql
                                        : JetSql::numberParametersForPostgres(FSQL).sql;
}

bool TADOQuery::onServer() const
{
    return FConnection && FConnection->Backend() == TDatabaseBackend::PostgreSQL;
}

// Cached after the first call. An empty FServerSQL also means "not prepared" on the server, which
// Prepared() and Unprepare() rely on.
const QString &TADOQuery::serverSQL()
{
    if (FServerSQL.isEmpty()) {
        if (FSQL.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Die Abfrage \u201E%1\u201C hat keinen SQL-Text.").arg(objectName()));
        FServerSQL = EngineSQL();
    }
    return FServerSQL;
}

// Values in list order, element i for parameter i+1, the same numbering bindParameters uses
// locally.
std::vector<QVariant> TADOQuery::parameterValues() const
{
    std::vector<QVariant> values;
    values.reserve(static_cast<size_t>(FParameters.Count()));
    for (int i = 0; i < FParameters.Count(); ++i)
        values.push_back(FParameters[i].Value());
    return values;
}

// On the server only the text is produced. Locally, a statement prepared on another handle, for
// example after the connection was switched, is prepared again. After any new prepare the column
// description is stale and is redone at the next open.
void TADOQuery::ensurePrepared()
{
    if (onServer()) {
        serverSQL();
        return;
    }
    sqlite3 *db = connection().Handle();
    if (FStatement.isPrepared() && FStatement.db() == db)
        return;
    if (FEngineSQL.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Die Abfrage \u201E%1\u201C hat keinen SQL-Text.").arg(objectName()));
    FStatement.prepare(db, FEngineSQL, true);
    FDescribed = false;
}

void TADOQuery::Prepare()
{
    ensurePrepared();
}

// Also forgets the cached server text and the description, so the next use starts from FSQL again.
void TADOQuery::Unprepare()
{
    Close();
    FStatement.finalize();
    FServerSQL.clear();
    FDescribed = false;
}

bool TADOQuery::Prepared() const
{
    return onServer() ? !FServerSQL.isEmpty() : FStatement.isPrepared();
}

// SQLite numbers parameters from 1, so list entry i binds to i+1; this depends on the list order
// SetSQL took from the translated statement.
void TADOQuery::bindParameters()
{
    for (int i = 0; i < FParameters.Count(); ++i)
        FStatement.bind(i + 1, FParameters[i].Value());
}

// Returns the number of rows affected: on the server from the result's affected count, locally
// from execute().
qint64 TADOQuery::ExecSQL()
{
    if (onServer())
        return connection().Server().exec(serverSQL(), parameterValues()).affected;
    ensurePrepared();
    // Every parameter is bound on every run, and execute() resets on every way out.
    bindParameters();
    return FStatement.execute();
}

qint64 TADOQuery::LastInsertId() const
{
    if (onServer()) {
        // lastval() fails before the session's first new key; inside a
        // transaction that failure must not spoil it.
        TADOConnection &server = connection();
        // Released only after success. Returning 0 from the catch leaves the savepoint unreleased
        // so it is rolled back, which keeps an outer transaction usable.
        TSavepoint savepoint(server);
        qint64 key = 0;
        try {
            const TPgResult result = server.Server().exec(QStringLiteral("SELECT lastval()"));
            // A result with no row gives 0 as well.
            key = result.rows.empty() ? 0 : result.rows[0][0].toLongLong();
        } catch (const EDatabaseError &) {
            return 0;
        }
        savepoint.Release();
        return key;
    }
    // Locally this is the rowid of the last insert on the whole handle, whichever query made it.
    return sqlite3_last_insert_rowid(connection().Handle());
}

// The field type comes from the column's declared type. An expression has no declaration, so an
// empty string is passed, and InternalOpen types it from its first value.
void TADOQuery::describeColumns(std::vector<TFieldDef> &fieldDefs)
{
    sqlite3_stmt *statement = FStatement.handle();
    const int count = sqlite3_column_count(statement);
    fieldDefs.clear();
    fieldDefs.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TFieldDef def;
        def.name = QString::fromUtf8(sqlite3_column_name(statement, i));
        const char *declared = sqlite3_column_decltype(statement, i);
        def.type = fieldTypeFromDeclaration(declared ? QString::fromUtf8(declared) : QString(), &def.size);
        fieldDefs.push_back(def);
    }
}

// A result is writable only when every column that comes from a table comes from the same table in
// the same attached database; expression columns are skipped and stay read-only. Each origin
// column is entered once even if selected twice, and sourceColumn maps every result column to that
// entry or to -1. For example, SELECT ID, Name, Name AS N2, 1+1 gives names {ID, Name}, columns
// {0, 1} and sourceColumn {0, 1, 1, -1}.
void TADOQuery::findWriteTarget()
{
    // Reset first, so each early return leaves the query read-only.
    FTarget = WriteTarget();
    sqlite3_stmt *statement = FStatement.handle();
    sqlite3 *db = FStatement.db();
    const int count = sqlite3_column_count(statement);
    WriteTarget target;
    target.sourceColumn.assign(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        const char *table = sqlite3_column_table_name(statement, i);
        if (!table)
            continue;  // an expression: read-only
        const QString tableName = QString::fromUtf8(table);
        const QString database = QString::fromUtf8(sqlite3_column_database_name(statement, i));
        if (target.table.isEmpty()) {
            target.table = tableName;
            target.database = database;
        } else if (target.table != tableName || target.database != database) {
            return;  // columns of several tables: not written back
        }
        const QString column = QString::fromUtf8(sqlite3_column_origin_name(statement, i));
        int entry = -1;
        // Matched ignoring case, as SQLite matches column names.
        for (size_t k = 0; k < target.names.size(); ++k)
            if (target.names[k].compare(column, Qt::CaseInsensitive) == 0)
                entry = static_cast<int>(k);
        if (entry < 0) {
            target.names.push_back(column);
            target.columns.push_back(i);
            entry = static_cast<int>(target.names.size()) - 1;
        }
        target.sourceColumn[static_cast<size_t>(i)] = entry;

        const char *declaredType = nullptr;
        int primaryKey = 0;
        // Only a column declared exactly INTEGER and marked as primary key is taken; another
        // declared type such as INT leaves keyColumn unset for it. The first such column wins.
        if (sqlite3_table_column_metadata(db, sqlite3_column_database_name(statement, i), table,
                                          sqlite3_column_origin_name(statement, i), &declaredType, nullptr, nullptr,
                                          &primaryKey, nullptr) == SQLITE_OK
            && primaryKey && declaredType && QString::fromUtf8(declaredType).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0
            && target.keyColumn < 0)
            target.keyColumn = i;  // INTEGER PRIMARY KEY: the rowid itself
    }
    // No column came from a table at all: the query stays read-only.
    if (target.table.isEmpty())
        return;
    FTarget = std::move(target);
}

// Binds fresh values on each open, and the resetter releases the statement even when stepping
// throws. A statement without result columns is refused before its first step, so Open never runs
// an INSERT or UPDATE.
void TADOQuery::openLocally(std::vector<TFieldDef> &fieldDefs, std::vector<TRecord> &records)
{
    ensurePrepared();
    ResetOnExit resetter(FStatement);
    bindParameters();
    const int count = FStatement.columnCount();
    if (count == 0)
        throw EDatabaseError(QStringLiteral("Die Anweisung liefert keine Datens\u00E4tze; sie wird mit ExecSQL ausgef\u00FChrt: %1").arg(FSQL));
    // Describing and finding the write target happen once per prepare; later opens reuse
    // FColumnDefs.
    if (!FDescribed) {
        describeColumns(FColumnDefs);
        findWriteTarget();
        FDescribed = true;
    }
    // Every row is read into memory before the method returns.
    while (FStatement.step()) {
        TRecord record;
        record.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            record.push_back(FStatement.column(i));
        records.push_back(std::move(record));
    }
    fieldDefs = FColumnDefs;
}

void TADOQuery::InternalOpen(std::vector<TFieldDef> &fieldDefs, std::vector<TRecord> &records)
{
    if (onServer())
        openOnServer(fieldDefs, records);
    else
        openLocally(fieldDefs, records);
    // A computed column has no declared type: it takes the type of its first value.
    for (size_t i = 0; i < fieldDefs.size(); ++i) {
        if (fieldDefs[i].type != TFieldType::ftUnknown)
            continue;
        // Rows are scanned up to the first non-Null value, so a column that is Null in every row
        // stays ftUnknown. For example, a computed column holding Null, 3 and 'x' becomes
        // ftInteger from the 3.
        for (const TRecord &record : records) {
            const QVariant &v = record[i];
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::LongLong: fieldDefs[i].type = TFieldType::ftInteger; break;
            case QMetaType::Double: fieldDefs[i].type = TFieldType::ftFloat; break;
            case QMetaType::QByteArray: fieldDefs[i].type = TFieldType::ftBlob; break;
            // Text and every other type end up as memo.
            default: fieldDefs[i].type = TFieldType::ftMemo; break;
            }
            break;
        }
    }
}

// A result not backed by exactly one table is read-only, whatever the base class allows.
bool TADOQuery::CanModify() const
{
    return TDataSet::CanModify() && !FTarget.table.isEmpty();
}

// The field's index is used as the result column index, so an expression column or a field beyond
// the described columns is read-only.
bool TADOQuery::CanModifyField(const TField &field) const
{
    if (!TDataSet::CanModifyField(field))
        return false;
    const auto column = static_cast<size_t>(field.Index());
    return column < FTarget.sourceColumn.size() && FTarget.sourceColumn[column] >= 0;
}

void TADOQuery::checkModifiable() const
{
    if (FTarget.table.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Datenmenge \u201E%1\u201C kann nicht ge\u00E4ndert werden: ihre Spalten "
                                            "stammen nicht aus genau einer Tabelle.").arg(objectName()));
}

// The database name comes first, so a table in an attached file is addressed there and not in
// main.
QString TADOQuery::qualifiedTable() const
{
    return quoteName(FTarget.database) + QLatin1Char('.') + quoteName(FTarget.table);
}

// With an INTEGER PRIMARY KEY column, the key as read is the rowid, with no query needed.
// Otherwise the row is searched for with IS, which, unlike =, lets a Null read match a stored
// Null. For example, names {Name, Ort} read as 'Meier' and Null give WHERE "Name" IS ?1 AND "Ort"
// IS ?2 LIMIT 1. When several rows hold the same values, the first one found is the one used.
qint64 TADOQuery::locateRowid(const TRecord &original)
{
    if (FTarget.keyColumn >= 0) {
        const QVariant key = original[static_cast<size_t>(FTarget.keyColumn)];
        if (key.isNull())
            throw rowChangedElsewhere();
        return key.toLongLong();
    }
    // No key among the columns: the row is the first one with all the
    // values as they were read.
    QStringList conditions;
    for (size_t k = 0; k < FTarget.names.size(); ++k)
        conditions << quoteName(FTarget.names[k]) + QStringLiteral(" IS ?") + QString::number(k + 1);
    TSqliteStatement find(connection().Handle(), QStringLiteral("SELECT rowid FROM %1 WHERE %2 LIMIT 1")
                                                     .arg(qualifiedTable(), conditions.join(QStringLiteral(" AND "))));
    for (size_t k = 0; k < FTarget.names.size(); ++k)
        find.bind(static_cast<int>(k) + 1, original[static_cast<size_t>(FTarget.columns[k])]);
    if (!find.step())
        throw rowChangedElsewhere();
    return find.column(0).toLongLong();
}

// Reads back the row just written, so defaults, AutoNumbers and values converted by SQLite's type
// affinity appear in the record. If no row has that rowid, the record stays as it is.
void TADOQuery::readBack(TRecord &record, qint64 rowid)
{
    QStringList names;
    for (const QString &name : FTarget.names)
        names << quoteName(name);
    TSqliteStatement read(connection().Handle(),
                          QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?1").arg(names.join(QStringLiteral(", ")), qualifiedTable()));
    read.bind(1, rowid);
    if (!read.step())
        return;
    for (size_t i = 0; i < FTarget.sourceColumn.size(); ++i) {
        const int entry = FTarget.sourceColumn[i];
        if (entry >= 0)
            record[i] = read.column(entry);
    }
}

// All statements run inside one savepoint; an exception before Release rolls it back, so a failed
// locate or update leaves nothing written.
void TADOQuery::InternalPost(TRecord &record, const TRecord *original)
{
    checkModifiable();
    if (onServer()) {
        postOnServer(record, original);
        return;
    }
    sqlite3 *db = connection().Handle();
    TSavepoint savepoint(connection());
    qint64 rowid = 0;
    // New record: only non-Null columns are listed, and with all of them Null the insert uses
    // DEFAULT VALUES.
    if (!original) {
        QStringList names;
        QStringList placeholders;
        std::vector<QVariant> values;
        for (size_t k = 0; k < FTarget.names.size(); ++k) {
            const QVariant &value = record[static_cast<size_t>(FTarget.columns[k])];
            if (value.isNull())
                continue;  // the table's default (Null, or the next AutoNumber)
            names << quoteName(FTarget.names[k]);
            values.push_back(value);
            placeholders << QLatin1Char('?') + QString::number(values.size());
        }
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qualifiedTable())
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(qualifiedTable(), names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
        TSqliteStatement insert(db, sql);
        for (size_t k = 0; k < values.size(); ++k)
            insert.bind(static_cast<int>(k) + 1, values[k]);
        // Held from the insert through reading its rowid.
        DbMutexLock lock(db);
        insert.execute();
        rowid = sqlite3_last_insert_rowid(db);
    } else {
        QStringList assignments;
        std::vector<QVariant> values;
        bool keyChanged = false;
        for (size_t k = 0; k < FTarget.names.size(); ++k) {
            const size_t column = static_cast<size_t>(FTarget.columns[k]);
            // Only changed columns are written, compared as sameValue does, so a column this user
            // left alone keeps whatever is stored now. For example, two changed columns give SET
            // "A"=?1, "B"=?2 WHERE rowid=?3.
            if (sameValue(record[column], (*original)[column]))
                continue;
            values.push_back(record[column]);
            assignments << quoteName(FTarget.names[k]) + QStringLiteral("=?") + QString::number(values.size());
            keyChanged = keyChanged || static_cast<int>(column) == FTarget.keyColumn;
        }
        // Located before the empty check, so for a table without a key, a row no longer found by
        // its read values throws even when nothing was edited.
        rowid = locateRowid(*original);
        if (assignments.isEmpty()) {
            savepoint.Release();
            return;
        }
        // Put together without a second arg(): that would replace a "%1" a
        // column name itself carries.
        TSqliteStatement update(db, QStringLiteral("UPDATE ") + qualifiedTable() + QStringLiteral(" SET ")
                                        + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid=?")
                                        + QString::number(values.size() + 1));
        for (size_t k = 0; k < values.size(); ++k)
            update.bind(static_cast<int>(k) + 1, values[k]);
        update.bind(static_cast<int>(values.size()) + 1, rowid);
        if (update.execute() == 0) {
            // Found by its key, so the row is gone (another program on the file deleted it).
            throw ERowDeleted();
        }
        // When the key itself was edited, the row now sits under the new rowid, which readBack
        // must use: key 5 edited to 9 reads back rowid 9.
        if (keyChanged)
            rowid = record[static_cast<size_t>(FTarget.keyColumn)].toLongLong();
    }
    readBack(record, rowid);
    savepoint.Release();
}

void TADOQuery::InternalDelete(const TRecord &record)
{
    checkModifiable();
    if (onServer()) {
        deleteOnServer(record);
        return;
    }
    TSavepoint savepoint(connection());
    // For a table without a key, a row no longer found by its read values throws here, and nothing
    // is deleted.
    const qint64 rowid = locateRowid(record);
    TSqliteStatement remove(connection().Handle(), QStringLiteral("DELETE FROM %1 WHERE rowid=?1").arg(qualifiedTable()));
    remove.bind(1, rowid);
    if (remove.execute() == 0) {
        // Found by its key, so the row is gone already: what the user wanted
        // is done, and the row leaves this dataset as well.
        MessageDialog(RowDeletedElsewhereText(), mtInformation, mbOK, 0);
    }
    savepoint.Release();
}

namespace {

// One column of a table on the server, as the catalogue describes it.
struct ServerColumn
{
    QString schema;
    QString table;
    QString name;
    // Empty when the column has no comment, in which case declarationOf maps typeName instead.
    QString declaration;  // the column comment PgSchema writes: the files' declared type
    QString typeName;
    // The catalogue's atttypmod: for varchar it is the length plus 4, and -1 when there is no
    // length.
    int typeModifier = -1;
    // True only when the column alone forms the primary key; the catalogue query demands a single
    // key attribute.
    bool primaryKey = false;
};

// The columns of a table, read from the catalogue once per connection and
// table: a window opening "SELECT * FROM Patienten" over the network should
// not ask the server about each of its columns again.
ServerColumn serverColumn(TPgSession &server, unsigned tableOid, int column)
{
    // The cache is shared with the catalog loaders' threads.
    const QMutexLocker locked(&server.lock());
    // The lock is taken again while openOnServer already holds it on the same thread, so it must
    // allow nested locking.
    auto &cache = server.tableCache();
    auto found = cache.find(tableOid);
    // All columns of a table are fetched in one query and cached by table OID: a new table costs
    // one round trip, and every later lookup costs none.
    if (found == cache.end()) {
        const TPgResult result = server.exec(
            QStringLiteral("SELECT a.attnum, n.nspname, c.relname, a.attname, col_description(a.attrelid, a.attnum), t.typname,"
                           " a.atttypmod, EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary"
                           "         AND i.indnkeyatts = 1 AND i.indkey[0] = a.attnum)"
                           " FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
                           " JOIN pg_type t ON t.oid = a.atttypid WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped"),
            {QVariant(qlonglong(tableOid))});
        found = cache.insert(tableOid, result.rows);
    }
    // Rows are matched by attnum, the column number the result reports. A number not found yields
    // an empty ServerColumn, with no table, no declaration and no key.
    for (const auto &row : *found) {
        if (row[0].toInt() != column)
            continue;
        ServerColumn origin;
        origin.schema = row[1].toString();
        origin.table = row[2].toString();
        origin.name = row[3].toString();
        origin.declaration = row[4].toString();
        origin.typeName = row[5].toString();
        origin.typeModifier = row[6].toInt();
        origin.primaryKey = row[7].toLongLong() != 0;
        return origin;
    }
    return ServerColumn();
}

// The declaration a column of a table made elsewhere would have in the files.
QString declarationOf(const ServerColumn &column)
{
    // The stored comment wins; otherwise the server type maps back. For example, varchar with
    // atttypmod 54 gives VARCHAR(50), and varchar without a length (-1) falls through to TEXT.
    if (!column.declaration.isEmpty())
        return column.declaration;
    const QString &type = column.typeName;
    if (type == QLatin1String("int2"))
        return QStringLiteral("SMALLINT");
    if (type == QLatin1String("int4") || type == QLatin1String("int8"))
        return QStringLiteral("INTEGER");
    if (type == QLatin1String("float4") || type == QLatin1String("float8") || type == QLatin1String("numeric"))
        return QStringLiteral("DOUBLE");
    if (type == QLatin1String("bytea"))
        return QStringLiteral("BLOB");
    if (type == QLatin1String("varchar") && column.typeModifier > 4)
        return QStringLiteral("VARCHAR(%1)").arg(column.typeModifier - 4);
    return QStringLiteral("TEXT");
}

// The server keeps names in lower case: a result column shows the spelling
// of the schema's definition, else the spelling the statement used.
QString spelledName(const QString &name, const ServerColumn *origin, const QString &sql)
{
    // The three schema kinds are tried in turn, and the first table and column matching ignoring
    // case give the spelling.
    if (origin) {
        for (KeloSchema::TDatabaseKind kind :
             {KeloSchema::TDatabaseKind::Data, KeloSchema::TDatabaseKind::Picture, KeloSchema::TDatabaseKind::Language})
            if (const KeloSchema::TTableDef *table = KeloSchema::findTable(kind, origin->table))
                for (const KeloSchema::TColumnDef &column : table->columns)
                    if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                        return column.name;
    }
    // Otherwise the last whole-word occurrence in the SQL text wins: for SELECT patientenid …
    // ORDER BY PatientenID the name becomes PatientenID. With no occurrence, the server's name
    // stays as it came.
    const QRegularExpression word(QStringLiteral("(?<![\\w])") + QRegularExpression::escape(name) + QStringLiteral("(?![\\w])"),
                                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString spelling = name;
    for (auto it = word.globalMatch(sql); it.hasNext();)
        spelling = it.next().captured(0);
    return spelling;
}

} // namespace

// Mirrors findWriteTarget for a server result. A column with no table OID or a non-positive
// attribute number is an expression. Target names are the table's stored names, compared exactly.
// Once a second table appears, the remaining columns are still described but no longer mapped, and
// FTarget stays empty.
void TADOQuery::describeServerColumns(const TPgResult &result)
{
    TPgSession &server = connection().Server();
    FColumnDefs.clear();
    FTarget = WriteTarget();
    WriteTarget target;
    target.sourceColumn.assign(result.columns.size(), -1);
    bool oneTable = true;
    unsigned targetOid = 0;
    for (size_t i = 0; i < result.columns.size(); ++i) {
        const TPgResult::Column &column = result.columns[i];
        TFieldDef def;
        if (column.tableOid == 0 || column.tableColumn <= 0) {
            def.name = spelledName(column.name, nullptr, FSQL);
            def.type = TFieldType::ftUnknown;  // an expression: typed by its first value, as on SQLite
            FColumnDefs.push_back(def);
            continue;
        }
        const ServerColumn origin = serverColumn(server, column.tableOid, column.tableColumn);
        def.name = spelledName(column.name, &origin, FSQL);
        def.type = fieldTypeFromDeclaration(declarationOf(origin), &def.size);
        FColumnDefs.push_back(def);
        if (!oneTable)
            continue;
        if (targetOid == 0) {
            targetOid = column.tableOid;
            target.database = origin.schema;
            target.table = origin.table;
        } else if (targetOid != column.tableOid) {
            oneTable = false;  // columns of several tables: not written back
            continue;
        }
        int entry = -1;
        for (size_t k = 0; k < target.names.size(); ++k)
            if (target.names[k] == origin.name)
                entry = static_cast<int>(k);
        if (entry < 0) {
            target.names.push_back(origin.name);
            target.columns.push_back(static_cast<int>(i));
            entry = static_cast<int>(target.names.size()) - 1;
        }
        target.sourceColumn[i] = entry;
        // The first column that alone forms the primary key becomes the key.
        if (origin.primaryKey && target.keyColumn < 0)
            target.keyColumn = static_cast<int>(i);
    }
    if (oneTable && !target.table.isEmpty())
        FTarget = std::move(target);
}

void TADOQuery::openOnServer(std::vector<TFieldDef> &fieldDefs, std::vector<TRecord> &records)
{
    // The column facts come from the session's shared catalogue cache.
    const QMutexLocker undisturbed(&connection().Server().lock());
    // The whole result arrives at once, and its rows are moved into records.
    TPgResult result = connection().Server().exec(serverSQL(), parameterValues());
    if (result.columns.empty())
        throw EDatabaseError(QStringLiteral("Die Anweisung liefert keine Datens\u00E4tze; sie wird mit ExecSQL ausgef\u00FChrt: %1").arg(FSQL));
    if (!FDescribed) {
        describeServerColumns(result);
        FDescribed = true;
    }
    records.reserve(result.rows.size());
    for (auto &row : result.rows)
        records.push_back(std::move(row));
    fieldDefs = FColumnDefs;
}

// Appends its values to values and numbers its placeholders after those already there, so it can
// follow the SET part of an UPDATE: two assignments $1 and $2 make the key condition "ID" = $3.
// Without a key, a ctid subquery picks one physical row whose columns all match, Nulls included.
QString TADOQuery::serverRowCondition(const TRecord &original, std::vector<QVariant> &values) const
{
    if (FTarget.keyColumn >= 0) {
        const QVariant key = original[static_cast<size_t>(FTarget.keyColumn)];
        if (key.isNull())
            throw rowChangedElsewhere();
        values.push_back(key);
        const int entry = FTarget.sourceColumn[static_cast<size_t>(FTarget.keyColumn)];
        return PgValue::quoteName(FTarget.names[static_cast<size_t>(entry)]) + QStringLiteral(" = $") + QString::number(values.size());
    }
    // No key among the columns: the first row with all the values as read.
    QStringList conditions;
    for (size_t k = 0; k < FTarget.names.size(); ++k) {
        values.push_back(original[static_cast<size_t>(FTarget.columns[k])]);
        conditions << PgValue::quoteName(FTarget.names[k]) + QStringLiteral(" IS NOT DISTINCT FROM $") + QString::number(values.size());
    }
    return QStringLiteral("ctid = (SELECT ctid FROM ") + PgValue::quoteName(FTarget.database) + QLatin1Char('.')
        + PgValue::quoteName(FTarget.table) + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))
        + QStringLiteral(" LIMIT 1)");
}

QString TADOQuery::serverVersionCondition(const TRecord &original, std::vector<QVariant> &values) const
{
    // Every column this dataset read must still hold what it read. Texts are
    // compared as plain text: the schema's case-blind type would let a
    // change of "meier" to "Meier" pass unseen.
    QStringList conditions;
    for (size_t k = 0; k < FTarget.names.size(); ++k) {
        const auto column = static_cast<size_t>(FTarget.columns[k]);
        // The key is already fixed by the row condition.
        if (static_cast<int>(column) == FTarget.keyColumn)
            continue;
        values.push_back(original[column]);
        const QString name = PgValue::quoteName(FTarget.names[k]);
        const QString parameter = QStringLiteral("$") + QString::number(values.size());
        // A column beyond the description is compared by value, not as text.
        const TFieldType type = column < FColumnDefs.size() ? FColumnDefs[column].type : TFieldType::ftUnknown;
        if (type == TFieldType::ftString || type == TFieldType::ftMemo)
            conditions << QStringLiteral("CAST(") + name + QStringLiteral(" AS text) IS NOT DISTINCT FROM CAST(") + parameter
                    + QStringLiteral(" AS text)");
        else
            conditions << name + QStringLiteral(" IS NOT DISTINCT FROM ") + parameter;
    }
    // Empty when the key is the only column, and callers then add nothing.
    return conditions.join(QStringLiteral(" AND "));
}

// Finds the row by key, or by the values read, with no version check, to see what is stored now.
// Columns not from the table keep the values read. Returns false when the row is gone.
bool TADOQuery::readStoredRow(const TRecord &original, TRecord &stored)
{
    std::vector<QVariant> values;
    QStringList names;
    for (const QString &name : FTarget.names)
        names << PgValue::quoteName(name);
    const QString sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + PgValue::quoteName(FTarget.database) + QLatin1Char('.') + PgValue::quoteName(FTarget.table) + QStringLiteral(" WHERE ")
        + serverRowCondition(original, values);
    const TPgResult result = connection().Server().exec(sql, values);
    if (result.rows.empty())
        return false;
    stored = original;
    for (size_t i = 0; i < FTarget.sourceColumn.size(); ++i) {
        const int entry = FTarget.sourceColumn[i];
        if (entry >= 0)
            stored[i] = result.rows[0][static_cast<size_t>(entry)];
    }
    return true;
}

QString RowChangedQuestion()
{
    return QStringLiteral("Dieser Datensatz wurde inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert.\n\n"
                          "Ja: Neu laden (Ihre \u00C4nderung verwerfen)\n"
                          "Nein: \u00DCberschreiben (die \u00C4nderung des anderen Arbeitsplatzes geht verloren)\n"
                          "Abbrechen: weiter bearbeiten, nichts wird gespeichert");
}

QString RowChangedDeleteQuestion()
{
    return QStringLiteral("Dieser Datensatz wurde inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert.\n\n"
                          "Ja: Neu laden (nicht l\u00F6schen)\n"
                          "Nein: Trotzdem l\u00F6schen\n"
                          "Abbrechen: nichts tun");
}

QString RowDeletedElsewhereText()
{
    return QStringLiteral("Dieser Datensatz wurde bereits an einem anderen Arbeitsplatz gel\u00F6scht.");
}

// Yes and No map to Reload and Overwrite; every other result counts as Cancel.
TRowChangedAnswer TADOQuery::askAboutChangedRow(const QString &question)
{
    switch (MessageDialog(question, mtConfirmation, mbYes | mbNo | mbCancel, 0)) {
    case mrYes: return TRowChangedAnswer::Reload;
    case mrNo: return TRowChangedAnswer::Overwrite;
    default: return TRowChangedAnswer::Cancel;
    }
}

// Inserts go straight through. An update of a keyed row first runs with the version check. When no
// row comes back, readStoredRow tells a deleted row from a changed one before the user is asked.
// Every path that does not write ends by throwing ERowDeleted or EAbort.
void TADOQuery::postOnServer(TRecord &record, const TRecord *original)
{
    if (!original) {
        writeOnServer(record, nullptr, false);
        return;
    }
    // A table without a key has no row to compare versions on: its row is
    // found by all the values as read, which is a version check of its own.
    const bool checked = FTarget.keyColumn >= 0;
    if (writeOnServer(record, original, checked))
        return;
    if (!checked)
        throw rowChangedElsewhere();
    TRecord stored;
    if (!readStoredRow(*original, stored))
        throw ERowDeleted();
    switch (askAboutChangedRow(RowChangedQuestion())) {
    case TRowChangedAnswer::Reload:
        // The row as stored goes to ShowStoredRecord, and the post is then aborted so the user's
        // edit is not written.
        ShowStoredRecord(stored);
        throw EAbort();
    case TRowChangedAnswer::Overwrite:
        // Only the columns this user changed are written, over the row as
        // it is now; a row deleted while the question was open is said so.
        if (!writeOnServer(record, original, false))
            throw ERowDeleted();
        return;
    case TRowChangedAnswer::Cancel:
        break;
    }
    throw EAbort();
}

// Returns false only when an UPDATE matched no row, and the savepoint is then rolled back.
// RETURNING brings the stored row back in the same round trip. Placeholders follow the order
// values fill: SET values, then the row condition, then the version condition. For example: SET
// "Name" = $1 WHERE "ID" = $2 AND CAST("Name" AS text) IS NOT DISTINCT FROM CAST($3 AS text) AND
// "Alter" IS NOT DISTINCT FROM $4.
bool TADOQuery::writeOnServer(TRecord &record, const TRecord *original, bool checkVersion)
{
    TADOConnection &server = connection();
    const QString table = PgValue::quoteName(FTarget.database) + QLatin1Char('.') + PgValue::quoteName(FTarget.table);
    QStringList returning;
    for (const QString &name : FTarget.names)
        returning << PgValue::quoteName(name);
    TSavepoint savepoint(server);
    std::vector<QVariant> values;
    QString sql;
    if (!original) {
        QStringList names;
        QStringList placeholders;
        for (size_t k = 0; k < FTarget.names.size(); ++k) {
            const QVariant &value = record[static_cast<size_t>(FTarget.columns[k])];
            if (value.isNull())
                continue;  // the table's default (Null, or the next AutoNumber)
            names << PgValue::quoteName(FTarget.names[k]);
            values.push_back(value);
            placeholders << QLatin1Char('$') + QString::number(values.size());
        }
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")
                              : QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else {
        QStringList assignments;
        for (size_t k = 0; k < FTarget.names.size(); ++k) {
            const size_t column = static_cast<size_t>(FTarget.columns[k]);
            if (sameValue(record[column], (*original)[column]))
                continue;
            values.push_back(record[column]);
            assignments << PgValue::quoteName(FTarget.names[k]) + QStringLiteral(" = $") + QString::number(values.size());
        }
        // Nothing changed: the server is not touched, so this succeeds even if the row has gone
        // meanwhile.
        if (assignments.isEmpty()) {
            savepoint.Release();
            return true;
        }
        sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ") + serverRowCondition(*original, values);
        if (checkVersion) {
            const QString version = serverVersionCondition(*original, values);
            if (!version.isEmpty())
                sql += QStringLiteral(" AND ") + version;
        }
    }
    sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
    const TPgResult result = server.Server().exec(sql, values);
    if (result.rows.empty())
        return false;  // the savepoint is rolled back: nothing was written
    // What the server stored (a new key, a converted value) is in the dataset at once.
    for (size_t i = 0; i < FTarget.sourceColumn.size(); ++i) {
        const int entry = FTarget.sourceColumn[i];
        if (entry >= 0)
            record[i] = result.rows[0][static_cast<size_t>(entry)];
    }
    savepoint.Release();
    return true;
}

// Returns false when no row matched, and the savepoint is rolled back; placeholders number the
// same way as in writeOnServer.
bool TADOQuery::deleteRowOnServer(const TRecord &record, bool checkVersion)
{
    TADOConnection &server = connection();
    TSavepoint savepoint(server);
    std::vector<QVariant> values;
    QString sql = QStringLiteral("DELETE FROM ") + PgValue::quoteName(FTarget.database) + QLatin1Char('.')
        + PgValue::quoteName(FTarget.table) + QStringLiteral(" WHERE ") + serverRowCondition(record, values);
    if (checkVersion) {
        const QString version = serverVersionCondition(record, values);
        if (!version.isEmpty())
            sql += QStringLiteral(" AND ") + version;
    }
    if (server.Server().exec(sql, values).affected == 0)
        return false;
    savepoint.Release();
    return true;
}

// Follows postOnServer: a checked delete first, then a gone row is told apart from a changed one.
// A gone row only brings a notice, since what the user asked for is already done, and Overwrite
// deletes without the check.
void TADOQuery::deleteOnServer(const TRecord &record)
{
    const bool checked = FTarget.keyColumn >= 0;
    if (deleteRowOnServer(record, checked))
        return;
    if (!checked)
        throw rowChangedElsewhere();
    TRecord stored;
    if (!readStoredRow(record, stored)) {
        // What the user wanted is done already; the row leaves this dataset too.
        MessageDialog(RowDeletedElsewhereText(), mtInformation, mbOK, 0);
        return;
    }
    switch (askAboutChangedRow(RowChangedDeleteQuestion())) {
    case TRowChangedAnswer::Reload:
        ShowStoredRecord(stored);
        throw EAbort();
    case TRowChangedAnswer::Overwrite:
        // The row may have been deleted while the question was open; that also counts as done.
        if (!deleteRowOnServer(record, false))
            MessageDialog(RowDeletedElsewhereText(), mtInformation, mbOK, 0);
        return;
    case TRowChangedAnswer::Cancel:
        break;
    }
    throw EAbort();
}
