#pragma once

#include <QDate>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class TADOConnection;
class TMergedSymptoms;
class TADOQuery;
class TReportDocument;

// Everything the practice stores about one patient, gathered for the
// patient's right of access (Art. 15 GDPR) and written as a PDF to hand over
// and a JSON file to pass on:
//
//   TDatenauskunft Auskunft(&Daten->ADOCKeloDaten(), &Daten->ADOCKeloLng());
//   if (Auskunft.Lesen(PatientenID))
//       const QStringList Dateien = Auskunft.Speichern(Ordner);
//
// The rows of a table are found through its reference columns: a table
// belongs to the patient by its PatientenID, or by a column holding the key
// of another table of the list (an interview through its appointment, a
// billing item through its invoice or any record it is billed for).
//
// Every record is written as the windows show it: the captions of their
// fields, dates, times and money in the program's formats, symptoms, points,
// findings categories, cost types and needling methods by their names. Keys,
// colours and flags are the program's bookkeeping and stay out of the PDF;
// the JSON keeps the keys beside the names, so that the data can be passed on.
class TDatenauskunft
{
public:
    struct TTabelle
    {
        QString Name;
        QString Titel;  // the section's heading
    };
    // The tables holding data of a patient, in the order of the report.
    static const std::vector<TTabelle> &Tabellen();
    // The condition that picks a table's rows of the patient, with the
    // parameter :PatientenID wherever the patient is named.
    static QString Bedingung(const QString &Tabelle);

    // One field of a record as a window shows it.
    struct TFeld
    {
        QString Spalte;     // the stored column (JSON key)
        QString Titel;      // the caption of the window
        QString Text;       // the value as the window shows it
        QJsonValue Json;    // the value for the JSON file (with keys beside names)
    };
    struct TDatensatz
    {
        int ID = 0;         // the record's own key, 0 for rows without one
        QString Titel;      // a line that tells the records apart in the PDF
        std::vector<TFeld> Felder;
        // The field of that column, or nullptr.
        const TFeld *Feld(const QString &Spalte) const;
    };
    struct TAbschnitt
    {
        QString Tabelle;
        QString Titel;
        std::vector<TDatensatz> Datensaetze;
    };

    // What the practice prints at the top of its documents.
    struct TBriefkopf
    {
        QImage Bild;
        QString Kurzabsender;
        QStringList Absender;
    };

    // Daten: the practice database; Sprache: the language database that
    // names symptoms, findings rubrics, points and cost types (may be nullptr).
    TDatenauskunft(TADOConnection *Daten, TADOConnection *Sprache);
    ~TDatenauskunft();

    // Reads everything about the patient; false when there is no such patient.
    bool Lesen(int PatientenID);
    const std::vector<TAbschnitt> &Abschnitte() const { return FAbschnitte; }
    const TAbschnitt *Abschnitt(const QString &Tabelle) const;
    int PatientenID() const { return FPatientenID; }
    // "Nachname, Vorname" of the patient read.
    QString Name() const { return FName; }
    QDate Stichtag() const { return FStichtag; }
    void SetStichtag(const QDate &Tag) { FStichtag = Tag; }
    // By default the practice's options (letterhead picture, short sender, sender).
    void SetBriefkopf(const TBriefkopf &Kopf);
    // Money as the windows write it; by default the display settings of the program.
    void SetWaehrung(const QString &Format, const QString &Waehrung);

    QJsonDocument Json() const;
    TReportDocument Bericht() const;
    // Writes "<name>.pdf" and "<name>.json" into the folder, each whole or
    // not at all; the two paths. Throws std::runtime_error with a German
    // sentence when a file cannot be written.
    QStringList Speichern(const QString &Ordner) const;
    // The files' name without extension: "Datenauskunft Nachname Vorname 2026-12-13".
    QString Dateiname() const;

private:
    struct TRoh;
    void Aufbereiten(const QString &Tabelle, const std::vector<TRoh> &Zeilen, TAbschnitt &Abschnitt);
    QString Bezeichnung(const QString &Komponente, const QString &Vorgabe) const;
    QString Geld(const QVariant &Wert) const;
    QHash<int, QString> Namen(const QString &Sql) const;
    void LeseKostenarten();

    TADOConnection *FDaten;
    TADOConnection *FSprache;
    int FPatientenID = 0;
    QString FName;
    QDate FStichtag;
    std::vector<TAbschnitt> FAbschnitte;
    TBriefkopf FBriefkopf;
    bool FBriefkopfGesetzt = false;
    QString FWaehrungsformat;
    QString FWaehrung;
    // Appointments, interviews, treatments and invoices by key, as other
    // records name them.
    QHash<int, QString> FTermine, FBefragungen, FBehandlungen, FRechnungen;
    // The catalogs' names, read once per export when a record needs them.
    std::unique_ptr<QHash<int, QString>> FSymptome, FPunkte;
    std::unique_ptr<TMergedSymptoms> FZusammengefuehrt;
    struct TKostenart
    {
        QString Verweis, Beschreibung, Faktor;  // the item grid's column captions
    };
    std::optional<QHash<int, TKostenart>> FKostenarten;
    QHash<int, QString> FKostenartnamen;
};
