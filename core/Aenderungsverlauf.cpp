/*
 * Builds SQLite triggers that copy the previous content of tracked rows into Aenderungsverlauf,
 * and reads those copies back. VerfolgteTabellen lists the tables with their key and content
 * columns. Trigger turns that list into named CREATE TRIGGER texts, which Eingerichtet checks by
 * name and Einrichten creates in one transaction where they are missing. The triggers call
 * KeloBenutzer(), which RegistriereFunktionen registers on a connection and which returns the name
 * set by SetzeBenutzer under a mutex. For PostgreSQL the setup goes to PgSchema, the user and time
 * zone go out as session settings, and Versionen queries the history on either backend.
 */
#include "core/Aenderungsverlauf.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/KeloSchema.h"
#include "core/PgSchema.h"
#include "core/PgSession.h"
#include "core/SqliteStatement.h"

#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>

#include <sqlite3.h>

namespace Aenderungsverlauf {

namespace {

// Function-local statics are created on first use; this lock guards the name between SetzeBenutzer
// and the reads made by Benutzer and the SQLite function.
QMutex &BenutzerSperre()
{
    static QMutex Sperre;
    return Sperre;
}

QString &BenutzerName()
{
    static QString Name = QStringLiteral("Praxisinhaber");
    return Name;
}

// Reads the name through Benutzer(), which takes the lock. SQLITE_TRANSIENT makes SQLite copy the
// bytes, because Name's buffer is gone when the function returns.
void BenutzerFunktion(sqlite3_context *Kontext, int, sqlite3_value **)
{
    const QByteArray Name = Benutzer().toUtf8();
    sqlite3_result_text(Kontext, Name.constData(), static_cast<int>(Name.size()), SQLITE_TRANSIENT);
}

// Quotes an SQL identifier by doubling inner double quotes, so Ab"c becomes "Ab""c".
QString Bezeichner(const QString &Name)
{
    QString Ergebnis = Name;
    Ergebnis.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + Ergebnis + QLatin1Char('"');
}

// Builds an SQL string literal by doubling single quotes, so it's becomes 'it''s'.
QString Text(const QString &Wert)
{
    QString Ergebnis = Wert;
    Ergebnis.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + Ergebnis + QLatin1Char('\'');
}

// "json_array(OLD."A", OLD."B")"
QString Schluesselausdruck(const TVerfolgteTabelle &T, const char *Zeile)
{
    QStringList Teile;
    for (const QString &Spalte : T.Schluessel)
        Teile << QString::fromLatin1(Zeile) + QLatin1Char('.') + Bezeichner(Spalte);
    // Example: key columns {BefragungsID, RubrikID} with Zeile "NEW" give
    // json_array(NEW."BefragungsID", NEW."RubrikID").
    return QStringLiteral("json_array(%1)").arg(Teile.join(QStringLiteral(", ")));
}

// JSON holds no bytes: a column that holds them (an ID list an earlier
// version stored as UTF-16) keeps them as {"hex": "…"}.
QString Inhaltsausdruck(const TVerfolgteTabelle &T)
{
    QStringList Teile;
    for (const QString &Spalte : T.Inhalt) {
        const QString Wert = QStringLiteral("OLD.") + Bezeichner(Spalte);
        // json_quote turns text into a JSON string and NULL into null. The outer json() marks the
        // result as JSON, so json_object nests it as a value instead of quoting it again as a
        // string.
        Teile << Text(Spalte)
              << QStringLiteral("json(CASE WHEN typeof(%1)='blob' THEN json_object('hex', hex(%1)) ELSE json_quote(%1) END)")
                     .arg(Wert);
    }
    // Pairs alternate name and value: json_object('Befund', json(...)) for a single content
    // column.
    return QStringLiteral("json_object(%1)").arg(Teile.join(QStringLiteral(", ")));
}

// The Jet day number of the local time, as every date of the file is stored.
const QString Jetzt = QStringLiteral("(julianday('now', 'localtime') - 2415018.5)");

QString Verlaufseintrag(const TVerfolgteTabelle &T, const QString &Aktion)
{
    // Both the update and the delete trigger take the key and content from OLD, so an update files
    // the content it had before under the key the row had before.
    return QStringLiteral("INSERT INTO \"Aenderungsverlauf\" (\"Tabelle\", \"Schluessel\", \"Aktion\", \"Benutzer\", "
                          "\"Zeitpunkt\", \"Inhalt\") VALUES (%1, %2, %3, KeloBenutzer(), %4, %5);")
        .arg(Text(T.Tabelle), Schluesselausdruck(T, "OLD"), Text(Aktion), Jetzt, Inhaltsausdruck(T));
}

QString TriggerName(const TVerfolgteTabelle &T, const char *Art)
{
    // One name per table and kind, for example "Verlauf|Befragungen|Aenderung" in quotes;
    // TriggerDa finds it again by that name.
    return Bezeichner(QStringLiteral("Verlauf|%1|%2").arg(T.Tabelle, QString::fromLatin1(Art)));
}

// The trigger texts, each complete; their names tell whether one is there.
struct TTrigger
{
    QString Name;
    QString Sql;
};

std::vector<TTrigger> Trigger()
{
    std::vector<TTrigger> Liste;
    for (const TVerfolgteTabelle &T : VerfolgteTabellen()) {
        // Only a change of the kept content or of the row's key is a new
        // version; saving a record unchanged, or a patient's new address,
        // is none.
        QStringList Geaendert;
        // The key and content lists are joined, so a change of a key column also fires the update
        // trigger.
        for (const QString &Spalte : T.Schluessel + T.Inhalt)
            // Binary: the text columns compare without case, but "befund" →
            // "Befund" is a change of the record all the same.
            Geaendert << QStringLiteral("OLD.%1 IS NOT NEW.%1 COLLATE BINARY").arg(Bezeichner(Spalte));
        const QString Aenderung = TriggerName(T, "Aenderung");
        Liste.push_back({Aenderung, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN %3 BEGIN %4 END")
                                        .arg(Aenderung, Bezeichner(T.Tabelle), Geaendert.join(QStringLiteral(" OR ")),
                                             Verlaufseintrag(T, QStringLiteral("Ge\u00E4ndert")))});
        // A deleted row without content (a patient without a note) leaves
        // nothing to keep.
        QStringList MitInhalt;
        for (const QString &Spalte : T.Inhalt)
            MitInhalt << QStringLiteral("OLD.%1 IS NOT NULL").arg(Bezeichner(Spalte));
        const QString Loeschung = TriggerName(T, "Loeschung");
        Liste.push_back({Loeschung, QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 WHEN %3 BEGIN %4 END")
                                        .arg(Loeschung, Bezeichner(T.Tabelle), MitInhalt.join(QStringLiteral(" OR ")),
                                             Verlaufseintrag(T, QStringLiteral("Gel\u00F6scht")))});
    }
    // Four guard triggers, BEFORE UPDATE and BEFORE DELETE on each of the two log tables;
    // RAISE(ABORT) cancels the statement with the message.
    const std::pair<const char *, const char *> NurAnfuegen[] = {
        {"Aenderungsverlauf", "Der \u00C4nderungsverlauf kann nur erg\u00E4nzt, nie ge\u00E4ndert oder gel\u00F6scht werden."},
        {"Zugriffsprotokoll", "Das Zugriffsprotokoll kann nur erg\u00E4nzt, nie ge\u00E4ndert oder gel\u00F6scht werden."}};
    for (const auto &[Tabelle, Meldung] : NurAnfuegen)
        for (const char *Art : {"UPDATE", "DELETE"}) {
            const QString Name = Bezeichner(QStringLiteral("NurAnfuegen|%1|%2").arg(QString::fromLatin1(Tabelle),
                                                                                    QString::fromLatin1(Art)));
            Liste.push_back({Name, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, %4); END")
                                       .arg(Name, QString::fromLatin1(Art), Bezeichner(QString::fromLatin1(Tabelle)),
                                            Text(QString::fromUtf8(Meldung)))});
        }
    return Liste;
}

QString OhneAnfuehrung(const QString &Name)
{
    // The reverse of Bezeichner: strips the outer quotes and undoes the doubling, because
    // sqlite_master stores the bare name.
    return Name.mid(1, Name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

bool TriggerDa(sqlite3 *Db, const QString &Name)
{
    TSqliteStatement Abfrage(Db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='trigger' AND name=?"));
    Abfrage.bind(1, OhneAnfuehrung(Name));
    // True as soon as the query yields a row.
    return Abfrage.step();
}

} // namespace

const std::vector<TVerfolgteTabelle> &VerfolgteTabellen()
{
    // Six tables, each giving an update and a delete trigger in Trigger(); with the four guard
    // triggers that makes sixteen, every one of which Eingerichtet requires.
    static const std::vector<TVerfolgteTabelle> Tabellen = {
        {QStringLiteral("Befragungen"), {QStringLiteral("BefragungsID")},
         {QStringLiteral("EinzelterminID"), QStringLiteral("Beschreibung"), QStringLiteral("SymptomIDList")}},
        {QStringLiteral("Befragungsbefunde"), {QStringLiteral("BefragungsID"), QStringLiteral("RubrikID")},
         {QStringLiteral("Befund")}},
        {QStringLiteral("Behandlungen"), {QStringLiteral("BehandlungsID")},
         {QStringLiteral("EinzelterminID"), QStringLiteral("Beschreibung")}},
        {QStringLiteral("Behandlungsinformationen"), {QStringLiteral("BehandlungsID"), QStringLiteral("RubrikID")},
         {QStringLiteral("Information")}},
        {QStringLiteral("Behandlungspunkte"), {QStringLiteral("BehandlungsID"), QStringLiteral("PunktID")},
         {QStringLiteral("Status")}},
        {QStringLiteral("Patienten"), {QStringLiteral("PatientenID")}, {QStringLiteral("SonstigesNotizen")}},
    };
    return Tabellen;
}

void SetzeBenutzer(const QString &Name)
{
    QMutexLocker Sperre(&BenutzerSperre());
    BenutzerName() = Name;
    // The server's triggers read the user from their session.
    PgSessionSettings::set(QStringLiteral("kelo.benutzer"), Name);
    // The zone is reported again at every sign-in, in case it has changed since the connect.
    ZeitzoneMelden();
}

QString Benutzer()
{
    QMutexLocker Sperre(&BenutzerSperre());
    return BenutzerName();
}

void RegistriereFunktionen(sqlite3 *Db)
{
    // Innocuous: the triggers of the file call it, which SQLite allows only
    // for functions without side effects.
    const int rc = sqlite3_create_function_v2(Db, "KeloBenutzer", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                                              BenutzerFunktion, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError::fromEngine(Db, rc);
}

void ZeitzoneMelden()
{
    // The server's triggers write the history's time stamps in the time of
    // the workstation, as the files do; the server's own zone may be any.
    // Told again only when it changed: every session takes a new setting
    // with an extra round trip before its next statement.
    static QMutex Sperre;
    static QString Gemeldet;
    const QString Zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    QMutexLocker Gesperrt(&Sperre);
    // isNull separates "never reported" from an empty zone id, so the first call always sends,
    // even when the id is empty.
    if (Zone == Gemeldet && !Gemeldet.isNull())
        return;
    Gemeldet = Zone;
    PgSessionSettings::set(QStringLiteral("kelo.zeitzone"), Zone);
}

bool Eingerichtet(TADOConnection &Verbindung)
{
    if (Verbindung.Backend() == TDatabaseBackend::PostgreSQL)
        return PgSchema::historyInstalled(Verbindung, Verbindung.Schema());
    // A single missing trigger makes the history count as not set up; Einrichten then creates only
    // the missing ones.
    for (const TTrigger &T : Trigger())
        if (!TriggerDa(Verbindung.Handle(), T.Name))
            return false;
    return true;
}

void Einrichten(TADOConnection &Verbindung)
{
    // The zone is reported before the early return, so every connect refreshes it, even when
    // everything is already set up.
    if (Verbindung.Backend() == TDatabaseBackend::PostgreSQL)
        ZeitzoneMelden();
    if (Eingerichtet(Verbindung))
        return;
    if (Verbindung.Backend() == TDatabaseBackend::PostgreSQL) {
        PgSchema::createHistory(Verbindung, Verbindung.Schema());
        return;
    }
    // One transaction: the tables and triggers appear together or not at all. On any exception the
    // rollback undoes the partial work and the error goes on to the caller.
    Verbindung.BeginTrans();
    try {
        // A file of an earlier version lacks the two tables.
        for (const char *Name : {"Aenderungsverlauf", "Zugriffsprotokoll"})
            KeloSchema::createMissingTable(Verbindung, KeloSchema::TDatabaseKind::Data, QString::fromLatin1(Name));
        // The tables come first because every update and delete trigger inserts into
        // Aenderungsverlauf, and the guard triggers are attached to both tables.
        for (const TTrigger &T : Trigger())
            if (!TriggerDa(Verbindung.Handle(), T.Name))
                Verbindung.ExecuteScript(T.Sql);
        Verbindung.CommitTrans();
    } catch (...) {
        Verbindung.RollbackTrans();
        throw;
    }
}

QByteArray Bytes(const QJsonValue &Wert)
{
    // Example: {"hex":"4100"} gives the two bytes 0x41 0x00, a JSON string gives its UTF-8 bytes,
    // and null or a missing value gives an empty array.
    if (Wert.isObject())
        return QByteArray::fromHex(Wert.toObject().value(QStringLiteral("hex")).toString().toLatin1());
    // Other values go through toVariant().toString(); the JSON number 12 becomes the bytes "12".
    return Wert.isNull() || Wert.isUndefined() ? QByteArray() : Wert.toVariant().toString().toUtf8();
}

std::vector<TVersion> Versionen(TADOConnection &Verbindung, const QString &Tabelle, const QVariantList &Schluessel)
{
    TADOQuery Abfrage(&Verbindung);
    if (Verbindung.Backend() == TDatabaseBackend::PostgreSQL) {
        // The server's triggers write the key as the files do: "[11,4]".
        QStringList Teile;
        for (const QVariant &Teil : Schluessel)
            Teile << (Teil.isNull() ? QStringLiteral("null") : QString::number(Teil.toLongLong()));
        Abfrage.SetSQL(QStringLiteral("SELECT VerlaufID, Aktion, Benutzer, Zeitpunkt, Inhalt FROM Aenderungsverlauf "
                                      "WHERE Tabelle=:Tabelle AND Schluessel=:Schluessel ORDER BY VerlaufID"),
                       TSqlDialect::SQLite);
        Abfrage.ParamByName(QStringLiteral("Schluessel")).SetValue(QLatin1Char('[') + Teile.join(QLatin1Char(',')) + QLatin1Char(']'));
    } else {
        QStringList Platzhalter;
        // One placeholder per key part (:S0, :S1, …), so SQLite's own json_array builds exactly
        // the key text the triggers stored.
        for (qsizetype i = 0; i < Schluessel.size(); ++i)
            Platzhalter << QStringLiteral(":S%1").arg(i);
        Abfrage.SetSQL(QStringLiteral("SELECT VerlaufID, Aktion, Benutzer, Zeitpunkt, Inhalt FROM Aenderungsverlauf "
                                      "WHERE Tabelle=:Tabelle AND Schluessel=json_array(%1) ORDER BY VerlaufID")
                           .arg(Platzhalter.join(QStringLiteral(", "))),
                       TSqlDialect::SQLite);
        for (qsizetype i = 0; i < Schluessel.size(); ++i)
            Abfrage.ParamByName(QStringLiteral("S%1").arg(i)).SetValue(Schluessel[i]);
    }
    Abfrage.ParamByName(QStringLiteral("Tabelle")).SetValue(Tabelle);
    Abfrage.Open();
    std::vector<TVersion> Liste;
    for (; !Abfrage.Eof(); Abfrage.Next()) {
        TVersion V;
        V.VerlaufID = Abfrage.Fields(0)->AsLargeInt();
        V.Aktion = Abfrage.Fields(1)->AsString();
        V.Benutzer = Abfrage.Fields(2)->AsString();
        V.Zeitpunkt = Abfrage.Fields(3)->AsDateTime();
        // Inhalt that does not parse as JSON gives an empty object, not an error.
        V.Inhalt = QJsonDocument::fromJson(Abfrage.Fields(4)->AsString().toUtf8()).object();
        Liste.push_back(std::move(V));
    }
    // Oldest first because the query orders by VerlaufID, which grows with each insert.
    return Liste;
}

} // namespace Aenderungsverlauf
