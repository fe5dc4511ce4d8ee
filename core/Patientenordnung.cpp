/*
 * Keeps a side table Patientenordnung in SQLite or on a PostgreSQL server. For each patient it
 * holds a binary sort key, built by ICU's German collator from surname, first name and postcode,
 * plus the names and gender the list shows. Triggers on Patienten give a row a NULL key when the
 * patient is added or those columns change, and drop the row when the patient goes. Nachtragen
 * then computes the missing keys here. Einrichten sets everything up and resets the keys when the
 * stored collator version differs. Lesen streams rows in key order.
 */
#include "core/Patientenordnung.h"

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/SqliteStatement.h"

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bumped when the way a key is put together changes.
constexpr int SchluesselFormat = 1;

// Deleter for std::unique_ptr, so ucol_close runs when the collator's owner goes away.
struct TCollatorClose
{
    void operator()(UCollator *C) const { ucol_close(C); }
};

// The settings QCollator makes for QLocale(German, Germany) without case:
// normalisation on, secondary strength (accents count, case does not),
// digits as characters, punctuation not ignored. One per thread: a
// collator is not shared between threads.
UCollator *Kollator()
{
    // Built on the first call in each thread. If the lambda throws, the variable stays
    // uninitialised and the next call tries again.
    thread_local std::unique_ptr<UCollator, TCollatorClose> Collator = [] {
        UErrorCode Status = U_ZERO_ERROR;
        std::unique_ptr<UCollator, TCollatorClose> C(ucol_open("de_DE", &Status));
        if (U_FAILURE(Status) || !C)
            throw EDatabaseError(QStringLiteral("Die deutsche Sortierung der Namen steht nicht zur Verf\u00FCgung."));
        ucol_setAttribute(C.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &Status);
        ucol_setAttribute(C.get(), UCOL_STRENGTH, UCOL_SECONDARY, &Status);
        // With numeric collation off, "10" sorts before "9", digit by digit.
        ucol_setAttribute(C.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &Status);
        ucol_setAttribute(C.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &Status);
        return C;
    }();
    return Collator.get();
}

// Appends the ICU sort key of Text. ICU's returned length includes the key's terminating zero
// byte, so each appended part ends in exactly one zero, which MitNamen relies on.
void Anhaengen(QByteArray &Key, const QString &Text)
{
    UCollator *C = Kollator();
    const auto *Chars = reinterpret_cast<const UChar *>(Text.utf16());
    uint8_t Buffer[256];
    const int32_t Length = ucol_getSortKey(C, Chars, static_cast<int32_t>(Text.size()), Buffer, sizeof Buffer);
    // A return value above the buffer size is the length actually needed. The key is then made a
    // second time into a heap buffer of that size.
    if (Length <= static_cast<int32_t>(sizeof Buffer)) {
        Key.append(reinterpret_cast<const char *>(Buffer), Length);
        return;
    }
    std::vector<uint8_t> Large(static_cast<size_t>(Length));
    ucol_getSortKey(C, Chars, static_cast<int32_t>(Text.size()), Large.data(), Length);
    Key.append(reinterpret_cast<const char *>(Large.data()), Length);
}

