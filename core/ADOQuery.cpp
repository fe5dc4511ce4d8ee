#include "core/ADOQuery.h"

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/JetSql.h"
#include "core/KeloSchema.h"

#include <sqlite3.h>

namespace {

QString quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

EDatabaseError rowChangedElsewhere()
{
    return EDatabaseError(QStringLiteral("Der Datensatz wurde inzwischen an anderer Stelle ge\u00E4ndert oder gel\u00F6scht. "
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

class DbMutexLock
{
public:
    explicit DbMutexLock(sqlite3 *db) : FMutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(FMutex); }
    ~DbMutexLock() { sqlite3_mutex_leave(FMutex); }

private:
    sqlite3_mutex *FMutex;
};

} // namespace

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

void TADOQuery::SetConnection(TADOConnection *connection)
{
    Close();
    FStatement.finalize();
    FConnection = connection;
}

void TADOQuery::SetSQL(const QString &sql, TSqlDialect dialect)
{
    Close();
    FStatement.finalize();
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
    FParameters = std::move(parameters);
}

TADOConnection &TADOQuery::connection() const
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("Die Abfrage \u201E%1\u201C hat keine Datenbankverbindung.").arg(objectName()));
    return *FConnection;
}

void TADOQuery::ensurePrepared()
{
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

void TADOQuery::Unprepare()
{
    Close();
    FStatement.finalize();
    FDescribed = false;
}

bool TADOQuery::Prepared() const
{
    return FStatement.isPrepared();
}

void TADOQuery::bindParameters()
{
    for (int i = 0; i < FParameters.Count(); ++i)
        FStatement.bind(i + 1, FParameters[i].Value());
}

qint64 TADOQuery::ExecSQL()
{
    ensurePrepared();
    // Every parameter is bound on every run, and execute() resets on every way out.
    bindParameters();
    return FStatement.execute();
}

qint64 TADOQuery::LastInsertId() const
{
    return sqlite3_last_insert_rowid(connection().Handle());
}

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

void TADOQuery::findWriteTarget()
{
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
        if (sqlite3_table_column_metadata(db, sqlite3_column_database_name(statement, i), table,
                                          sqlite3_column_origin_name(statement, i), &declaredType, nullptr, nullptr,
                                          &primaryKey, nullptr) == SQLITE_OK
            && primaryKey && declaredType && QString::fromUtf8(declaredType).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0
            && target.keyColumn < 0)
            target.keyColumn = i;  // INTEGER PRIMARY KEY: the rowid itself
    }
    if (target.table.isEmpty())
        return;
    FTarget = std::move(target);
}

void TADOQuery::InternalOpen(std::vector<TFieldDef> &fieldDefs, std::vector<TRecord> &records)
{
    ensurePrepared();
    ResetOnExit resetter(FStatement);
    bindParameters();
    const int count = FStatement.columnCount();
    if (count == 0)
        throw EDatabaseError(QStringLiteral("Die Anweisung liefert keine Datens\u00E4tze; sie wird mit ExecSQL ausgef\u00FChrt: %1").arg(FSQL));
    if (!FDescribed) {
        describeColumns(FColumnDefs);
        findWriteTarget();
        FDescribed = true;
    }
    while (FStatement.step()) {
        TRecord record;
        record.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            record.push_back(FStatement.column(i));
        records.push_back(std::move(record));
    }
    fieldDefs = FColumnDefs;
    // A computed column has no declared type: it takes the type of its first value.
    for (size_t i = 0; i < fieldDefs.size(); ++i) {
        if (fieldDefs[i].type != TFieldType::ftUnknown)
            continue;
        for (const TRecord &record : records) {
            const QVariant &v = record[i];
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::LongLong: fieldDefs[i].type = TFieldType::ftInteger; break;
            case QMetaType::Double: fieldDefs[i].type = TFieldType::ftFloat; break;
            case QMetaType::QByteArray: fieldDefs[i].type = TFieldType::ftBlob; break;
            default: fieldDefs[i].type = TFieldType::ftMemo; break;
            }
            break;
        }
    }
}

bool TADOQuery::CanModify() const
{
    return TDataSet::CanModify() && !FTarget.table.isEmpty();
}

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

QString TADOQuery::qualifiedTable() const
{
    return quoteName(FTarget.database) + QLatin1Char('.') + quoteName(FTarget.table);
}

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

void TADOQuery::InternalPost(TRecord &record, const TRecord *original)
{
    checkModifiable();
    sqlite3 *db = connection().Handle();
    TSavepoint savepoint(connection());
    qint64 rowid = 0;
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
        DbMutexLock lock(db);
        insert.execute();
        rowid = sqlite3_last_insert_rowid(db);
    } else {
        QStringList assignments;
        std::vector<QVariant> values;
        bool keyChanged = false;
        for (size_t k = 0; k < FTarget.names.size(); ++k) {
            const size_t column = static_cast<size_t>(FTarget.columns[k]);
            if (sameValue(record[column], (*original)[column]))
                continue;
            values.push_back(record[column]);
            assignments << quoteName(FTarget.names[k]) + QStringLiteral("=?") + QString::number(values.size());
            keyChanged = keyChanged || static_cast<int>(column) == FTarget.keyColumn;
        }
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
        if (update.execute() == 0)
            throw rowChangedElsewhere();
        if (keyChanged)
            rowid = record[static_cast<size_t>(FTarget.keyColumn)].toLongLong();
    }
    readBack(record, rowid);
    savepoint.Release();
}

void TADOQuery::InternalDelete(const TRecord &record)
{
    checkModifiable();
    TSavepoint savepoint(connection());
    const qint64 rowid = locateRowid(record);
    TSqliteStatement remove(connection().Handle(), QStringLiteral("DELETE FROM %1 WHERE rowid=?1").arg(qualifiedTable()));
    remove.bind(1, rowid);
    if (remove.execute() == 0)
        throw rowChangedElsewhere();
    savepoint.Release();
}
