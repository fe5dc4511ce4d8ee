#pragma once

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class TADOConnection;

// Who works with the program and what each may do. Sign-in is the practice's
// choice: without it the program knows one implicit owner, as before. With it
// every user has a name, a password kept only as an Argon2id hash, and a role:
//
//   "Praxisinhaber"  everything, manages users, reads the access log
//   "Therapeut"      clinical and billing work
//   "Empfang"        addresses, appointments and billing; no findings,
//                    diagnoses, therapy texts, symptom history or clinical
//                    print-outs
//
//   const QString Schluessel = Benutzer::Einschalten(daten, "Dr. Weiß", kennwort);  // print it once
//   if (auto B = Benutzer::Anmelden(daten, name, kennwort))
//       Benutzer::SetzeAngemeldet(*B);
//
// What a role may not read is refused by the data layer itself (Schuetzen: an
// authorizer on the connection), not only hidden by the windows. For local
// files this guards the program, not the file: whoever can copy the file can
// read it; only the disk's encryption protects it there.
namespace Benutzer {

enum class TRolle { Praxisinhaber, Therapeut, Empfang };

QString Rollenname(TRolle Rolle);
std::optional<TRolle> RolleAusName(const QString &Name);

enum class TRecht {
    KlinischeDaten,     // findings, interviews, diagnoses, treatments, their history and print-outs
    Abrechnung,         // billing items, invoices, reminders
    Termine,            // the calendar
    Adressen,           // the patients' addresses and contact data
    Benutzerverwaltung, // users, roles, sign-in
    Zugriffsprotokoll,  // reading the access log
};

bool Darf(TRolle Rolle, TRecht Recht);

struct TBenutzer
{
    int ID = 0;
    QString Name;
    TRolle Rolle = TRolle::Praxisinhaber;
};

// A refusal in German, for the user.
class EBenutzerFehler : public std::runtime_error
{
public:
    explicit EBenutzerFehler(const QString &Meldung) : std::runtime_error(Meldung.toStdString()), FMeldung(Meldung) {}
    QString Meldung() const { return FMeldung; }

private:
    QString FMeldung;
};

// Whether the practice signs in: it has an active owner.
bool AnmeldungEingeschaltet(TADOConnection &Daten);

// Switches sign-in on with the first owner. Returns the recovery key, which
// is shown (and printed) once and kept only as a hash: with it a forgotten
// owner password can be reset. Throws EBenutzerFehler.
QString Einschalten(TADOConnection &Daten, const QString &Name, const QString &Passwort);

// A further user; only the owner may (the signed-in role is checked).
void Anlegen(TADOConnection &Daten, const QString &Name, TRolle Rolle, const QString &Passwort);

std::vector<TBenutzer> Liste(TADOConnection &Daten);

// Takes a user out of the sign-in; the row stays, so that the history and
// the access log keep naming who it was. Only the owner may, and never the
// last active owner (nobody could manage users any more). Throws EBenutzerFehler.
void Deaktivieren(TADOConnection &Daten, int BenutzerID);

// The signed-in user's own password; the old one must be right. Throws
// EBenutzerFehler.
void PasswortAendern(TADOConnection &Daten, const QString &Alt, const QString &Neu);

// Checks name and password and writes the sign-in or the refused attempt
// into the access log. Nothing tells a wrong name from a wrong password.
std::optional<TBenutzer> Anmelden(TADOConnection &Daten, const QString &Name, const QString &Passwort);

// Sets a new owner password with the recovery key; false when the key is
// wrong (logged as a refused sign-in).
bool MitSchluesselZuruecksetzen(TADOConnection &Daten, const QString &Schluessel, const QString &NeuesPasswort);

// How long the sign-in waits before it answers after so many failed
// attempts in a row: nothing for the first two typing slips, then doubling
// from one second up to half a minute.
int WartezeitMs(int Fehlversuche);

// The user of this session. Setting it names the user in the history and
// the access log and sets what the data layer refuses.
TBenutzer Angemeldet();
void SetzeAngemeldet(const TBenutzer &B);
bool Darf(TRecht Recht);

// Installs the refusal of what the signed-in role may not read or change on
// the connection (again after each change of user: statements prepared for
// the previous user are prepared anew). Throws EDatabaseError.
void Schuetzen(TADOConnection &Daten);

// While one lives, the access log may be read by a role that may not read
// it otherwise: the data-access export gathers the patient's own entries,
// which the patient's right of access covers; the log itself stays the
// owner's. For the export's reading only.
class TAuskunftLiestProtokoll
{
public:
    TAuskunftLiestProtokoll();
    ~TAuskunftLiestProtokoll();
    TAuskunftLiestProtokoll(const TAuskunftLiestProtokoll &) = delete;
    TAuskunftLiestProtokoll &operator=(const TAuskunftLiestProtokoll &) = delete;
};

// Whether the export's reading of the access log is under way on this thread.
bool AuskunftLiestProtokoll();
// The server role of a program role ("kelo_therapeut").
QString Serverrolle(TRolle Rolle);

// The German text a refused statement gets (SQLite says "not authorized").
QString Verweigert();

} // namespace Benutzer
