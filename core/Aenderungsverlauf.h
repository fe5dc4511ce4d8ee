#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include <vector>

class TADOConnection;
struct sqlite3;

// The history of the clinical entries of a practice file and the log of who
// looked at which patient, both kept by the file itself.
//
// A change or deletion of a clinical entry (an interview's description and
// symptoms, a finding text, a treatment, its information texts, its points
// with their technique, the patient's note) leaves the content it had before
// in "Aenderungsverlauf", with who changed it and when. Triggers write it, so
// the earlier version is stored in the very transaction of the change: a
// change rolled back leaves no version, and no window can forget to keep one.
// What the table holds now is the newest version; the history holds every
// earlier one, a deleted entry included.
//
// Both tables only grow: a trigger refuses every UPDATE and DELETE on them,
// whoever sends it. (Whoever can write the file can also drop the triggers;
// for local files only the disk's encryption guards the data itself.)
//
//   Aenderungsverlauf::Einrichten(daten);          // at connect; idempotent
//   Aenderungsverlauf::SetzeBenutzer("Dr. Weiß");  // after a sign-in
//   for (const auto &v : Aenderungsverlauf::Versionen(daten, "Befragungsbefunde", {befragung, rubrik}))
//       ... v.Inhalt["Befund"] was the text until v.Zeitpunkt ...
namespace Aenderungsverlauf {

// A table whose rows keep their earlier versions.
struct TVerfolgteTabelle
{
    QString Tabelle;
    QStringList Schluessel;  // the columns that name a row
    QStringList Inhalt;      // the columns whose content is kept
};

const std::vector<TVerfolgteTabelle> &VerfolgteTabellen();

// Creates the two tables, their index and the triggers where they are
// missing (a file of an earlier program version gains them at its first
// connect). Throws EDatabaseError.
void Einrichten(TADOConnection &Verbindung);

// Whether the history is set up in the file (all of its triggers there).
bool Eingerichtet(TADOConnection &Verbindung);

// The user the triggers name for a change. Without sign-in the practice has
// one implicit owner: "Praxisinhaber".
void SetzeBenutzer(const QString &Name);
QString Benutzer();

// Tells every session on the practice server the workstation's time zone
// (as it is now), in which the server's triggers write the history's time
// stamps; done at connect (Einrichten) and at each sign-in.
void ZeitzoneMelden();

// Registers the SQL function KeloBenutzer() the triggers call; done for
// every connection the program opens.
void RegistriereFunktionen(sqlite3 *Db);

struct TVersion
{
    qint64 VerlaufID = 0;
    QString Aktion;       // "Geändert" or "Gelöscht"
    QString Benutzer;
    QDateTime Zeitpunkt;  // when this content was replaced or deleted
    QJsonObject Inhalt;   // the content until then, column → value
};

// A kept value as the bytes the column held: text as UTF-8, bytes as they were.
QByteArray Bytes(const QJsonValue &Wert);

// The earlier versions of one row, oldest first.
std::vector<TVersion> Versionen(TADOConnection &Verbindung, const QString &Tabelle, const QVariantList &Schluessel);

} // namespace Aenderungsverlauf
