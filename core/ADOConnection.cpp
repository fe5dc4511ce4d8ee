#include "core/ADOConnection.h"

#include "core/Aenderungsverlauf.h"
#include "core/DatabaseError.h"
#include "core/JetSql.h"
#include "core/SqliteValue.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>

namespace {

quint64 NextGeneration()
{
    static std::atomic<quint64> Last{0};
    return ++Last;
}

} // namespace

TADOConnection::TADOConnection(QObject *parent)
    : QObject(parent), FGeneration(NextGeneration())
{
}

TADOConnection::~TADOConnection()
{
    Close();
}

void TADOConnection::Open(const QString &fileName, bool createIfMissing)
{
    Close();
    if (!createIfMissing && !QFileInfo(fileName).isFile())
        throw EDatabaseError(QStringLiteral("Die Datenbankdatei \u201E%1\u201C wurde nicht gefunden.").arg(fileName));
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (createIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        EDatabaseError error = EDatabaseError::fromEngine(db, rc,
            QStringLiteral("Die Datenbank \u201E%1\u201C kann nicht ge\u00F6ffnet werden.").arg(fileName));
        sqlite3_close_v2(db);
        throw error;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    FDb = db;
    FFileName = fileName;
    try {
        // Reading the schema proves the file is a database at all.
        ExecuteScript(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;"
                                     "SELECT count(*) FROM sqlite_schema;"));
        JetSql::registerFunctions(db);
        Aenderungsverlauf::RegistriereFunktionen(db);
    } catch (...) {
        Close();
        throw;
    }
}

namespace {

// Bytes 18 and 19 of the database header are 2 for a file in WAL mode.
bool IsWalFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith(QByteArrayLiteral("SQLite format 3\0"))
        && header.at(18) == 2 && header.at(19) == 2;
}

// A reader of a file in WAL mode needs its log and the log's index (-shm);
// SQLite makes whichever is missing, even on a read-only connection. Such a
// file is read as it lies instead, without its log: what the log holds has
// not reached the file yet, and a file that is not ours must not get files
// beside it.
bool ReadAsItLies(const QString &fileName)
{
    return IsWalFile(fileName)
        && (!QFileInfo::exists(fileName + QStringLiteral("-wal")) || !QFileInfo::exists(fileName + QStringLiteral("-shm")));
}

} // namespace

