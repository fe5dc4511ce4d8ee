/*
 * Keeps the program's users in the Benutzer table and decides, per role, what the signed-in user
 * may do. Passwords and recovery keys are stored only as libsodium Argon2id hash strings. Every
 * statement goes through Zeilen or Ausfuehren, with positional parameters in the SQLite dialect.
 * The signed-in user lives in a mutex-guarded static, and its role is mirrored into an atomic that
 * Darf and the SQLite authorizer Pruefung read without a lock. On the server, Schuetzen takes that
 * role at once; on SQLite it installs the authorizer, which reads the role on each check.
 */
#include "core/Benutzer.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Aenderungsverlauf.h"
#include "core/DatabaseError.h"
#include "core/KeloSchema.h"
#include "core/PgSession.h"
#include "core/Zugriffsprotokoll.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>

#include <sodium.h>
#include <sqlite3.h>

namespace Benutzer {

namespace {

// Minimum password length in QString characters, checked by PruefeEingaben for every new or
// changed password.
constexpr int MindestLaenge = 8;

// Guards Sitzung only; the role copy in AktiveRolle is atomic and is read without this lock.
QMutex &Sperre()
{
    static QMutex M;
    return M;
}

// The session's user. Until SetzeAngemeldet runs, it is the implicit owner with ID 0, which
// PasswortAendern treats as not signed in.
TBenutzer &Sitzung()
{
    static TBenutzer B{0, QStringLiteral("Praxisinhaber"), TRolle::Praxisinhaber};
    return B;
}

// Read by the authorizer on every prepared statement; an atomic, no lock.
std::atomic<int> &AktiveRolle()
{
    // Starts as the owner's role, so without sign-in Darf allows everything.
    static std::atomic<int> Rolle{static_cast<int>(TRolle::Praxisinhaber)};
    return Rolle;
}

// sodium_init returns 0 the first time and 1 when it has already run, so only a negative result is
// a failure and the call may repeat before every use.
void SodiumBereit()
{
    if (sodium_init() < 0)
        throw EBenutzerFehler(QStringLiteral("Die Verschl\u00FCsselungsbibliothek kann nicht gestartet werden."));
}

// Returns the whole libsodium hash string, with algorithm, cost parameters, salt and hash in one
// ASCII text, so Passt needs nothing else to check it. The interactive limits keep one hash quick
// enough for a sign-in.
QString Hash(const QString &Geheimnis)
{
    SodiumBereit();
    const QByteArray Bytes = Geheimnis.toUtf8();
    char Ergebnis[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(Ergebnis, Bytes.constData(), static_cast<unsigned long long>(Bytes.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw EBenutzerFehler(QStringLiteral("F\u00FCr das Passwort reicht der Arbeitsspeicher nicht."));
    return QString::fromLatin1(Ergebnis);
}

// An empty stored hash, such as a NULL column read as text, never matches and is not handed to
// libsodium.
bool Passt(const QString &Gespeichert, const QString &Geheimnis)
{
    SodiumBereit();
    const QByteArray Hash = Gespeichert.toLatin1();
    const QByteArray Bytes = Geheimnis.toUtf8();
    return !Hash.isEmpty()
           && crypto_pwhash_str_verify(Hash.constData(), Bytes.constData(), static_cast<unsigned long long>(Bytes.size()))
                  == 0;
}

// Rejects a blank name, a trimmed name longer than 100 characters, or a password shorter than
// MindestLaenge. Names are stored trimmed, so the limits apply to what is stored.
void PruefeEingaben(const QString &Name, const QString &Passwort)
{
    if (Name.trimmed().isEmpty())
        throw EBenutzerFehler(QStringLiteral("Bitte geben Sie einen Benutzernamen an."));
    if (Name.trimmed().size() > 100)
        throw EBenutzerFehler(QStringLiteral("Der Benutzername darf h\u00F6chstens 100 Zeichen lang sein."));
    if (Passwort.size() < MindestLaenge)
        throw EBenutzerFehler(
            QStringLiteral("Das Passwort muss mindestens %1 Zeichen lang sein.").arg(MindestLaenge));
}

// The rows of a statement in the layer's SQL with ":A", ":B" … parameters,
// on either backend.
std::vector<QVariantList> Zeilen(TADOConnection &Daten, const QString &Sql, const QVariantList &Werte = {})
{
    TADOQuery Abfrage(&Daten);
    Abfrage.SetSQL(Sql, TSqlDialect::SQLite);
    // Parameters are bound by position, Werte[0] to the first placeholder and so on, so the order
    // of the list must follow the SQL.
    for (int i = 0; i < Werte.size(); ++i)
        Abfrage.Parameters()[i].SetValue(Werte.at(i));
    Abfrage.Open();
    std::vector<QVariantList> Ergebnis;
    for (; !Abfrage.Eof(); Abfrage.Next()) {
        QVariantList Zeile;
        for (int i = 0; i < Abfrage.FieldCount(); ++i)
            Zeile << Abfrage.Fields(i)->Value();
        Ergebnis.push_back(Zeile);
    }
    return Ergebnis;
}

// Runs a statement that returns no rows, binding Werte by position as Zeilen does.
void Ausfuehren(TADOConnection &Daten, const QString &Sql, const QVariantList &Werte)
{
    TADOQuery Befehl(&Daten);
    Befehl.SetSQL(Sql, TSqlDialect::SQLite);
    for (int i = 0; i < Werte.size(); ++i)
        Befehl.Parameters()[i].SetValue(Werte.at(i));
    Befehl.ExecSQL();
}

void TabelleBereit(TADOConnection &Daten)
{
    // The server's practice schema has every table from the start.
    if (Daten.Backend() == TDatabaseBackend::SQLite)
        KeloSchema::createMissingTable(Daten, KeloSchema::TDatabaseKind::Data, QStringLiteral("Benutzer"));
}

// Checks every row, active or not, so a deactivated user's name cannot be given to a new user.
bool NameVergeben(TADOConnection &Daten, const QString &Name)
{
    return !Zeilen(Daten, QStringLiteral("SELECT 1 FROM Benutzer WHERE Name=:A"), {Name.trimmed()}).empty();
}

// New users are stored active (-1, the true value these tables use). The recovery key is hashed
// like a password; an empty one is stored as NULL, which MitSchluesselZuruecksetzen skips.
void Einfuegen(TADOConnection &Daten, const QString &Name, TRolle Rolle, const QString &Passwort,
               const QString &Wiederherstellung)
{
    if (NameVergeben(Daten, Name))
        throw EBenutzerFehler(QStringLiteral("Den Benutzer \u201E%1\u201C gibt es schon.").arg(Name.trimmed()));
    Ausfuehren(Daten,
               QStringLiteral("INSERT INTO Benutzer (Name, Rolle, Passwort, Wiederherstellung, Aktiv) VALUES (:A, :B, :C, :D, -1)"),
               {Name.trimmed(), Rollenname(Rolle), Hash(Passwort),
                Wiederherstellung.isEmpty() ? QVariant() : QVariant(Hash(Wiederherstellung))});
}

// 16 random bytes in groups of four letters and digits a person can read
// aloud and type: no 0/O or 1/I.
QString NeuerSchluessel()
{
    SodiumBereit();
    // 32 characters, so Zufall[i] % 32 picks each one with equal chance, because 256 is a multiple
    // of 32.
    static const char Zeichen[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char Zufall[20];
    randombytes_buf(Zufall, sizeof Zufall);
    QString Schluessel;
    for (size_t i = 0; i < sizeof Zufall; ++i) {
        // A dash comes before every fourth character after the first: 20 characters give five
        // groups of four, 24 characters in all.
        if (i > 0 && i % 4 == 0)
            Schluessel += QLatin1Char('-');
        Schluessel += QLatin1Char(Zeichen[Zufall[i] % 32]);
    }
    return Schluessel;
}

// Keeps only letters and digits, upper-cased, so a key typed in lower case or with spaces instead
// of dashes gives the same text that was hashed when the key was made.
QString SchluesselNormal(const QString &Schluessel)
{
    QString Ergebnis;
    for (const QChar C : Schluessel)
        if (C.isLetterOrNumber())
            Ergebnis += C.toUpper();
    return Ergebnis;
}

// Statements are prepared (and authorized) on the thread that runs them.
thread_local int AuskunftZaehler = 0;

const QSet<QString> &KlinischeTabellen()
{
    // The names are in lower case because Pruefung lower-cases the table name before looking it
    // up.
    static const QSet<QString> Tabellen = {QStringLiteral("befragungen"), QStringLiteral("befragungsbefunde"),
                                           QStringLiteral("behandlungen"), QStringLiteral("behandlungsinformationen"),
                                           QStringLiteral("behandlungspunkte"), QStringLiteral("aenderungsverlauf")};
    return Tabellen;
}

// SQLite authorizer callback, called while a statement is prepared. For read, insert, update and
// delete, Eins is the table name, and the last argument names the innermost trigger or view
// through which the access happens.
int Pruefung(void *, int Aktion, const char *Eins, const char *, const char *, const char *Ausloeser)
{
    // The file's own triggers keep the history for whoever changes a row.
    if (Ausloeser || !Eins)
        return SQLITE_OK;
    if (Aktion != SQLITE_READ && Aktion != SQLITE_INSERT && Aktion != SQLITE_UPDATE && Aktion != SQLITE_DELETE)
        return SQLITE_OK;
    // The role at prepare time decides. Schuetzen re-installs the authorizer on a change of user,
    // so statements prepared earlier are prepared again.
    const TRolle Rolle = static_cast<TRolle>(AktiveRolle().load());
    const QString Tabelle = QString::fromUtf8(Eins).toLower();
    // Clinical tables are refused for any access, reading included, when the role lacks
    // KlinischeDaten, as Empfang does.
    if (KlinischeTabellen().contains(Tabelle) && !Darf(Rolle, TRecht::KlinischeDaten))
        return SQLITE_DENY;
    // The access log may be read by the owner, or by any role while a TAuskunftLiestProtokoll
    // lives on this thread; writes to the log are not checked here.
    if (Tabelle == QLatin1String("zugriffsprotokoll") && Aktion == SQLITE_READ && !Darf(Rolle, TRecht::Zugriffsprotokoll)
        && AuskunftZaehler == 0)
        return SQLITE_DENY;
    // Every role may read the user table; only changing it needs Benutzerverwaltung.
    if (Tabelle == QLatin1String("benutzer") && Aktion != SQLITE_READ && !Darf(Rolle, TRecht::Benutzerverwaltung))
        return SQLITE_DENY;
    return SQLITE_OK;
}

} // namespace

QString Serverrolle(TRolle Rolle)
{
    return QStringLiteral("kelo_") + Rollenname(Rolle).toLower();
}

bool AuskunftLiestProtokoll()
{
    return AuskunftZaehler > 0;
}

// These names are the stored values of the Rolle column; RolleAusName is their inverse.
QString Rollenname(TRolle Rolle)
{
    switch (Rolle) {
    case TRolle::Praxisinhaber: return QStringLiteral("Praxisinhaber");
    case TRolle::Therapeut: return QStringLiteral("Therapeut");
    case TRolle::Empfang: return QStringLiteral("Empfang");
    }
    return QString();
}

// An exact, case-sensitive match against Rollenname. A stored value that names no role gives
// nullopt, so that row is left out of Liste and cannot sign in.
std::optional<TRolle> RolleAusName(const QString &Name)
{
    for (TRolle R : {TRolle::Praxisinhaber, TRolle::Therapeut, TRolle::Empfang})
        if (Rollenname(R) == Name)
            return R;
    return std::nullopt;
}

// Therapeut lacks only Benutzerverwaltung and Zugriffsprotokoll, and Empfang has only billing,
// appointments and addresses. A role value outside the enum gets nothing.
bool Darf(TRolle Rolle, TRecht Recht)
{
    switch (Rolle) {
    case TRolle::Praxisinhaber: return true;
    case TRolle::Therapeut: return Recht != TRecht::Benutzerverwaltung && Recht != TRecht::Zugriffsprotokoll;
    case TRolle::Empfang: return Recht == TRecht::Abrechnung || Recht == TRecht::Termine || Recht == TRecht::Adressen;
    }
    return false;
}

// On SQLite the table may not exist before Einschalten, so a missing table means sign-in is off
// instead of a failing query. On the server the table is assumed to exist.
bool AnmeldungEingeschaltet(TADOConnection &Daten)
{
    if (Daten.Backend() == TDatabaseBackend::SQLite
        && Zeilen(Daten, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='Benutzer'")).empty())
        return false;
    return !Zeilen(Daten, QStringLiteral("SELECT 1 FROM Benutzer WHERE Rolle=:A AND Aktiv<>0"), {Rollenname(TRolle::Praxisinhaber)})
                .empty();
}

QString Einschalten(TADOConnection &Daten, const QString &Name, const QString &Passwort)
{
    PruefeEingaben(Name, Passwort);
    // Refused as soon as any active owner exists.
    if (AnmeldungEingeschaltet(Daten))
        throw EBenutzerFehler(QStringLiteral("Die Anmeldung ist schon eingeschaltet."));
    // The key is returned with its dashes for display but hashed in normalized form, so that
    // SchluesselNormal of what the user types later matches it.
    const QString Schluessel = NeuerSchluessel();
    // Table creation and the insert form one transaction: if the insert fails, for instance on a
    // duplicate name, the creation is rolled back too.
    Daten.BeginTrans();
    try {
        TabelleBereit(Daten);
        Einfuegen(Daten, Name, TRolle::Praxisinhaber, Passwort, SchluesselNormal(Schluessel));
        Daten.CommitTrans();
    } catch (...) {
        Daten.RollbackTrans();
        throw;
    }
    return Schluessel;
}

void Anlegen(TADOConnection &Daten, const QString &Name, TRolle Rolle, const QString &Passwort)
{
    // The signed-in role is checked before anything else, so a refused caller learns nothing about
    // existing names.
    if (!Darf(TRecht::Benutzerverwaltung))
        throw EBenutzerFehler(Verweigert());
    PruefeEingaben(Name, Passwort);
    // Without an owner, no one could manage the new users, so Einschalten must come first.
    if (!AnmeldungEingeschaltet(Daten))
        throw EBenutzerFehler(QStringLiteral("Schalten Sie zuerst die Anmeldung mit einem Praxisinhaber ein."));
    Einfuegen(Daten, Name, Rolle, Passwort, QString());
}

std::vector<TBenutzer> Liste(TADOConnection &Daten)
{
    std::vector<TBenutzer> Ergebnis;
    // Without sign-in there are no users to list, and on SQLite the table may not exist at all.
    if (!AnmeldungEingeschaltet(Daten))
        return Ergebnis;
    // Lists only active users, ordered by name; rows whose Rolle names no known role are skipped.
    for (const QVariantList &Z :
         Zeilen(Daten, QStringLiteral("SELECT BenutzerID, Name, Rolle FROM Benutzer WHERE Aktiv<>0 ORDER BY Name")))
        if (const auto Rolle = RolleAusName(Z[2].toString()))
            Ergebnis.push_back({Z[0].toInt(), Z[1].toString(), *Rolle});
    return Ergebnis;
}

void Deaktivieren(TADOConnection &Daten, int BenutzerID)
{
    if (!Darf(TRecht::Benutzerverwaltung))
        throw EBenutzerFehler(Verweigert());
    // Only an active user can be deactivated; an unknown ID and an already inactive one get the
    // same message.
    const auto Rolle = Zeilen(Daten, QStringLiteral("SELECT Rolle FROM Benutzer WHERE BenutzerID=:A AND Aktiv<>0"), {BenutzerID});
    if (Rolle.empty())
        throw EBenutzerFehler(QStringLiteral("Diesen Benutzer gibt es nicht oder er ist schon deaktiviert."));
    if (Rolle[0][0].toString() == Rollenname(TRolle::Praxisinhaber)) {
        // The count includes the target, so a count of 1 means it is the last active owner. With
        // two owners, one may go and one stays.
        const auto Inhaber = Zeilen(Daten, QStringLiteral("SELECT COUNT(*) FROM Benutzer WHERE Rolle=:A AND Aktiv<>0"),
                                    {Rollenname(TRolle::Praxisinhaber)});
        if (!Inhaber.empty() && Inhaber[0][0].toInt() <= 1)
            throw EBenutzerFehler(QStringLiteral("Der letzte Praxisinhaber kann nicht deaktiviert werden: sonst k\u00F6nnte "
                                                 "niemand mehr Benutzer verwalten."));
    }
    // Only the Aktiv flag changes; the row and its name stay.
    Ausfuehren(Daten, QStringLiteral("UPDATE Benutzer SET Aktiv=0 WHERE BenutzerID=:A"), {BenutzerID});
}

void PasswortAendern(TADOConnection &Daten, const QString &Alt, const QString &Neu)
{
    const TBenutzer Ich = Angemeldet();
    // ID 0 is the implicit owner of a program without sign-in, which has no stored password.
    if (Ich.ID <= 0)
        throw EBenutzerFehler(QStringLiteral("Ohne Anmeldung gibt es kein Passwort zu \u00E4ndern."));
    // The user's own name is passed only to satisfy the name checks; what matters is the length of
    // the new password.
    PruefeEingaben(Ich.Name, Neu);
    const auto Gespeichert = Zeilen(Daten, QStringLiteral("SELECT Passwort FROM Benutzer WHERE BenutzerID=:A AND Aktiv<>0"), {Ich.ID});
    // A missing or deactivated row and a wrong old password give the same message.
    if (Gespeichert.empty() || !Passt(Gespeichert[0][0].toString(), Alt))
        throw EBenutzerFehler(QStringLiteral("Das bisherige Passwort stimmt nicht."));
    Ausfuehren(Daten, QStringLiteral("UPDATE Benutzer SET Passwort=:A WHERE BenutzerID=:B"), {Hash(Neu), Ich.ID});
}

std::optional<TBenutzer> Anmelden(TADOConnection &Daten, const QString &Name, const QString &Passwort)
{
    const auto Treffer = Zeilen(Daten, QStringLiteral("SELECT BenutzerID, Name, Rolle, Passwort FROM Benutzer WHERE Name=:A AND Aktiv<>0"),
                                {Name.trimmed()});
    std::optional<TBenutzer> Gefunden;
    QString Gespeichert;
    if (!Treffer.empty()) {
        if (const auto Rolle = RolleAusName(Treffer[0][2].toString())) {
            Gefunden = TBenutzer{Treffer[0][0].toInt(), Treffer[0][1].toString(), *Rolle};
            Gespeichert = Treffer[0][3].toString();
        }
    }
    // An unknown name costs the same time as a wrong password, so the
    // answer's delay tells no one which names exist.
    static const QString Attrappe = Hash(QStringLiteral("kein Benutzer dieses Namens"));
    // Passt runs before Gefunden is tested, so a hash check happens in both cases. With an unknown
    // name it checks against Attrappe, which is hashed once on the first call, and the && makes
    // the result false.
    const bool Richtig = Passt(Gefunden ? Gespeichert : Attrappe, Passwort) && Gefunden;
    // A success is logged under the stored name, a refusal under the name as typed.
    Zugriffsprotokoll::EintragenAls(Daten, Richtig ? Gefunden->Name : Name.trimmed(), 0,
                                    Richtig ? Zugriffsprotokoll::Angemeldet : Zugriffsprotokoll::AnmeldungAbgelehnt);
    return Richtig ? Gefunden : std::nullopt;
}

bool MitSchluesselZuruecksetzen(TADOConnection &Daten, const QString &Schluessel, const QString &NeuesPasswort)
{
    // "-" only passes the name checks; only the new password's length is checked.
    PruefeEingaben(QStringLiteral("-"), NeuesPasswort);
    // Only rows with a stored key qualify. Of the paths shown, only Einschalten stores one;
    // Anlegen stores NULL.
    const auto Inhaber = Zeilen(Daten, QStringLiteral("SELECT BenutzerID, Name, Wiederherstellung FROM Benutzer "
                                                      "WHERE Rolle=:A AND Aktiv<>0 AND Wiederherstellung IS NOT NULL"),
                                {Rollenname(TRolle::Praxisinhaber)});
    for (const QVariantList &Z : Inhaber) {
        // Each stored hash is verified in turn; the first match gets the new password and ends the
        // loop.
        if (!Passt(Z[2].toString(), SchluesselNormal(Schluessel)))
            continue;
        const int ID = Z[0].toInt();
        const QString Name = Z[1].toString();
        Ausfuehren(Daten, QStringLiteral("UPDATE Benutzer SET Passwort=:A WHERE BenutzerID=:B"), {Hash(NeuesPasswort), ID});
        Zugriffsprotokoll::EintragenAls(Daten, Name, 0, QStringLiteral("Passwort mit Wiederherstellungsschl\u00FCssel gesetzt"));
        return true;
    }
    // A wrong key is logged without a user name, as a refused sign-in.
    Zugriffsprotokoll::EintragenAls(Daten, QString(), 0, Zugriffsprotokoll::AnmeldungAbgelehnt,
                                    QStringLiteral("falscher Wiederherstellungsschl\u00FCssel"));
    return false;
}

// For example, 2 failures give 0 ms, 3 give 1000, 4 give 2000 and 7 give 16000. From 8 failures
// on, 1000 << 5 = 32000 is capped at 30000.
int WartezeitMs(int Fehlversuche)
{
    if (Fehlversuche <= 2)
        return 0;
    const int Stufe = std::min(Fehlversuche - 3, 5);
    return std::min(1000 << Stufe, 30000);
}

TBenutzer Angemeldet()
{
    QMutexLocker L(&Sperre());
    return Sitzung();
}

// The session is set under the lock and then the role atomic, so Darf and the authorizer use the
// new role from their next check on.
void SetzeAngemeldet(const TBenutzer &B)
{
    {
        QMutexLocker L(&Sperre());
        Sitzung() = B;
    }
    AktiveRolle().store(static_cast<int>(B.Rolle));
    // Sessions on the practice server that are guarded (Schuetzen) take the
    // server role of the new program role before their next statement.
    PgSessionSettings::set(QStringLiteral("role"), Serverrolle(B.Rolle), true);
    Aenderungsverlauf::SetzeBenutzer(B.Name);
}

// Uses the atomic role, so it needs no lock and agrees with what the authorizer refuses.
bool Darf(TRecht Recht)
{
    return Darf(static_cast<TRolle>(AktiveRolle().load()), Recht);
}

void Schuetzen(TADOConnection &Daten)
{
    if (Daten.Backend() == TDatabaseBackend::PostgreSQL) {
        // On the server the session takes the server role of the program
        // role, whose grants refuse what the role may not read or change,
        // for every statement the program sends (see PgSchema::programRoles).
        PgSessionSettings::set(QStringLiteral("role"), Serverrolle(static_cast<TRolle>(AktiveRolle().load())), true);
        Daten.Server().guard();
        try {
            // A trivial statement sent at once, so that a server without the program's roles fails
            // here with a setup hint instead of at some later statement.
            Daten.ExecuteScript(QStringLiteral("SELECT 1"));
        } catch (const EDatabaseError &Fehler) {
            throw EDatabaseError(QStringLiteral("Der Praxisserver kennt die Rollen des Programms nicht (kelo_praxisinhaber, "
                                                "kelo_therapeut, kelo_empfang); richten Sie ihn mit "
                                                "praxisserver-einrichten.sh ein.\n%1")
                                     .arg(Fehler.message()));
        }
        return;
    }
    // Setting the authorizer also expires every statement prepared before,
    // so none of them keeps what the previous user was allowed.
    const int rc = sqlite3_set_authorizer(Daten.Handle(), Pruefung, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError::fromEngine(Daten.Handle(), rc);
}

// A counter rather than a flag, so nested objects on one thread work: reading stays allowed until
// the outermost one is destroyed.
TAuskunftLiestProtokoll::TAuskunftLiestProtokoll()
{
    ++AuskunftZaehler;
}

TAuskunftLiestProtokoll::~TAuskunftLiestProtokoll()
{
    --AuskunftZaehler;
}

// Names the current role taken from the atomic, such as "Empfang".
QString Verweigert()
{
    return QStringLiteral("Das ist in Ihrer Rolle \u201E%1\u201C nicht erlaubt.")
        .arg(Rollenname(static_cast<TRolle>(AktiveRolle().load())));
}

} // namespace Benutzer
