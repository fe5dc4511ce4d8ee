/*
 * Runs the data layer's SQL on a PostgreSQL server through libpq, turning layer values into
 * parameters and server text back into layer values. open connects with fixed options, execScript
 * sends parameterless text, and exec works out types for Null and text parameters before handing
 * each statement to run, which prepares a text on its second use. Before every statement
 * applySettings sends the process-wide program settings when their shared generation counter has
 * moved since the session last took them. Every failure passes through errorOf, which builds the
 * EDatabaseError and records the SQLSTATE in FLastState for exec's retries and for callers.
 */
#include "core/PgSession.h"

#include "core/DatabaseError.h"
#include "core/SqliteValue.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <libpq-fe.h>

#include <atomic>
#include <map>

namespace {

// Type numbers of the server's built-in types (pg_type.oid; fixed forever).
constexpr unsigned BoolOid = 16;
constexpr unsigned ByteaOid = 17;
constexpr unsigned Int8Oid = 20;
constexpr unsigned Int2Oid = 21;
constexpr unsigned Int4Oid = 23;
constexpr unsigned OidOid = 26;
constexpr unsigned Float4Oid = 700;
constexpr unsigned Float8Oid = 701;
constexpr unsigned NumericOid = 1700;
// The fallback of textType when the schema's case-insensitive type is absent.
constexpr unsigned TextOid = 25;

// Empty for any state not listed, so errorOf keeps the server's message alone; 42501 is tested
// twice because a guarded session reads it as its role's lock and any other session as a missing
// grant.
QString german(const QString &state, bool guarded)
{
    // A guarded session works as the server role of the program role: what
    // that role may not touch reads as the local files' refusal does.
    if (guarded && state == QLatin1String("42501"))
        return QStringLiteral("Diese Daten sind f\u00FCr Ihre Rolle gesperrt.");
    // SQLSTATE classes and codes a user can meet and act on.
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03"))
        return QStringLiteral("Die Daten werden gerade an einem anderen Arbeitsplatz ge\u00E4ndert. "
                              "Bitte versuchen Sie es gleich noch einmal.");
    if (state == QLatin1String("23505"))
        return QStringLiteral("Ein Eintrag mit diesem Schl\u00FCssel ist bereits vorhanden.");
    if (state == QLatin1String("42501"))
        return QStringLiteral("Die Anmeldung am Praxisserver hat keine Berechtigung f\u00FCr diese \u00C4nderung.");
    if (state == QLatin1String("53100"))
        return QStringLiteral("Der Datentr\u00E4ger des Praxisservers ist voll; die \u00C4nderung wurde nicht gespeichert.");
    // Class 08 holds every connection exception; 57P01 is the server shutting the session down.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01"))
        return QStringLiteral("Die Verbindung zum Praxisserver ist unterbrochen.");
    return QString();
}

// stateOut is always overwritten, even with an empty state, so FLastState describes the latest
// failure. The text is context, a newline, the German sentence and then the server's message in
// parentheses; e.g. 23505 with message M and no context gives "Ein Eintrag … vorhanden. (M)".
EDatabaseError errorOf(const PGresult *result, pg_conn *conn, const QString &context, QString &stateOut, bool guarded = false)
{
    const char *stateText = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString state = stateText ? QString::fromLatin1(stateText) : QString();
    stateOut = state;
    const char *constraint = result ? PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    // 23514 is a failed check; when textLengthMessage recognises the constraint the SQLite wording
    // is returned, otherwise the general text follows.
    if (state == QLatin1String("23514") && constraint) {
        // The schema's length checks read as SQLite reports them.
        const QString length = EDatabaseError::textLengthMessage(QStringLiteral("CHECK constraint failed: ")
                                                                 + QString::fromUtf8(constraint));
        if (!length.isEmpty())
            return EDatabaseError(length);
    }
    // Without a result the connection holds the only message, and a result with an empty message
    // falls back to it as well.
    QString engine = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    if (engine.isEmpty())
        engine = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    QString text = engine;
    const QString sentence = german(state, guarded);
    if (!sentence.isEmpty())
        text = sentence + QStringLiteral(" (") + engine + QLatin1Char(')');
    if (!context.isEmpty())
        text = context + QLatin1Char('\n') + text;
    return EDatabaseError(text);
}

// Clears the result on every way out, so the throws after a failed status leave nothing behind.
struct ResultHolder
{
    PGresult *result;
    ~ResultHolder() { PQclear(result); }
};

struct ProgramSetting
{
    QString value;
    bool guarded = false;
};

// Shared by all sessions under lock; generation rises with every change, so a session compares one
// number to know whether to send again.
struct ProgramSettings
{
    QMutex lock;
    std::map<QString, ProgramSetting> values;
    qint64 generation = 0;
};

// A function-local static, built on first use, with its construction thread-safe by the language's
// rule.
ProgramSettings &programSettings()
{
    static ProgramSettings settings;
    return settings;
}

// Matches ROLLBACK and ROLLBACK TO in any case after leading spaces; a script that only contains a
// rollback further on does not match.
bool isRollback(const QString &sql)
{
    return sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
}

} // namespace