void TADOConnection::OpenReadOnly(const QString &fileName)
{
    Close();
    if (!QFileInfo(fileName).isFile())
        throw EDatabaseError(QStringLiteral("Die Datenbankdatei \u201E%1\u201C wurde nicht gefunden.").arg(fileName));
    // readonly_shm: an index that is there is only read, never made or
    // written, even when another program switches the file to WAL meanwhile.
    QByteArray uri = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toEncoded() + "?mode=ro&readonly_shm=1";
    if (ReadAsItLies(fileName))
        uri += "&immutable=1";
    auto openHandle = [&]() -> sqlite3 * {
        sqlite3 *db = nullptr;
        const int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            EDatabaseError error = EDatabaseError::fromEngine(db, rc,
                QStringLiteral("Die Datenbank \u201E%1\u201C kann nicht ge\u00F6ffnet werden.").arg(fileName));
            sqlite3_close_v2(db);
            throw error;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 5000);
        return db;
    };
    FDb = openHandle();
    FFileName = fileName;
    try {
        try {
            ExecuteScript(QStringLiteral("SELECT count(*) FROM sqlite_schema;"));
        } catch (const EDatabaseError &error) {
            if (error.engineCode() != SQLITE_READONLY_ROLLBACK)
                throw;
            // A crash left a hot journal: a writing reader rolls it back,
            // which only restores the file's last committed state.
            Close();
            sqlite3 *writer = nullptr;
            if (sqlite3_open_v2(fileName.toUtf8().constData(), &writer, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(writer, 5000);
                sqlite3_exec(writer, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
            }
            sqlite3_close_v2(writer);
            FDb = openHandle();
            FFileName = fileName;
            ExecuteScript(QStringLiteral("SELECT count(*) FROM sqlite_schema;"));
        }
        JetSql::registerFunctions(FDb);
        Aenderungsverlauf::RegistriereFunktionen(FDb);
    } catch (...) {
        Close();
        throw;
    }
}

void TADOConnection::OpenServer(const TServerSettings &settings, const QString &schema)
{
    // The new connection is complete before the old one is given up: a
    // server that refuses leaves the workstation connected as it was.
    auto server = std::make_unique<TPgSession>();
    server->open(settings);
    if (!schema.isEmpty()) {
        const TPgResult found = server->exec(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname=$1"), {schema.toLower()});
        if (found.rows.empty() || found.rows[0][0].toLongLong() == 0)
            throw EDatabaseError(QStringLiteral("Auf dem Praxisserver „%1“ gibt es die Datenbank „%2“ nicht.")
                                     .arg(settings.description(), schema));
        server->execScript(QStringLiteral("SET search_path = %1, kelo").arg(PgValue::quoteName(schema)));
    } else {
        server->execScript(QStringLiteral("SET search_path = kelo, public"));
    }
    Close();
    FServer = std::move(server);
    FServerSettings = settings;
    FSchema = schema.toLower();
    FFileName = settings.description() + QLatin1Char('/') + FSchema;
}

bool TADOConnection::ServerConnectionLost()
{
    if (!FServer || !FServer->isOpen())
        return false;
    try {
        FServer->exec(QStringLiteral("SELECT 1"));
        return false;
    } catch (const EDatabaseError &) {
        // A session that still stands answers even inside a failed
        // transaction block only with an error of that block.
        return !FServer->isOpen() || PQstatus(FServer->handle()) != CONNECTION_OK;
    }
}

bool TADOConnection::ReopenServer()
{
    if (!FServer)
        throw EDatabaseError(QStringLiteral("Die Verbindung ist keine Verbindung zum Praxisserver."));
    const TServerSettings settings = FServerSettings;
    const QString schema = FSchema;
    const bool transactionLost = FTransactionLevel > 0;
    OpenServer(settings, schema);
    return transactionLost;
}

TPgSession &TADOConnection::Server() const
{
    if (!FServer || !FServer->isOpen())
        throw EDatabaseError(QStringLiteral("Die Verbindung zum Praxisserver ist nicht ge\u00F6ffnet."));
    return *FServer;
}

void TADOConnection::Close()
{
    // Every opening closes first, so this covers a new file or session too.
    FGeneration = NextGeneration();
    if (FServer) {
        FServer.reset();
        FSchema.clear();
        FFileName.clear();
        FTransactionLevel = 0;
        FAttached.clear();
    }
    if (!FDb)
        return;
    // Statements still prepared by queries keep the handle alive until they
    // are finalised (close_v2), so closing never invalidates a query object.
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    FFileName.clear();
    FTransactionLevel = 0;
    FAttached.clear();
}

sqlite3 *TADOConnection::Handle() const
{
    if (FServer)
        throw EDatabaseError(QStringLiteral("Diese Funktion gibt es nur f\u00FCr lokale Datenbankdateien, nicht f\u00FCr den Praxisserver."));
    checkOpen();
    return FDb;
}

void TADOConnection::checkOpen() const
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("Die Datenbankverbindung ist nicht ge\u00F6ffnet."));
}

void TADOConnection::ExecuteScript(const QString &sql)
{
    checkOpen();
    if (FServer) {
        FServer->execScript(sql);
        return;
    }
    char *message = nullptr;
    const int rc = sqlite3_exec(FDb, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        throw EDatabaseError::fromEngineMessage(sqlite3_extended_errcode(FDb), text);
    }
}

int TADOConnection::BeginTrans()
{
    checkOpen();
    if (FTransactionLevel == 0)
        ExecuteScript(FServer ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    else
        ExecuteScript(QStringLiteral("SAVEPOINT kelo_trans_%1").arg(FTransactionLevel + 1));
    return ++FTransactionLevel;
}

void TADOConnection::LockForTransaction(const QString &name)
{
    checkOpen();
    if (FTransactionLevel == 0)
        throw EDatabaseError(QStringLiteral("Es ist keine Transaktion ge\u00F6ffnet."));
    if (FServer)
        FServer->exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext($1))"), {QVariant(name)});
}

