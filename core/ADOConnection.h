#pragma once

#include <QHash>
#include <QObject>
#include <QString>

struct sqlite3;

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
    void Close();
    bool Connected() const { return FDb != nullptr; }
    // The path the connection was opened on (ADO's "DATA SOURCE").
    QString FileName() const { return FFileName; }

    // Transactions nest: the outermost level is BEGIN IMMEDIATE … COMMIT,
    // inner levels are savepoints. Returns the new nesting level.
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return FTransactionLevel > 0; }
    int TransactionLevel() const { return FTransactionLevel; }

    // Runs a parameterless statement (or several separated by ";") — for
    // schema scripts and pragmas, never for outside values.
    void ExecuteScript(const QString &sql);

    // Attaches `fileName` once (later calls reuse the alias) and returns the alias.
    QString AttachDatabase(const QString &fileName);
    // "alias.table" for a table of another file, attaching it on first use.
    QString AttachedTable(const QString &fileName, const QString &table);

    // For the layer's own classes and raw benchmarks.
    sqlite3 *Handle() const;

private:
    void checkOpen() const;

    sqlite3 *FDb = nullptr;
    QString FFileName;
    int FTransactionLevel = 0;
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
};