// The table carries the names and gender the list shows, so that the list
// is read from one index alone (the patient rows themselves are wide: read
// in name order they would cost one page each).
const char *const TabellenSql =
    "CREATE TABLE IF NOT EXISTS Patientenordnung (PatientenID INTEGER PRIMARY KEY, Schluessel BLOB, "
    "Nachname TEXT, Vorname TEXT, Geschlecht INTEGER);"
    "CREATE INDEX IF NOT EXISTS Patientenordnung_Schluessel ON Patientenordnung "
    "(Schluessel, PatientenID, Nachname, Vorname, Geschlecht);"
    "CREATE TABLE IF NOT EXISTS Patientenordnungsstand (Version TEXT NOT NULL);"
    "CREATE TRIGGER IF NOT EXISTS Patientenordnung_Neu AFTER INSERT ON Patienten BEGIN "
    "INSERT OR REPLACE INTO Patientenordnung (PatientenID, Schluessel, Nachname, Vorname, Geschlecht) "
    "VALUES (NEW.PatientenID, NULL, NEW.Nachname, NEW.Vorname, NEW.Geschlecht); END;"
    // Compared as stored (BINARY), so that a change of case alone also
    // counts: cheap, and never a stale name or key.
    "CREATE TRIGGER IF NOT EXISTS Patientenordnung_Name AFTER UPDATE OF Nachname, Vorname, Postleitzahl, Geschlecht, "
    "PatientenID ON Patienten WHEN NEW.Nachname IS NOT OLD.Nachname COLLATE BINARY "
    "OR NEW.Vorname IS NOT OLD.Vorname COLLATE BINARY OR NEW.Postleitzahl IS NOT OLD.Postleitzahl COLLATE BINARY "
    "OR NEW.Geschlecht IS NOT OLD.Geschlecht OR NEW.PatientenID IS NOT OLD.PatientenID BEGIN "
    "DELETE FROM Patientenordnung WHERE PatientenID = OLD.PatientenID; "
    "INSERT OR REPLACE INTO Patientenordnung (PatientenID, Schluessel, Nachname, Vorname, Geschlecht) "
    "VALUES (NEW.PatientenID, NULL, NEW.Nachname, NEW.Vorname, NEW.Geschlecht); END;"
    "CREATE TRIGGER IF NOT EXISTS Patientenordnung_Weg AFTER DELETE ON Patienten BEGIN "
    "DELETE FROM Patientenordnung WHERE PatientenID = OLD.PatientenID; END;";

// The same table on the practice server, kept by triggers in PL/pgSQL. The
// key is bytea, which the server compares byte by byte like SQLite's BLOB,
// so ORDER BY Schluessel gives the very order of the files. Names are
// compared as text, not citext, so that a change of case renews the row.
const char *const ServerTabellenSql =
    "CREATE TABLE IF NOT EXISTS patientenordnung (patientenid integer PRIMARY KEY, schluessel bytea, "
    "nachname text, vorname text, geschlecht smallint);"
    "CREATE INDEX IF NOT EXISTS patientenordnung_schluessel ON patientenordnung "
    "(schluessel, patientenid) INCLUDE (nachname, vorname, geschlecht);"
    "CREATE TABLE IF NOT EXISTS patientenordnungsstand (version text NOT NULL);"
    "CREATE OR REPLACE FUNCTION patientenordnung_neu() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
    " INSERT INTO patientenordnung (patientenid, schluessel, nachname, vorname, geschlecht) "
    " VALUES (NEW.patientenid, NULL, NEW.nachname, NEW.vorname, NEW.geschlecht) "
    " ON CONFLICT (patientenid) DO UPDATE SET schluessel = NULL, nachname = EXCLUDED.nachname, "
    " vorname = EXCLUDED.vorname, geschlecht = EXCLUDED.geschlecht; RETURN NULL; END $f$;"
    "CREATE OR REPLACE FUNCTION patientenordnung_name() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
    " IF NEW.nachname::text IS DISTINCT FROM OLD.nachname::text OR NEW.vorname::text IS DISTINCT FROM OLD.vorname::text "
    "  OR NEW.postleitzahl::text IS DISTINCT FROM OLD.postleitzahl::text OR NEW.geschlecht IS DISTINCT FROM OLD.geschlecht "
    "  OR NEW.patientenid IS DISTINCT FROM OLD.patientenid THEN "
    "  DELETE FROM patientenordnung WHERE patientenid = OLD.patientenid; "
    "  INSERT INTO patientenordnung (patientenid, schluessel, nachname, vorname, geschlecht) "
    "  VALUES (NEW.patientenid, NULL, NEW.nachname, NEW.vorname, NEW.geschlecht) "
    "  ON CONFLICT (patientenid) DO UPDATE SET schluessel = NULL, nachname = EXCLUDED.nachname, "
    "  vorname = EXCLUDED.vorname, geschlecht = EXCLUDED.geschlecht; "
    " END IF; RETURN NULL; END $f$;"
    "CREATE OR REPLACE FUNCTION patientenordnung_weg() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
    " DELETE FROM patientenordnung WHERE patientenid = OLD.patientenid; RETURN NULL; END $f$;"
    "DROP TRIGGER IF EXISTS patientenordnung_neu ON patienten;"
    "CREATE TRIGGER patientenordnung_neu AFTER INSERT ON patienten FOR EACH ROW EXECUTE FUNCTION patientenordnung_neu();"
    "DROP TRIGGER IF EXISTS patientenordnung_name ON patienten;"
    "CREATE TRIGGER patientenordnung_name AFTER UPDATE ON patienten FOR EACH ROW EXECUTE FUNCTION patientenordnung_name();"
    "DROP TRIGGER IF EXISTS patientenordnung_weg ON patienten;"
    "CREATE TRIGGER patientenordnung_weg AFTER DELETE ON patienten FOR EACH ROW EXECUTE FUNCTION patientenordnung_weg();";