namespace PgSessionSettings {

void set(const QString &name, const QString &value, bool guarded)
{
    ProgramSettings &settings = programSettings();
    QMutexLocker locker(&settings.lock);
    // Setting a name again replaces value and guard flag, and the generation rises even if nothing
    // differs.
    settings.values[name] = {value, guarded};
    ++settings.generation;
}

void remove(const QString &name, const QString &reset)
{
    ProgramSettings &settings = programSettings();
    QMutexLocker locker(&settings.lock);
    const auto found = settings.values.find(name);
    if (found == settings.values.end())
        return;
    // A null reset drops the entry, so sessions stop sending it; any other reset stays as the
    // value and every session sends it once more.
    if (reset.isNull())
        settings.values.erase(found);
    else
        found->second.value = reset;
    ++settings.generation;
}

} // namespace PgSessionSettings

QString TServerSettings::description() const
{
    // e.g. host "db", port 5432, database "praxis" gives "db:5432/praxis".
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database);
}

namespace {

// Atomic because sessions on different threads add to it, each under its own lock only.
std::atomic<qint64> processStatements{0};

// More prepared statements than a session's windows use: beyond it they are
// dropped together, so that a session running ever new texts keeps no
// unbounded set on the server.
constexpr int PreparedLimit = 2000;

// The state of a prepared statement that no longer fits the table it reads
// ("cached plan must not change result type" after the table was changed).
bool isStalePlan(const QString &state, const QString &message)
{
    // 0A000 is shared with other unsupported features, so the message narrows it.
    return state == QLatin1String("0A000") && message.contains(QLatin1String("cached plan"));
}

} // namespace

qint64 TPgSession::statementsSentByProcess()
{
    return processStatements.load();
}

int TPgSession::preparedCount() const
{
    // Only named entries count: FPrepared also holds texts seen once and not yet prepared.
    const QMutexLocker locked(&FLock);
    int count = 0;
    for (const PreparedStatement &statement : FPrepared)
        count += statement.name.isEmpty() ? 0 : 1;
    return count;
}

void TPgSession::counted()
{
    // Called just before each round trip, the internal ones for settings, preparing and DEALLOCATE
    // included; callers hold FLock.
    ++FStatementsSent;
    ++processStatements;
}

TPgSession::~TPgSession()
{
    close();
}

