#pragma once

#include <QDate>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TADOConnection;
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

    struct TAbschnitt
    {
        QString Tabelle;
        QString Titel;
        QStringList Spalten;
        std::vector<QVariantList> Zeilen;
    };

    // Daten: the practice database; Sprache: the language database that
    // names symptoms, findings rubrics and points (may be nullptr).
    TDatenauskunft(TADOConnection *Daten, TADOConnection *Sprache);
    ~TDatenauskunft();

    // Reads everything about the patient; false when there is no such patient.
    bool Lesen(int PatientenID);
    const std::vector<TAbschnitt> &Abschnitte() const { return FAbschnitte; }
    int PatientenID() const { return FPatientenID; }
    // "Nachname, Vorname" of the patient read.
    QString Name() const { return FName; }
    QDate Stichtag() const { return FStichtag; }
    void SetStichtag(const QDate &Tag) { FStichtag = Tag; }

    QJsonDocument Json() const;
    TReportDocument Bericht() const;
    // Writes "<name>.pdf" and "<name>.json" into the folder, each whole or
    // not at all; the two paths. Throws std::runtime_error with a German
    // sentence when a file cannot be written.
    QStringList Speichern(const QString &Ordner) const;
    // The files' name without extension: "Datenauskunft Nachname Vorname 2026-12-13".
    QString Dateiname() const;

private:
    void Nachschlagen(TAbschnitt &Abschnitt);

    TADOConnection *FDaten;
    TADOConnection *FSprache;
    int FPatientenID = 0;
    QString FName;
    QDate FStichtag;
    std::vector<TAbschnitt> FAbschnitte;
};