bool AufServer(TADOConnection &Connection)
{
    return Connection.Backend() == TDatabaseBackend::PostgreSQL;
}

// An empty table yields an empty string, which never equals Version(), so Einrichten then
// rebuilds.
QString ServerVersion(TPgSession &Server)
{
    const TPgResult R = Server.exec(QStringLiteral("SELECT version FROM patientenordnungsstand LIMIT 1"));
    return R.rows.empty() ? QString() : R.rows[0][0].toString();
}

// Same as ServerVersion, for the SQLite file.
QString StoredVersion(sqlite3 *Db)
{
    TSqliteStatement Q(Db, QStringLiteral("SELECT Version FROM Patientenordnungsstand LIMIT 1"));
    return Q.step() ? Q.column(0).toString() : QString();
}

} // namespace

namespace Patientenordnung {

// The three parts are concatenated, and each terminating zero is lower than any byte inside a
// part. A byte-wise comparison therefore decides by surname first, then by first name, then by
// postcode.
QByteArray Schluessel(const QString &Nachname, const QString &Vorname, const QString &Postleitzahl)
{
    QByteArray Key;
    // The reserve is only an estimate. QByteArray still grows if a key is longer.
    Key.reserve(3 * (Nachname.size() + Vorname.size() + Postleitzahl.size()) + 16);
    Anhaengen(Key, Nachname);
    Anhaengen(Key, Vorname);
    Anhaengen(Key, Postleitzahl);
    return Key;
}

// Builds a key with new names but keeps Alt's postcode part. With Alt = N 0 V 0 P 0, ZweitesEnde
// points at the zero after V, and mid copies "P 0".
QByteArray MitNamen(const QByteArray &Alt, const QString &Nachname, const QString &Vorname)
{
    // Each of the three parts ends with the only zero byte it has.
    const qsizetype ErstesEnde = Alt.indexOf('\0');
    const qsizetype ZweitesEnde = ErstesEnde < 0 ? -1 : Alt.indexOf('\0', ErstesEnde + 1);
    QByteArray Key;
    Anhaengen(Key, Nachname);
    Anhaengen(Key, Vorname);
    // If Alt does not hold two zero bytes, for example when it is empty, the postcode part becomes
    // the key of an empty string.
    if (ZweitesEnde < 0)
        Anhaengen(Key, QString());
    else
        Key.append(Alt.mid(ZweitesEnde + 1));
    return Key;
}

QString Version()
{
    UVersionInfo Info;
    ucol_getVersion(Kollator(), Info);
    char Text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(Info, Text);
    // Gives, for example, "de_DE/<ICU collator version>/1". A new collator version or a higher
    // SchluesselFormat changes this text and so makes every stored key stale.
    return QStringLiteral("de_DE/%1/%2").arg(QString::fromLatin1(Text)).arg(SchluesselFormat);
}

bool Vorhanden(TADOConnection &Connection)
{
    if (AufServer(Connection)) {
        // In the connection's own schema, the first of its search path.
        const TPgResult R = Connection.Server().exec(
            QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() AND tablename = 'patientenordnung'"));
        // Counts only the current schema, so a table of the same name in another schema does not
        // count.
        return !R.rows.empty() && R.rows[0][0].toLongLong() > 0;
    }
    TSqliteStatement Q(Connection.Handle(),
                       QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type='table' AND name='Patientenordnung'"));
    return Q.step();
}

void Einrichten(TADOConnection &Connection)
{
    if (AufServer(Connection)) {
        TPgSession &Server = Connection.Server();
        const bool Neu = !Vorhanden(Connection);
        const QString Aktuell = Version();
        // If the table exists and the version matches, only missing keys are made and no schema
        // statement runs.
        if (!Neu && ServerVersion(Server) == Aktuell) {
            Nachtragen(Connection);
            return;
        }
        // Locking, schema, copy, version and keys all run inside one savepoint, released only
        // after Nachtragen has succeeded.
        TSavepoint Zusammen(Connection);
        // Two workstations setting up the same practice at once wait for each other.
        Server.exec(QStringLiteral("SELECT pg_advisory_xact_lock(74600002)"));
        // The script uses IF NOT EXISTS and OR REPLACE, and it drops triggers before creating
        // them, so it can run over an existing setup.
        Connection.ExecuteScript(QString::fromLatin1(ServerTabellenSql));
        // Copies every patient and sets every key to NULL, whether the row is new or was already
        // there, so all keys are rebuilt with the current collator.
        Server.exec(QStringLiteral("INSERT INTO patientenordnung (patientenid, schluessel, nachname, vorname, geschlecht) "
                                   "SELECT patientenid, NULL, nachname, vorname, geschlecht FROM patienten "
                                   "ON CONFLICT (patientenid) DO UPDATE SET schluessel = NULL"));
        Server.exec(QStringLiteral("DELETE FROM patientenordnungsstand"));
        Server.exec(QStringLiteral("INSERT INTO patientenordnungsstand (version) VALUES ($1)"), {Aktuell});
        Nachtragen(Connection);
        Zusammen.Release();
        return;
    }
    sqlite3 *Db = Connection.Handle();
    const bool Neu = !Vorhanden(Connection);
    const QString Aktuell = Version();
    // Nothing is written into a file that is set up and whose keys all come
    // from this collator: the start of the program stays a reading one.
    if (!Neu && StoredVersion(Db) == Aktuell) {
        Nachtragen(Connection);
        return;
    }
    TSavepoint Zusammen(Connection);
    Connection.ExecuteScript(QString::fromLatin1(TabellenSql));
    // A new table is filled from Patienten. An existing one has only its keys reset, since the
    // triggers already keep its rows.
    if (Neu) {
        TSqliteStatement(Db, QStringLiteral("INSERT OR IGNORE INTO Patientenordnung (PatientenID, Schluessel, "
                                            "Nachname, Vorname, Geschlecht) SELECT PatientenID, NULL, Nachname, "
                                            "Vorname, Geschlecht FROM Patienten"))
            .execute();
    } else {
        TSqliteStatement(Db, QStringLiteral("UPDATE Patientenordnung SET Schluessel = NULL")).execute();
    }
    // Patientenordnungsstand holds a single row, written anew here.
    TSqliteStatement(Db, QStringLiteral("DELETE FROM Patientenordnungsstand")).execute();
    TSqliteStatement Stand(Db, QStringLiteral("INSERT INTO Patientenordnungsstand (Version) VALUES (?1)"));
    Stand.bind(1, Aktuell);
    Stand.execute();
    Nachtragen(Connection);
    Zusammen.Release();
}

// Makes the key of every row whose Schluessel is NULL, using the patient's current names and
// postcode, and returns how many it made.
int Nachtragen(TADOConnection &Connection)
{
    if (AufServer(Connection)) {
        TPgSession &Server = Connection.Server();
        const TPgResult Fehlende = Server.exec(QStringLiteral(
            "SELECT o.patientenid, p.nachname, p.vorname, p.postleitzahl FROM patientenordnung o "
            "INNER JOIN patienten p ON p.patientenid = o.patientenid WHERE o.schluessel IS NULL"));
        if (Fehlende.rows.empty())
            return 0;
        // Many patients per statement: a practice just moved onto the server
        // has every key to make, and one statement per patient was one round
        // trip each.
        constexpr size_t JeAnweisung = 250;
        TSavepoint Zusammen(Connection);
        // Batches of 250 rows per statement. For example, 600 missing keys give three UPDATEs with
        // 250, 250 and 100 rows.
        for (size_t Anfang = 0; Anfang < Fehlende.rows.size(); Anfang += JeAnweisung) {
            const size_t Ende = std::min(Fehlende.rows.size(), Anfang + JeAnweisung);
            QString Sql = QStringLiteral("UPDATE patientenordnung AS o SET schluessel = v.k FROM (VALUES ");
            std::vector<QVariant> Werte;
            Werte.reserve(2 * (Ende - Anfang));
            for (size_t I = Anfang; I < Ende; ++I) {
                const auto &Zeile = Fehlende.rows[I];
                if (I > Anfang)
                    Sql += QStringLiteral(", ");
                // Each row takes two placeholders numbered from the values collected so far: the
                // first row gets $1 and $2, the second $3 and $4. The casts give VALUES column
                // types to compare and assign.
                Sql += QStringLiteral("($%1::bigint, $%2::bytea)").arg(Werte.size() + 1).arg(Werte.size() + 2);
                Werte.push_back(Zeile[0]);
                Werte.push_back(Schluessel(Zeile[1].toString(), Zeile[2].toString(), Zeile[3].toString()));
            }
            // The VALUES list joins on patientenid, so each row sets only its own key.
            Sql += QStringLiteral(") AS v(id, k) WHERE o.patientenid = v.id");
            Server.exec(Sql, Werte);
        }
        Zusammen.Release();
        return static_cast<int>(Fehlende.rows.size());
    }
    sqlite3 *Db = Connection.Handle();
    TSqliteStatement Fehlende(Db, QStringLiteral(
        "SELECT Patientenordnung.PatientenID, Patienten.Nachname, Patienten.Vorname, Patienten.Postleitzahl "
        "FROM Patientenordnung INNER JOIN Patienten ON Patienten.PatientenID = Patientenordnung.PatientenID "
        "WHERE Patientenordnung.Schluessel IS NULL"));
    struct TZeile
    {
        qint64 ID;
        QByteArray Key;
    };
    std::vector<TZeile> Zeilen;
    while (Fehlende.step())
        Zeilen.push_back({Fehlende.column(0).toLongLong(),
                          Schluessel(Fehlende.column(1).toString(), Fehlende.column(2).toString(),
                                     Fehlende.column(3).toString())});
    // All keys are computed and the select is finished before the first update, so no write
    // happens while that select is still stepping over the table.
    Fehlende.finalize();
    if (Zeilen.empty())
        return 0;
    // The updates run inside one savepoint and reuse one prepared statement, rebound for each row.
    TSavepoint Zusammen(Connection);
    TSqliteStatement Setzen(Db, QStringLiteral("UPDATE Patientenordnung SET Schluessel = ?1 WHERE PatientenID = ?2"));
    for (const TZeile &Zeile : Zeilen) {
        Setzen.bind(1, Zeile.Key);
        Setzen.bind(2, Zeile.ID);
        Setzen.execute();
    }
    Zusammen.Release();
    return static_cast<int>(Zeilen.size());
}

// PatientenID breaks ties between equal keys, such as two patients with the same names and
// postcode, so the order is fixed.
void Lesen(TADOConnection &Connection, const std::function<void(TListenPatient &)> &Zeile)
{
    if (AufServer(Connection)) {
        const TPgResult R = Connection.Server().exec(
            QStringLiteral("SELECT patientenid, nachname, vorname, geschlecht, schluessel FROM patientenordnung "
                           "ORDER BY schluessel, patientenid"));
        // Zeile receives the same TListenPatient for every row, overwritten each time. A callback
        // must copy whatever it keeps.
        TListenPatient Patient;
        for (const auto &Z : R.rows) {
            Patient.PatientenID = Z[0].toInt();
            Patient.Nachname = Z[1].toString();
            Patient.Vorname = Z[2].toString();
            // A NULL gender arrives as -1.
            Patient.Geschlecht = Z[3].isNull() ? -1 : Z[3].toInt();
            Patient.Schluessel = Z[4].toByteArray();
            Zeile(Patient);
        }
        return;
    }
    TSqliteStatement Q(Connection.Handle(),
                       QStringLiteral("SELECT PatientenID, Nachname, Vorname, Geschlecht, Schluessel FROM "
                                      "Patientenordnung ORDER BY Schluessel, PatientenID"));
    sqlite3_stmt *S = Q.handle();
    // A name in plain ASCII (most are) is widened into the string of a row
    // before where nobody holds it any more, instead of a new one per name.
    const auto Text = [S](int Spalte, QString &Ziel) {
        // sqlite3_column_text returns UTF-8. For bytes below 0x80, widening each byte to one QChar
        // gives the same text as decoding.
        const auto *Bytes = reinterpret_cast<const char *>(sqlite3_column_text(S, Spalte));
        const int Laenge = sqlite3_column_bytes(S, Spalte);
        // NULL or empty text takes the decoding path, which yields an empty string.
        const bool Ascii = Bytes && Laenge > 0 &&
                           std::all_of(Bytes, Bytes + Laenge, [](char C) { return static_cast<unsigned char>(C) < 0x80; });
        if (!Ascii) {
            Ziel = QString::fromUtf8(Bytes, Laenge);
            return;
        }
        // resize reuses Ziel's buffer when no one else shares it, so a name of similar length
        // costs no new allocation.
        Ziel.resize(Laenge);
        QChar *Zeichen = Ziel.data();
        for (int I = 0; I < Laenge; ++I)
            Zeichen[I] = QLatin1Char(Bytes[I]);
    };
    TListenPatient Patient;
    while (Q.step()) {
        Patient.PatientenID = sqlite3_column_int(S, 0);
        Text(1, Patient.Nachname);
        Text(2, Patient.Vorname);
        Patient.Geschlecht = sqlite3_column_type(S, 3) == SQLITE_NULL ? -1 : sqlite3_column_int(S, 3);
        // Into the buffer of a row before where nobody holds it any more:
        // one allocation less per patient of a long list.
        if (const auto *Blob = static_cast<const char *>(sqlite3_column_blob(S, 4))) {
            // The blob pointer is read before its length, the order SQLite asks for when both are
            // wanted.
            const int Laenge = sqlite3_column_bytes(S, 4);
            Patient.Schluessel.resize(Laenge);
            std::memcpy(Patient.Schluessel.data(), Blob, static_cast<size_t>(Laenge));
        } else {
            // A NULL key, or a zero-length blob, for which SQLite also returns a null pointer,
            // becomes an empty QByteArray.
            Patient.Schluessel = QByteArray();
        }
        Zeile(Patient);
    }
}

} // namespace Patientenordnung