// Closes any earlier connection first, so a failed open leaves the session closed.
void TPgSession::open(const TServerSettings &settings)
{
    const QMutexLocker locked(&FLock);
    close();
    // These arrays must outlive PQconnectdbParams, which reads the raw pointers gathered in
    // values.
    const QByteArray host = settings.host.toUtf8();
    const QByteArray port = QByteArray::number(settings.port);
    const QByteArray database = settings.database.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray passFile = settings.passFile.toUtf8();
    // The server's default cost of a random page read assumes spinning disks;
    // a practice's tables live in the server's memory or on an SSD. At the
    // default the open billing items ("Ausstehende", the accounting tree)
    // were joined by walking whole indexes instead of looking up the few
    // open rows. Sent with the connection, so it costs no round trip.
    std::vector<const char *> keys{"host", "port", "dbname", "client_encoding", "application_name", "connect_timeout", "options"};
    std::vector<const char *> values{host.constData(), port.constData(), database.constData(), "UTF8", "KeloProfessional", "10",
                                     "-c random_page_cost=1.1"};
    if (!settings.user.isEmpty()) {
        keys.push_back("user");
        values.push_back(user.constData());
    }
    if (!settings.passFile.isEmpty()) {
        keys.push_back("passfile");
        values.push_back(passFile.constData());
    }
    // libpq reads keys and values up to the first null pair.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname=0: a database name is only ever a name, never a connection string.
    pg_conn *conn = PQconnectdbParams(keys.data(), values.data(), 0);
    // libpq returns a connection object even on failure: its message is read before PQfinish
    // releases it.
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString engine = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        QString why;
        // The first matching phrase of libpq's message chooses the sentence; anything unmatched
        // gets the general one.
        if (engine.contains(QLatin1String("password authentication failed")) || engine.contains(QLatin1String("no password supplied"))
            || engine.contains(QLatin1String("authentication failed")))
            why = QStringLiteral("Die Anmeldung wurde abgelehnt: Benutzername oder Kennwort stimmen nicht, oder die "
                                 "Kennwortdatei fehlt.");
        else if (engine.contains(QLatin1String("does not exist")))
            why = QStringLiteral("Die Datenbank oder der Benutzer ist auf dem Server nicht vorhanden.");
        else if (engine.contains(QLatin1String("Connection refused")) || engine.contains(QLatin1String("No such file"))
                 || engine.contains(QLatin1String("could not translate host name")) || engine.contains(QLatin1String("timeout")))
            why = QStringLiteral("Der Server ist nicht erreichbar (Name, Anschluss und Netzwerk pr\u00FCfen).");
        else if (engine.contains(QLatin1String("pg_hba.conf")))
            why = QStringLiteral("Der Server l\u00E4sst diesen Arbeitsplatz nicht zu (pg_hba.conf).");
        else
            why = QStringLiteral("Die Verbindung ist fehlgeschlagen.");
        throw EDatabaseError(QStringLiteral("Der Praxisserver \u201E%1\u201C kann nicht ge\u00F6ffnet werden. %2 (%3)")
                                 .arg(settings.description(), why, engine));
    }
    FConn = conn;
    // -1 never equals a generation (it starts at 0 and only rises), so the first statement sends
    // every setting.
    FSettingsSeen = -1;
    // Goes through execScript, so the program settings travel with this first statement.
    execScript(QStringLiteral("SET client_min_messages = warning"));
}

void TPgSession::guard()
{
    // Forgetting the generation makes the next statement resend all settings, now with the guarded
    // ones.
    FGuarded = true;
    FSettingsSeen = -1;
}

