#pragma once

#include <QByteArray>
#include <QHash>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct pg_conn;
struct pg_result;

// Where the practice server is. The password is never part of it: libpq
// reads it from a password file only its owner may read (passFile, in
// ~/.pgpass form), or the server trusts the local user (peer authentication
// on its Unix socket) or a client certificate.
struct TServerSettings
{
    QString host;       // name or address; a folder means the Unix socket in it
    int port = 5432;
    QString database;
    QString user;
    QString passFile;   // empty: libpq's default (~/.pgpass, PGPASSFILE)

    bool isEmpty() const { return host.isEmpty() && database.isEmpty(); }
    // "host:port/database" for messages; never holds a secret.
    QString description() const;
};

// The rows and column facts of one statement on the server.
struct TPgResult
{
    struct Column
    {
        QString name;
        unsigned typeOid = 0;
        unsigned tableOid = 0;  // 0 for an expression
        int tableColumn = 0;    // the column's number in that table
    };
    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows;
    qint64 affected = 0;
};

// One libpq connection: parameters are always sent apart from the text
// (PQexecParams), so no value is ever pasted into SQL. Values travel as
// layer values (see SqliteValue::normalized: Booleans -1/0, dates as Jet day
// numbers): numbers typed (bigint, double precision; a server function that
// takes an integer needs CAST(:x AS integer)), texts untyped so that the column's type (citext)
// decides the comparison, byte arrays as bytea. Booleans the server computes
// come back as -1/0, numeric as double. Failures become EDatabaseError with
// a German sentence for what a user can act on and the server's words.
//
// Threads: the catalog loaders read through the program's connections from
// threads of their own, as they do on SQLite's serialized handles. A libpq
// connection is not made for that, so every statement (with its result, and
// the retries of exec) runs under the session's lock, one after the other.
class TPgSession
{
public:
    TPgSession() = default;
    ~TPgSession();
    TPgSession(const TPgSession &) = delete;
    TPgSession &operator=(const TPgSession &) = delete;

    // Throws EDatabaseError saying in German why the server refused or was not found.
    void open(const TServerSettings &settings);
    void close();
    bool isOpen() const { return FConn != nullptr; }
    pg_conn *handle() const { return FConn; }

    // Several statements without parameters (schema scripts).
    void execScript(const QString &sql);
    TPgResult exec(const QString &sql, const std::vector<QVariant> &params = {});
    // The server process serving this session (the sender of its announcements).
    int backendPid() const;
    // Whether the server has the session inside a transaction block.
    bool inTransaction() const;

    // Makes the session take the guarded program settings as well (the
    // server role of the signed-in program role, see PgSessionSettings).
    void guard();
    bool guarded() const { return FGuarded; }

    // Statements this session has sent, and all sessions of the process
    // together: each is one round trip to the server (for measuring steps).
    qint64 statementsSent() const { return FStatementsSent; }
    static qint64 statementsSentByProcess();
    // Statements the session keeps prepared on the server.
    int preparedCount() const;

    // SQLSTATE of the last failure ("23505" …), empty when none.
    QString lastState() const { return FLastState; }

    // Catalogue rows of tables, by table number, kept for the session (see
    // TADOQuery); use it only while holding lock().
    QHash<unsigned, std::vector<std::vector<QVariant>>> &tableCache() { return FTableCache; }
    // The lock every statement runs under; held longer by a caller that
    // needs several steps together.
    QRecursiveMutex &lock() const { return FLock; }

private:
    // `nullTypes`: the type to send each Null parameter with (0: none).
    TPgResult run(const QString &sql, const std::vector<QVariant> &params, const std::vector<unsigned> &nullTypes);
    // One more statement to the server.
    void counted();

    // A statement text with its parameter types, run once unprepared and
    // prepared on the server at its second run (most statements of a window
    // run again; one that runs once costs no extra round trip).
    struct PreparedStatement
    {
        QByteArray name;  // empty until prepared
        int runs = 0;
    };

    unsigned textType();
    // Sends the program settings changed since this session last took them.
    void applySettings(const QString &sql);

    QHash<unsigned, std::vector<std::vector<QVariant>>> FTableCache;
    QHash<QByteArray, PreparedStatement> FPrepared;
    int FPreparedNames = 0;
    // The types a statement's Null and text parameters were accepted with,
    // by text and by which parameters are Null or text: the next run sends
    // them at once instead of trying again.
    QHash<QByteArray, std::vector<unsigned>> FParameterTypes;
    qint64 FStatementsSent = 0;
    unsigned FTextType = 0;
    pg_conn *FConn = nullptr;
    QString FLastState;
    mutable QRecursiveMutex FLock;
    qint64 FSettingsSeen = -1;
    bool FGuarded = false;
};

// Settings every session of the program carries, following the signed-in
// user: "kelo.benutzer" names the user in the history the server's triggers
// keep, "role" is the server role of the program role. A session takes them
// before its next statement whenever they changed, and again after a
// rollback (which undoes a setting made inside the transaction). A guarded
// setting reaches only guarded sessions (TPgSession::guard): the practice
// data, not a session that sets up schemas.
namespace PgSessionSettings {
void set(const QString &name, const QString &value, bool guarded = false);
// Removes a setting: sessions that took it keep it until they are opened anew
// unless `reset` is given, which they take instead.
void remove(const QString &name, const QString &reset);
} // namespace PgSessionSettings

namespace PgValue {
// The layer's value of one field in the server's text form.
QVariant fromText(const char *text, int length, unsigned typeOid);
// "name" quoted for PostgreSQL in the lower case the schema uses.
QString quoteName(const QString &name);
} // namespace PgValue
