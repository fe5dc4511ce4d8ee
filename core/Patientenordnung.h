#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TADOConnection;

// The order of the patient list as stored keys, so that the list is read in
// its order straight from an index instead of being sorted at every opening.
//
// The order is German collation of last name, then first name, then
// postcode, case ignored ("Ä" beside "A", "ß" as "ss"), and for equal names
// the older patient (smaller PatientenID) first: the order of QCollator for
// de_DE without case, which the list always had. The key of a patient is the
// collator's sort key of each of the three texts one after the other; a sort
// key ends with its only zero byte, so comparing two keys byte by byte
// compares the names field by field, exactly as the collator would.
//
// The keys live in a table of their own beside Patienten, with a copy of
// what the list shows of each patient,
//   Patientenordnung (PatientenID INTEGER PRIMARY KEY, Schluessel BLOB,
//                     Nachname, Vorname, Geschlecht)
// and an index on the key that holds those columns too, so that the list is
// read from the index alone; Patienten keeps its columns (letters, the
// data-access export and the record window read "Patienten.*"). Triggers in
// plain SQL give a new patient a row without key and renew the row of a
// renamed one without key; any program may still write Patienten. The keys
// missing are computed by the program (Nachtragen) before the list is read.
//
// A sort key is only valid for the collator version that made it: the
// version is kept in Patientenordnungsstand, and keys of another version
// are made anew.
//
//   Patientenordnung::Einrichten(daten);  // on connecting the practice file
//   Patientenordnung::Nachtragen(daten);  // before reading the list in order
//   "SELECT PatientenID, Nachname, Vorname, Geschlecht FROM Patientenordnung
//    ORDER BY Schluessel, PatientenID"
namespace Patientenordnung {

// The key of one patient's names.
QByteArray Schluessel(const QString &Nachname, const QString &Vorname, const QString &Postleitzahl);

// The key with other names and the postcode of the key kept: where a
// patient whose names are being typed stands.
QByteArray MitNamen(const QByteArray &Schluessel, const QString &Nachname, const QString &Vorname);

// Sets up the table, its index and triggers where missing (an older
// practice file), gives every patient without a row one, and fills every
// missing key. Throws EDatabaseError when the file cannot be written.
void Einrichten(TADOConnection &Connection);

// Whether the file holds the table (false for a file that was never set up,
// e.g. one opened only for reading).
bool Vorhanden(TADOConnection &Connection);

// Fills the keys that are missing (new or renamed patients); the number
// filled. Cheap when none are missing: one look into the index.
int Nachtragen(TADOConnection &Connection);

// One patient as the list shows it; Geschlecht -1 when unknown.
struct TListenPatient
{
    int PatientenID = 0;
    QString Nachname;
    QString Vorname;
    int Geschlecht = -1;
    QByteArray Schluessel;
};

// Hands every patient to Zeile in the list's order, straight from the key
// index (nothing is held but the row handed over). Fill the missing keys
// first (Nachtragen).
void Lesen(TADOConnection &Connection, const std::function<void(TListenPatient &)> &Zeile);

// The version of the collator the keys come from (with the key format).
QString Version();

} // namespace Patientenordnung