// Runs under FLock before each statement; when anything changed, every applicable setting is sent
// again in the map's name order, one round trip each, with is_local false so it outlasts the
// transaction unless rolled back.
void TPgSession::applySettings(const QString &sql)
{
    // A rollback undoes what was set inside its transaction: the settings
    // go again with the next statement. In a failed transaction only the
    // rollback can run, so they wait for it too.
    if (isRollback(sql) || PQtransactionStatus(FConn) == PQTRANS_INERROR) {
        // Stays -1, so the statement after the rollback sends the settings.
        FSettingsSeen = -1;
        return;
    }
    ProgramSettings &settings = programSettings();
    std::vector<std::pair<QByteArray, QByteArray>> pending;
    {
        QMutexLocker locker(&settings.lock);
        if (settings.generation == FSettingsSeen)
            return;
        FSettingsSeen = settings.generation;
        // Copied out so the round trips run without holding the lock every other session needs.
        for (const auto &[name, setting] : settings.values)
            if (!setting.guarded || FGuarded)
                pending.emplace_back(name.toUtf8(), setting.value.toUtf8());
    }
    for (const auto &[name, value] : pending) {
        const char *values[] = {name.constData(), value.constData()};
        counted();
        // set_config takes name and value as parameters, which SET cannot.
        ResultHolder holder{PQexecParams(FConn, "SELECT set_config($1, $2, false)", 2, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(holder.result) != PGRES_TUPLES_OK) {
            FSettingsSeen = -1;
            throw errorOf(holder.result, FConn, QString(), FLastState, FGuarded);
        }
    }
}

void TPgSession::close()
{
    // The lock is recursive: open calls this while already holding it.
    const QMutexLocker locked(&FLock);
    if (FConn)
        PQfinish(FConn);
    FConn = nullptr;
    // Cached rows, prepared names, learned types and the text type belong to the server
    // connection, so they go with it; another database may lack the schema's text type.
    FTableCache.clear();
    FPrepared.clear();
    FParameterTypes.clear();
    FTextType = 0;
}

// PQexec without parameters accepts several statements separated by semicolons, which the
// parameter path does not; FLastState is cleared only on success.
void TPgSession::execScript(const QString &sql)
{
    const QMutexLocker locked(&FLock);
    if (!FConn)
        throw EDatabaseError(QStringLiteral("Die Datenbankverbindung ist nicht ge\u00F6ffnet."));
    applySettings(sql);
    counted();
    ResultHolder holder{PQexec(FConn, sql.toUtf8().constData())};
    const ExecStatusType status = PQresultStatus(holder.result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw errorOf(holder.result, FConn, QString(), FLastState, FGuarded);
    FLastState.clear();
}

// shape keys the learned types by text and by which parameters are Null ('n'), text ('t') or other
// ('v'); e.g. parameters (Null, 5) append "nv" after the text and its zero byte.
TPgResult TPgSession::exec(const QString &sql, const std::vector<QVariant> &params)
{
    const QMutexLocker locked(&FLock);
    bool anyUntyped = false;
    QByteArray shape = sql.toUtf8();
    shape.append('\0');
    for (const QVariant &value : params) {
        const QVariant v = SqliteValue::normalized(value);
        const bool isNull = v.isNull();
        const bool isText = !isNull && v.typeId() == QMetaType::QString;
        anyUntyped = anyUntyped || isNull || isText;
        shape.append(isNull ? 'n' : isText ? 't' : 'v');
    }
    // With only numbers and byte arrays every type is known, so nothing is learned.
    if (!anyUntyped)
        return run(sql, params, {});
    if (const auto learned = FParameterTypes.constFind(shape); learned != FParameterTypes.constEnd())
        return run(sql, params, *learned);
    // A Null has no type, and where the text gives none either (":x Is Null")
    // the server refuses; SQLite never asks. The server names the parameter:
    // it is sent as bigint, and where bigint does not fit as text. Inside a
    // transaction each try runs in a savepoint, so that a refused one leaves
    // the transaction usable.
    static const QRegularExpression parameter(QStringLiteral("parameter \\$(\\d+)"));
    const bool inBlock = inTransaction();
    std::vector<unsigned> nullTypes(params.size(), 0);
    int lastTyped = -1;
    // Each parameter needs at most two steps (none to bigint, bigint to text), so 2n+1 tries cover
    // n parameters; the run after the loop throws whatever still fails.
    for (size_t attempt = 0; attempt <= 2 * params.size(); ++attempt) {
        if (inBlock)
            execScript(QStringLiteral("SAVEPOINT kelo_null_type"));
        try {
            TPgResult result = run(sql, params, nullTypes);
            if (inBlock)
                execScript(QStringLiteral("RELEASE kelo_null_type"));
            // Emptied whole at the prepared-statement limit rather than left to grow.
            if (FParameterTypes.size() >= PreparedLimit)
                FParameterTypes.clear();
            FParameterTypes.insert(shape, nullTypes);
            return result;
        } catch (const EDatabaseError &error) {
            // The savepoint statements run through execScript, which clears FLastState on success;
            // the refused statement's state is saved and put back so the caller still sees it.
            const QString state = FLastState;
            if (inBlock)
                execScript(QStringLiteral("ROLLBACK TO kelo_null_type; RELEASE kelo_null_type"));
            FLastState = state;
            // 42P08/42P18: a parameter without a type; 42883, 42804, 42725:
            // the type tried does not fit where the parameter stands.
            const QRegularExpressionMatch named = parameter.match(error.message());
            // "parameter $3" in the message gives index 2; no match gives -1.
            const int index = named.hasMatch() ? named.captured(1).toInt() - 1 : -1;
            // A parameter is typed only once: a second "no type" for the same one goes to the
            // caller.
            if ((state == QLatin1String("42P08") || state == QLatin1String("42P18")) && index >= 0
                && index < static_cast<int>(params.size()) && nullTypes[static_cast<size_t>(index)] == 0) {
                // A text is a text (case-insensitive, as the columns); a Null first a number.
                const bool isNull = SqliteValue::normalized(params[static_cast<size_t>(index)]).isNull();
                // A text gets the session's text type so the column's comparison holds; a Null
                // tries bigint first.
                nullTypes[static_cast<size_t>(index)] = isNull ? Int8Oid : textType();
                lastTyped = index;
            } else if ((state == QLatin1String("42883") || state == QLatin1String("42804") || state == QLatin1String("42725"))
                       && lastTyped >= 0 && nullTypes[static_cast<size_t>(lastTyped)] == Int8Oid) {
                nullTypes[static_cast<size_t>(lastTyped)] = textType();
            } else {
                // Any other failure, or one already retried, goes to the caller unchanged.
                throw;
            }
        }
    }
    return run(sql, params, nullTypes);
}

// Fills libpq's parallel arrays of values, lengths, formats and types; every value goes as text
// except bytea (format 1, raw bytes), and a Null keeps a null value pointer.
TPgResult TPgSession::run(const QString &sql, const std::vector<QVariant> &params, const std::vector<unsigned> &nullTypes)
{
    const QMutexLocker locked(&FLock);
    if (!FConn)
        throw EDatabaseError(QStringLiteral("Die Datenbankverbindung ist nicht ge\u00F6ffnet."));
    applySettings(sql);
    const int count = static_cast<int>(params.size());
    std::vector<QByteArray> storage(params.size());
    std::vector<const char *> values(params.size(), nullptr);
    std::vector<unsigned> types(params.size(), 0);
    std::vector<int> lengths(params.size(), 0);
    std::vector<int> formats(params.size(), 0);
    for (int i = 0; i < count; ++i) {
        const QVariant v = SqliteValue::normalized(params[static_cast<size_t>(i)]);
        // nullTypes may be shorter than params (empty on the typed path); a missing entry means 0,
        // leaving the type to the server.
        const unsigned given = static_cast<size_t>(i) < nullTypes.size() ? nullTypes[static_cast<size_t>(i)] : 0;
        if (v.isNull()) {
            types[i] = given;
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
            storage[i] = QByteArray::number(v.toLongLong());
            types[i] = Int8Oid;
            break;
        case QMetaType::Double:
            // 17 digits give back the same double.
            storage[i] = QByteArray::number(v.toDouble(), 'g', 17);
            types[i] = Float8Oid;
            break;
        case QMetaType::QByteArray:
            storage[i] = v.toByteArray();
            types[i] = ByteaOid;
            formats[i] = 1;
            break;
        // Texts and other values go as UTF-8 with the learned type, or 0 so the column decides.
        default:
            storage[i] = v.toString().toUtf8();
            types[i] = given;
            break;
        }
        values[i] = storage[i].constData();
        lengths[i] = static_cast<int>(storage[i].size());
    }
    const QByteArray text = sql.toUtf8();
    QByteArray key = text;
    key.append('\0');
    // The raw type numbers join the key, so one text sent with different types is prepared apart,
    // as PQprepare fixes the types.
    key.append(reinterpret_cast<const char *>(types.data()), static_cast<qsizetype>(types.size() * sizeof(unsigned)));
    // A failed transaction takes nothing but its rollback: no statement is
    // prepared or dropped then.
    const bool usable = PQtransactionStatus(FConn) != PQTRANS_INERROR;
    // At the limit a new text drops all prepared statements at once; FPrepared is cleared only
    // when DEALLOCATE succeeds, otherwise the full table keeps the next branch from preparing and
    // the statement runs unprepared.
    if (usable && FPrepared.size() >= PreparedLimit && !FPrepared.contains(key)) {
        counted();
        ResultHolder dropped{PQexec(FConn, "DEALLOCATE ALL")};
        if (PQresultStatus(dropped.result) == PGRES_COMMAND_OK)
            FPrepared.clear();
    }
    QByteArray name;
    if (usable && FPrepared.size() < PreparedLimit) {
        // operator[] adds an entry with runs 0 on first sight.
        PreparedStatement &statement = FPrepared[key];
        // First run only counts; the second prepares, e.g. runs 1 sends PQexecParams, runs 2 sends
        // PQprepare and PQexecPrepared, and later runs reuse the name without counting.
        if (statement.name.isEmpty() && ++statement.runs >= 2) {
            const QByteArray wanted = "kelo_p" + QByteArray::number(++FPreparedNames);
            counted();
            ResultHolder prepared{PQprepare(FConn, wanted.constData(), text.constData(), count, types.data())};
            if (PQresultStatus(prepared.result) != PGRES_COMMAND_OK) {
                // The entry goes, so the text starts counting afresh next time.
                FPrepared.remove(key);
                throw errorOf(prepared.result, FConn, QString(), FLastState, FGuarded);
            }
            statement.name = wanted;
        }
        name = statement.name;
    }
    counted();
    ResultHolder holder{name.isEmpty()
                            ? PQexecParams(FConn, text.constData(), count, types.data(), values.data(), lengths.data(),
                                           formats.data(), 0)
                            : PQexecPrepared(FConn, name.constData(), count, values.data(), lengths.data(), formats.data(), 0)};
    ExecStatusType status = PQresultStatus(holder.result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const EDatabaseError error = errorOf(holder.result, FConn, QString(), FLastState, FGuarded);
        // Failures of unprepared texts, and of prepared ones for any other reason, go to the
        // caller as they are.
        if (name.isEmpty() || !isStalePlan(FLastState, error.message()))
            throw error;
        // The table changed under the prepared statement: it is forgotten,
        // and outside a transaction the statement runs afresh (inside one the
        // failure has already ended the transaction's work).
        FPrepared.remove(key);
        if (PQtransactionStatus(FConn) != PQTRANS_IDLE)
            throw error;
        counted();
        // The old result is cleared by hand and replaced, so the holder's destructor clears
        // exactly the last one.
        PQclear(holder.result);
        holder.result = PQexecParams(FConn, text.constData(), count, types.data(), values.data(), lengths.data(),
                                     formats.data(), 0);
        status = PQresultStatus(holder.result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw errorOf(holder.result, FConn, QString(), FLastState, FGuarded);
    }
    FLastState.clear();
    TPgResult result;
    PGresult *r = holder.result;
    const int columns = PQnfields(r);
    result.columns.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        result.columns.push_back({QString::fromUtf8(PQfname(r, c)), PQftype(r, c), PQftable(r, c), PQftablecol(r, c)});
    const int rows = PQntuples(r);
    result.rows.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::vector<QVariant> record;
        record.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            record.push_back(PQgetisnull(r, row, c) ? QVariant()
                                                     : PgValue::fromText(PQgetvalue(r, row, c), PQgetlength(r, row, c), PQftype(r, c)));
        result.rows.push_back(std::move(record));
    }
    const char *tuples = PQcmdTuples(r);
    // PQcmdTuples gives an empty text for commands without a count, read as 0.
    result.affected = tuples && *tuples ? QByteArray(tuples).toLongLong() : 0;
    return result;
}

unsigned TPgSession::textType()
{
    const QMutexLocker locked(&FLock);
    // The schema's case-insensitive text where it is installed, else text.
    if (FTextType == 0) {
        // to_regtype yields null when the type is absent, so coalesce falls back to 25, the number
        // of text.
        const TPgResult found = run(QStringLiteral("SELECT coalesce(to_regtype('kelo.citext')::oid, 25)"), {}, {});
        // Kept until close resets it, so the lookup costs one round trip per connection.
        FTextType = found.rows.empty() ? TextOid : static_cast<unsigned>(found.rows[0][0].toLongLong());
    }
    return FTextType;
}

int TPgSession::backendPid() const
{
    return FConn ? PQbackendPID(FConn) : 0;
}

bool TPgSession::inTransaction() const
{
    const QMutexLocker locked(&FLock);
    // Active, failed and open blocks all count; only idle does not.
    return FConn && PQtransactionStatus(FConn) != PQTRANS_IDLE;
}

namespace PgValue {

QVariant fromText(const char *text, int length, unsigned typeOid)
{
    switch (typeOid) {
    case BoolOid:
        // Booleans become -1 for 't' and 0 otherwise, the layer's form.
        return QVariant(qlonglong(text[0] == 't' ? -1 : 0));
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return QVariant(QByteArray(text, length).toLongLong());
    case Float4Oid:
    case Float8Oid:
    // numeric becomes a double, so digits beyond a double's precision are lost.
    case NumericOid: {
        const QByteArray number(text, length);
        // The server writes special values as these words; each maps to Qt's matching double.
        if (number == "NaN")
            return QVariant(qQNaN());
        if (number == "Infinity")
            return QVariant(qInf());
        if (number == "-Infinity")
            return QVariant(-qInf());
        return QVariant(number.toDouble());
    }
    case ByteaOid: {
        size_t size = 0;
        // bytea arrives escaped in text form; the unescaped bytes are copied into the array before
        // PQfreemem releases libpq's buffer.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray value(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));
        PQfreemem(bytes);
        return QVariant(value);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

QString quoteName(const QString &name)
{
    // Lowered because the schema's names are lower case, then inner double quotes are doubled;
    // e.g. My"Tab gives "my""tab".
    QString quoted = name.toLower();
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace PgValue