void TADOConnection::CommitTrans()
{
    checkOpen();
    if (FTransactionLevel == 0)
        throw EDatabaseError(QStringLiteral("Es ist keine Transaktion ge\u00F6ffnet."));
    if (FTransactionLevel == 1)
        ExecuteScript(QStringLiteral("COMMIT"));
    else
        ExecuteScript(QStringLiteral("RELEASE kelo_trans_%1").arg(FTransactionLevel));
    --FTransactionLevel;
}

void TADOConnection::RollbackTrans()
{
    checkOpen();
    if (FTransactionLevel == 0)
        throw EDatabaseError(QStringLiteral("Es ist keine Transaktion ge\u00F6ffnet."));
    if (FTransactionLevel == 1) {
        // A failed COMMIT or an I/O error may already have ended the transaction.
        if (FServer ? FServer->inTransaction() : !sqlite3_get_autocommit(FDb))
            ExecuteScript(QStringLiteral("ROLLBACK"));
    } else {
        ExecuteScript(QStringLiteral("ROLLBACK TO kelo_trans_%1; RELEASE kelo_trans_%1").arg(FTransactionLevel));
    }
    --FTransactionLevel;
}

QString TADOConnection::AttachDatabase(const QString &fileName)
{
    checkOpen();
    if (FServer) {
        // Another connection's "host:port/database/schema": its schema is on the same server.
        const QString schema = fileName.section(QLatin1Char('/'), -1).toLower();
        if (schema.isEmpty() || schema.contains(QLatin1Char(']')) || fileName.section(QLatin1Char('/'), 0, -2) != FFileName.section(QLatin1Char('/'), 0, -2))
            throw EDatabaseError(QStringLiteral("\u201E%1\u201C liegt nicht auf demselben Praxisserver.").arg(fileName));
        return QLatin1Char('[') + schema + QLatin1Char(']');
    }
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw EDatabaseError(QStringLiteral("Die Datenbankdatei \u201E%1\u201C wurde nicht gefunden.").arg(fileName));
    const QString key = info.canonicalFilePath();
    const auto found = FAttached.constFind(key);
    if (found != FAttached.constEnd())
        return *found;

    const QString alias = QStringLiteral("kelo_att%1").arg(FAttached.size() + 1);
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(alias).toUtf8();
    int rc = sqlite3_prepare_v2(FDb, sql.constData(), -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        SqliteValue::bind(statement, 1, key);
        rc = sqlite3_step(statement);
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        EDatabaseError error = EDatabaseError::fromEngine(FDb, rc,
            QStringLiteral("Die Datenbank \u201E%1\u201C kann nicht angeh\u00E4ngt werden.").arg(fileName));
        sqlite3_finalize(statement);
        throw error;
    }
    sqlite3_finalize(statement);
    FAttached.insert(key, alias);
    return alias;
}

QString TADOConnection::AttachedTable(const QString &fileName, const QString &table)
{
    // Brackets quote the name in both dialects a query may be written in.
    if (table.contains(QLatin1Char(']')))
        throw EDatabaseError(QStringLiteral("Ung\u00FCltiger Tabellenname \u201E%1\u201C.").arg(table));
    return AttachDatabase(fileName) + QStringLiteral(".[") + table + QLatin1Char(']');
}

TSavepoint::TSavepoint(TADOConnection &connection)
    : FConnection(connection)
{
    // SQLite's SAVEPOINT outside a transaction opens one; PostgreSQL's needs
    // a transaction block around it, which is then the savepoint's own.
    FOwnTransaction = connection.Backend() == TDatabaseBackend::PostgreSQL && !connection.Server().inTransaction();
    FConnection.ExecuteScript(FOwnTransaction ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT kelo_post"));
}

TSavepoint::~TSavepoint()
{
    if (!FOpen)
        return;
    try {
        FConnection.ExecuteScript(FOwnTransaction ? QStringLiteral("ROLLBACK") : QStringLiteral("ROLLBACK TO kelo_post; RELEASE kelo_post"));
    } catch (const EDatabaseError &) {
        // The statement that failed may have ended the transaction already.
    }
}

void TSavepoint::Release()
{
    FConnection.ExecuteScript(FOwnTransaction ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE kelo_post"));
    FOpen = false;
}
