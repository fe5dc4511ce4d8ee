#include "core/Benutzer.h"

#include "core/ADOConnection.h"
#include "core/Aenderungsverlauf.h"
#include "core/DatabaseError.h"
#include "core/KeloSchema.h"
#include "core/SqliteStatement.h"
#include "core/Zugriffsprotokoll.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>

#include <sodium.h>
#include <sqlite3.h>

namespace Benutzer {

namespace {

constexpr int MindestLaenge = 8;

QMutex &Sperre()
{
    static QMutex M;
    return M;
}

TBenutzer &Sitzung()
{
    static TBenutzer B{0, QStringLiteral("Praxisinhaber"), TRolle::Praxisinhaber};
    return B;
}

// Read by the authorizer on every prepared statement; an atomic, no lock.
std::atomic<int> &AktiveRolle()
{
    static std::atomic<int> Rolle{static_cast<int>(TRolle::Praxisinhaber)};
    return Rolle;
}

void SodiumBereit()
{
    if (sodium_init() < 0)
        throw EBenutzerFehler(QStringLiteral("Die Verschl\u00FCsselungsbibliothek kann nicht gestartet werden."));
}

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

bool Passt(const QString &Gespeichert, const QString &Geheimnis)
{
    SodiumBereit();
    const QByteArray Hash = Gespeichert.toLatin1();
    const QByteArray Bytes = Geheimnis.toUtf8();
    return !Hash.isEmpty()
           && crypto_pwhash_str_verify(Hash.constData(), Bytes.constData(), static_cast<unsigned long long>(Bytes.size()))
                  == 0;
}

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

void TabelleBereit(TADOConnection &Daten)
{
    KeloSchema::createMissingTable(Daten, KeloSchema::TDatabaseKind::Data, QStringLiteral("Benutzer"));
}

bool NameVergeben(TADOConnection &Daten, const QString &Name)
{
    TSqliteStatement Abfrage(Daten.Handle(), QStringLiteral("SELECT 1 FROM Benutzer WHERE Name=?"));
    Abfrage.bind(1, Name.trimmed());
    return Abfrage.step();
}

void Einfuegen(TADOConnection &Daten, const QString &Name, TRolle Rolle, const QString &Passwort,
               const QString &Wiederherstellung)
{
    if (NameVergeben(Daten, Name))
        throw EBenutzerFehler(QStringLiteral("Den Benutzer \u201E%1\u201C gibt es schon.").arg(Name.trimmed()));
    TSqliteStatement Neu(Daten.Handle(), QStringLiteral("INSERT INTO Benutzer (Name, Rolle, Passwort, Wiederherstellung, "
                                                        "Aktiv) VALUES (?, ?, ?, ?, -1)"));
    Neu.bind(1, Name.trimmed());
    Neu.bind(2, Rollenname(Rolle));
    Neu.bind(3, Hash(Passwort));
    Neu.bind(4, Wiederherstellung.isEmpty() ? QVariant() : QVariant(Hash(Wiederherstellung)));
    Neu.execute();
}

// 16 random bytes in groups of four letters and digits a person can read
// aloud and type: no 0/O or 1/I.
QString NeuerSchluessel()
{
    SodiumBereit();
    static const char Zeichen[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char Zufall[20];
    randombytes_buf(Zufall, sizeof Zufall);
    QString Schluessel;
    for (size_t i = 0; i < sizeof Zufall; ++i) {
        if (i > 0 && i % 4 == 0)
            Schluessel += QLatin1Char('-');
        Schluessel += QLatin1Char(Zeichen[Zufall[i] % 32]);
    }
    return Schluessel;
}

QString SchluesselNormal(const QString &Schluessel)
{
    QString Ergebnis;
    for (const QChar C : Schluessel)
        if (C.isLetterOrNumber())
            Ergebnis += C.toUpper();
    return Ergebnis;
}

// Statements are prepared (and authorized) on the thread that runs them.
thread_local int AuskunftLiestProtokoll = 0;

const QSet<QString> &KlinischeTabellen()
{
    static const QSet<QString> Tabellen = {QStringLiteral("befragungen"), QStringLiteral("befragungsbefunde"),
                                           QStringLiteral("behandlungen"), QStringLiteral("behandlungsinformationen"),
                                           QStringLiteral("behandlungspunkte"), QStringLiteral("aenderungsverlauf")};
    return Tabellen;
}

int Pruefung(void *, int Aktion, const char *Eins, const char *, const char *, const char *Ausloeser)
{
    // The file's own triggers keep the history for whoever changes a row.
    if (Ausloeser || !Eins)
        return SQLITE_OK;
    if (Aktion != SQLITE_READ && Aktion != SQLITE_INSERT && Aktion != SQLITE_UPDATE && Aktion != SQLITE_DELETE)
        return SQLITE_OK;
    const TRolle Rolle = static_cast<TRolle>(AktiveRolle().load());
    const QString Tabelle = QString::fromUtf8(Eins).toLower();
    if (KlinischeTabellen().contains(Tabelle) && !Darf(Rolle, TRecht::KlinischeDaten))
        return SQLITE_DENY;
    if (Tabelle == QLatin1String("zugriffsprotokoll") && Aktion == SQLITE_READ && !Darf(Rolle, TRecht::Zugriffsprotokoll)
        && AuskunftLiestProtokoll == 0)
        return SQLITE_DENY;
    if (Tabelle == QLatin1String("benutzer") && Aktion != SQLITE_READ && !Darf(Rolle, TRecht::Benutzerverwaltung))
        return SQLITE_DENY;
    return SQLITE_OK;
}

} // namespace

QString Rollenname(TRolle Rolle)
{
    switch (Rolle) {
    case TRolle::Praxisinhaber: return QStringLiteral("Praxisinhaber");
    case TRolle::Therapeut: return QStringLiteral("Therapeut");
    case TRolle::Empfang: return QStringLiteral("Empfang");
    }
    return QString();
}

std::optional<TRolle> RolleAusName(const QString &Name)
{
    for (TRolle R : {TRolle::Praxisinhaber, TRolle::Therapeut, TRolle::Empfang})
        if (Rollenname(R) == Name)
            return R;
    return std::nullopt;
}

bool Darf(TRolle Rolle, TRecht Recht)
{
    switch (Rolle) {
    case TRolle::Praxisinhaber: return true;
    case TRolle::Therapeut: return Recht != TRecht::Benutzerverwaltung && Recht != TRecht::Zugriffsprotokoll;
    case TRolle::Empfang: return Recht == TRecht::Abrechnung || Recht == TRecht::Termine || Recht == TRecht::Adressen;
    }
    return false;
}

bool AnmeldungEingeschaltet(TADOConnection &Daten)
{
    TSqliteStatement Abfrage(Daten.Handle(),
                             QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='Benutzer'"));
    if (!Abfrage.step())
        return false;
    TSqliteStatement Inhaber(Daten.Handle(), QStringLiteral("SELECT 1 FROM Benutzer WHERE Rolle=? AND Aktiv<>0"));
    Inhaber.bind(1, Rollenname(TRolle::Praxisinhaber));
    return Inhaber.step();
}

QString Einschalten(TADOConnection &Daten, const QString &Name, const QString &Passwort)
{
    PruefeEingaben(Name, Passwort);
    if (AnmeldungEingeschaltet(Daten))
        throw EBenutzerFehler(QStringLiteral("Die Anmeldung ist schon eingeschaltet."));
    const QString Schluessel = NeuerSchluessel();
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
    if (!Darf(TRecht::Benutzerverwaltung))
        throw EBenutzerFehler(Verweigert());
    PruefeEingaben(Name, Passwort);
    if (!AnmeldungEingeschaltet(Daten))
        throw EBenutzerFehler(QStringLiteral("Schalten Sie zuerst die Anmeldung mit einem Praxisinhaber ein."));
    Einfuegen(Daten, Name, Rolle, Passwort, QString());
}

std::vector<TBenutzer> Liste(TADOConnection &Daten)
{
    std::vector<TBenutzer> Ergebnis;
    if (!AnmeldungEingeschaltet(Daten))
        return Ergebnis;
    TSqliteStatement Abfrage(Daten.Handle(),
                             QStringLiteral("SELECT BenutzerID, Name, Rolle FROM Benutzer WHERE Aktiv<>0 ORDER BY Name"));
    while (Abfrage.step())
        if (const auto Rolle = RolleAusName(Abfrage.column(2).toString()))
            Ergebnis.push_back({Abfrage.column(0).toInt(), Abfrage.column(1).toString(), *Rolle});
    return Ergebnis;
}

void Deaktivieren(TADOConnection &Daten, int BenutzerID)
{
    if (!Darf(TRecht::Benutzerverwaltung))
        throw EBenutzerFehler(Verweigert());
    TSqliteStatement Rolle(Daten.Handle(), QStringLiteral("SELECT Rolle FROM Benutzer WHERE BenutzerID=? AND Aktiv<>0"));
    Rolle.bind(1, BenutzerID);
    if (!Rolle.step())
        throw EBenutzerFehler(QStringLiteral("Diesen Benutzer gibt es nicht oder er ist schon deaktiviert."));
    if (Rolle.column(0).toString() == Rollenname(TRolle::Praxisinhaber)) {
        TSqliteStatement Inhaber(Daten.Handle(),
                                 QStringLiteral("SELECT COUNT(*) FROM Benutzer WHERE Rolle=? AND Aktiv<>0"));
        Inhaber.bind(1, Rollenname(TRolle::Praxisinhaber));
        if (Inhaber.step() && Inhaber.column(0).toInt() <= 1)
            throw EBenutzerFehler(QStringLiteral("Der letzte Praxisinhaber kann nicht deaktiviert werden: sonst k\u00F6nnte "
                                                 "niemand mehr Benutzer verwalten."));
    }
    TSqliteStatement Aus(Daten.Handle(), QStringLiteral("UPDATE Benutzer SET Aktiv=0 WHERE BenutzerID=?"));
    Aus.bind(1, BenutzerID);
    Aus.execute();
}

void PasswortAendern(TADOConnection &Daten, const QString &Alt, const QString &Neu)
{
    const TBenutzer Ich = Angemeldet();
    if (Ich.ID <= 0)
        throw EBenutzerFehler(QStringLiteral("Ohne Anmeldung gibt es kein Passwort zu \u00E4ndern."));
    PruefeEingaben(Ich.Name, Neu);
    TSqliteStatement Abfrage(Daten.Handle(),
                             QStringLiteral("SELECT Passwort FROM Benutzer WHERE BenutzerID=? AND Aktiv<>0"));
    Abfrage.bind(1, Ich.ID);
    if (!Abfrage.step() || !Passt(Abfrage.column(0).toString(), Alt))
        throw EBenutzerFehler(QStringLiteral("Das bisherige Passwort stimmt nicht."));
    Abfrage.reset();
    TSqliteStatement Setzen(Daten.Handle(), QStringLiteral("UPDATE Benutzer SET Passwort=? WHERE BenutzerID=?"));
    Setzen.bind(1, Hash(Neu));
    Setzen.bind(2, Ich.ID);
    Setzen.execute();
}

std::optional<TBenutzer> Anmelden(TADOConnection &Daten, const QString &Name, const QString &Passwort)
{
    TSqliteStatement Abfrage(Daten.Handle(), QStringLiteral("SELECT BenutzerID, Name, Rolle, Passwort FROM Benutzer "
                                                            "WHERE Name=? AND Aktiv<>0"));
    Abfrage.bind(1, Name.trimmed());
    std::optional<TBenutzer> Gefunden;
    QString Gespeichert;
    if (Abfrage.step()) {
        if (const auto Rolle = RolleAusName(Abfrage.column(2).toString())) {
            Gefunden = TBenutzer{Abfrage.column(0).toInt(), Abfrage.column(1).toString(), *Rolle};
            Gespeichert = Abfrage.column(3).toString();
        }
    }
    // An unknown name costs the same time as a wrong password, so the
    // answer's delay tells no one which names exist.
    static const QString Attrappe = Hash(QStringLiteral("kein Benutzer dieses Namens"));
    const bool Richtig = Passt(Gefunden ? Gespeichert : Attrappe, Passwort) && Gefunden;
    Zugriffsprotokoll::EintragenAls(Daten, Richtig ? Gefunden->Name : Name.trimmed(), 0,
                                    Richtig ? Zugriffsprotokoll::Angemeldet : Zugriffsprotokoll::AnmeldungAbgelehnt);
    return Richtig ? Gefunden : std::nullopt;
}

bool MitSchluesselZuruecksetzen(TADOConnection &Daten, const QString &Schluessel, const QString &NeuesPasswort)
{
    PruefeEingaben(QStringLiteral("-"), NeuesPasswort);
    TSqliteStatement Abfrage(Daten.Handle(), QStringLiteral("SELECT BenutzerID, Name, Wiederherstellung FROM Benutzer "
                                                            "WHERE Rolle=? AND Aktiv<>0 AND Wiederherstellung IS NOT NULL"));
    Abfrage.bind(1, Rollenname(TRolle::Praxisinhaber));
    while (Abfrage.step()) {
        if (!Passt(Abfrage.column(2).toString(), SchluesselNormal(Schluessel)))
            continue;
        const int ID = Abfrage.column(0).toInt();
        const QString Name = Abfrage.column(1).toString();
        Abfrage.reset();
        TSqliteStatement Setzen(Daten.Handle(), QStringLiteral("UPDATE Benutzer SET Passwort=? WHERE BenutzerID=?"));
        Setzen.bind(1, Hash(NeuesPasswort));
        Setzen.bind(2, ID);
        Setzen.execute();
        Zugriffsprotokoll::EintragenAls(Daten, Name, 0, QStringLiteral("Passwort mit Wiederherstellungsschl\u00FCssel gesetzt"));
        return true;
    }
    Zugriffsprotokoll::EintragenAls(Daten, QString(), 0, Zugriffsprotokoll::AnmeldungAbgelehnt,
                                    QStringLiteral("falscher Wiederherstellungsschl\u00FCssel"));
    return false;
}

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

void SetzeAngemeldet(const TBenutzer &B)
{
    {
        QMutexLocker L(&Sperre());
        Sitzung() = B;
    }
    AktiveRolle().store(static_cast<int>(B.Rolle));
    Aenderungsverlauf::SetzeBenutzer(B.Name);
}

bool Darf(TRecht Recht)
{
    return Darf(static_cast<TRolle>(AktiveRolle().load()), Recht);
}

void Schuetzen(TADOConnection &Daten)
{
    // Setting the authorizer also expires every statement prepared before,
    // so none of them keeps what the previous user was allowed.
    const int rc = sqlite3_set_authorizer(Daten.Handle(), Pruefung, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError::fromEngine(Daten.Handle(), rc);
}

TAuskunftLiestProtokoll::TAuskunftLiestProtokoll()
{
    ++AuskunftLiestProtokoll;
}

TAuskunftLiestProtokoll::~TAuskunftLiestProtokoll()
{
    --AuskunftLiestProtokoll;
}

QString Verweigert()
{
    return QStringLiteral("Das ist in Ihrer Rolle \u201E%1\u201C nicht erlaubt.")
        .arg(Rollenname(static_cast<TRolle>(AktiveRolle().load())));
}

} // namespace Benutzer
