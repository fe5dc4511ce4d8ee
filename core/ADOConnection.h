#pragma once

#include "core/PgSession.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

struct sqlite3;

// Where a connection's data lives: a local SQLite file (the embedded
// default) or a schema on the practice server (PostgreSQL, several
// workstations at once). Queries and windows work the same on both.
enum class TDatabaseBackend { SQLite, PostgreSQL };

// One open database file. The program keeps its three connections open for
// the whole run; queries (TADOQuery) borrow the connection.
//
// Every connection is opened for durability first: a real rollback journal
// (journal_mode=DELETE, which also works on network shares) and
// synchronous=FULL, so a change is on disk when Post or ExecSQL returns. The
// Jet functions of JetSql are registered on it. Waiting for another program's
// lock lasts up to five seconds before the statement fails.
//
//   TADOConnection daten;
//   daten.Open(path);                         // throws EDatabaseError
//   daten.BeginTrans();
//   ... queries ...
//   daten.CommitTrans();                      // or RollbackTrans()
//
// On the practice server the same calls work: transactions are BEGIN …
// COMMIT with savepoints inside, and AttachedTable names the table in the
// other connection's schema (no attaching needed).
//
// Reading a table of another file (Jet's "... FROM T IN "path""): attach the
// file once under a generated alias and use the qualified name it returns.
//   QString src = lng.AttachedTable(daten.FileName(), "Befragungsbefunde");
//   // e.g. "kelo_att1.[Befragungsbefunde]", safe to put into SQL text
// The path itself is bound as a parameter of ATTACH, never pasted into SQL.
// SQLite allows no ATTACH inside a transaction: attach before BeginTrans.
// Jet's joined UPDATE of a working table from the practice file becomes
// SQLite's UPDATE … FROM, with the record key as a parameter:
//   TADOQuery copy(&lng);
//   copy.SetSQL("UPDATE Befunde SET Befund=Src.Befund FROM (SELECT * FROM "
//               + lng.AttachedTable(daten.FileName(), "Befragungsbefunde") + ") AS Src "
//               "WHERE Befunde.RubrikID=Src.RubrikID AND Src.BefragungsID=:BefragungsID");
//   copy.ParamByName("BefragungsID").SetValue(befragungsId);
//   copy.ExecSQL();
//
// Threads: the handle is opened serialized, so the catalog loaders may read
// through a connection from their own threads; each TADOQuery object belongs
// to the one thread that uses it.
class TADOConnection : public QObject
{
    Q_OBJECT
public:
    explicit TADOConnection(QObject *parent = nullptr);
    ~TADOConnection() override;

    TADOConnection(const TADOConnection &) = delete;
    TADOConnection &operator=(const TADOConnection &) = delete;

    // Opens an existing file (a missing file is an error, never silently
    // created) unless `createIfMissing`.
    void Open(const QString &fileName, bool createIfMissing = false);
    // Opens an existing file for reading only, changing nothing in it: no
    // journal mode is set, writes are refused, and no file is made beside
    // it. A file in WAL mode is read with its log only while the log and
    // its index (-shm) are both there, as when another program has it open;
    // otherwise (closed cleanly, or a log left without its index) it is read
    // as it lies, so that no log files appear beside a file that may not be
    // ours. A rollback journal left by a crash is rolled back first, as any
    // reader of the file would. For looking at a file before it is trusted.
    void OpenReadOnly(const QString &fileName);
    // Opens the schema `schema` (see PgSchema) of the practice server; an
    // empty schema opens only the database (for creating schemas). Throws
    // EDatabaseError with a German reason; a missing schema is an error.
    // The connection open so far stays open until the new one stands, so a
    // failure leaves it as it was.
    void OpenServer(const TServerSettings &settings, const QString &schema);
    // Whether the server session has broken (the server restarted, the
    // network went, the session was ended on the server): a statement is
    // tried on it. False for a file and for a standing session.
    bool ServerConnectionLost();
    // Opens the server connection again with the settings and schema it was
    // opened with. A transaction open at the loss is gone with the session
    // (the server rolled it back): true then, so that the caller can say so,
    // and the nesting starts afresh. Throws EDatabaseError while the server
    // cannot be reached; the broken session is kept until a new one stands.
    bool ReopenServer();
    void Close();
    bool Connected() const { return FDb != nullptr || (FServer && FServer->isOpen()); }
    // A number that changes whenever the connection is closed or opened again
    // (another file, a restored file, a new server session) and is never
    // handed out twice in the process: what was read before under another
    // number may not be what the connection reads now.
    quint64 Generation() const { return FGeneration; }
    TDatabaseBackend Backend() const { return FServer ? TDatabaseBackend::PostgreSQL : TDatabaseBackend::SQLite; }
    // The path the connection was opened on (ADO's "DATA SOURCE"); on the
    // server "host:port/database/schema".
    QString FileName() const { return FFileName; }
    // The schema on the server, empty for a file.
    QString Schema() const { return FSchema; }

    // Transactions nest: the outermost level is BEGIN IMMEDIATE … COMMIT,
    // inner levels are savepoints. Returns the new nesting level.
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return FTransactionLevel > 0; }
    // Holds `name` for the rest of the open transaction: another
    // workstation's transaction asking for the same name waits until this
    // one ends, so what one reads and then writes under it (the next invoice
    // number) is never read by both at once. On the practice server an
    // advisory lock of the transaction; local files need none, since their
    // transaction (BEGIN IMMEDIATE) holds the file's write lock from its start.
    void LockForTransaction(const QString &name);
    int TransactionLevel() const { return FTransactionLevel; }

    // Runs a parameterless statement (or several separated by ";") — for
    // schema scripts and pragmas, never for outside values.
    void ExecuteScript(const QString &sql);

    // Attaches `fileName` once (later calls reuse the alias) and returns the alias.
    QString AttachDatabase(const QString &fileName);
    // "alias.table" for a table of another file, attaching it on first use.
    QString AttachedTable(const QString &fileName, const QString &table);

    // For the layer's own classes and raw benchmarks; local files only.
    sqlite3 *Handle() const;
    // The server session, for the layer's own classes; server only.
    TPgSession &Server() const;

private:
    void checkOpen() const;

    sqlite3 *FDb = nullptr;
    std::unique_ptr<TPgSession> FServer;
    TServerSettings FServerSettings;
    QString FSchema;
    QString FFileName;
    int FTransactionLevel = 0;
    quint64 FGeneration;
    QHash<QString, QString> FAttached;  // canonical path → alias
};

// Groups several statements so that they succeed or fail together, nesting
// inside any transaction that is open. Rolls back unless Release() is called.
class TSavepoint
{
public:
    explicit TSavepoint(TADOConnection &connection);
    ~TSavepoint();
    TSavepoint(const TSavepoint &) = delete;
    TSavepoint &operator=(const TSavepoint &) = delete;

    void Release();

private:
    TADOConnection &FConnection;
    bool FOpen = true;
    bool FOwnTransaction = false;
};
