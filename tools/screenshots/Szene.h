#pragma once

// What every scene of the screenshot tool needs: the modules the program
// builds at start before its first window, a way to save a window, and the
// registry of scenes, so a new scene is one file and no line elsewhere.

#include "core/ADODaten.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "framework/Bilder.h"
#include "framework/KeloMenues.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QWidget;

// Settings, data and options module, images and edit menu on a practice's
// data folder, as at the program's start, with settings of their own in a
// scratch folder. A scene that changes data works on a copy of the folder
// (TArt::Kopie): the pictures never change the practice they were taken of.
class TSzene
{
public:
    enum class TArt { Ordner, Kopie };
    explicit TSzene(const QString &DataFolder, TArt Art = TArt::Ordner);

    // False when the copy of the data folder failed.
    bool Bereit() const { return FBereit; }
    QString Datenordner() const { return FOrdner; }
    QString Einstellungen() const { return FEinstellungen; }

    TADODatenModule &Daten() { return FDaten; }
    TdmKeloOptions &Optionen() { return FOptionen; }

private:
    static QString Einstellungsdatei(QTemporaryDir &Arbeit);
    static QString Vorbereiten(QTemporaryDir &Arbeit, const QString &DataFolder, TArt Art, bool &Bereit);

    QTemporaryDir FArbeit;
    bool FBereit = true;
    QString FOrdner;
    QString FEinstellungen;
    TADODatenModule FDaten;
    TdmKeloOptions FOptionen;
    TDatabasePatientImageFacts FFacts;
    TBilderModule FBilder;
    TdmMenues FMenues;
};

// Copies a folder with all below it; false when anything could not be copied.
bool KopiereOrdner(const QString &Quelle, const QString &Ziel);

// Saves the window as it is drawn now (after pending events) and reports the
// file, with the note in brackets when there is one.
bool SpeichereBild(QWidget &Fenster, const QString &Datei, const QString &Hinweis = {});

// A scene taken of a practice (the tool's second argument): registered by a
// static object of its file, run in the order of the names.
//   static const TPraxisSzene Szene("rechnungen", SaveRechnungShots);
struct TPraxisSzene
{
    using TAufnahme = std::function<bool(const QDir &Target, const QString &DataFolder)>;
    TPraxisSzene(const char *Name, TAufnahme Aufnahme);
};

// Runs every registered practice scene, or only those named in the
// environment variable KELO_SZENEN (comma-separated); false when one failed.
bool PraxisSzenenAufnehmen(const QDir &Target, const QString &DataFolder);

// A scene of the program's own windows on the delivered data (the tool
// without a practice), taken while the main window is shown (the owner).
struct TFensterSzene
{
    using TAufnahme = std::function<bool(const QDir &Target, TADODatenModule &Daten, QWidget *Owner)>;
    TFensterSzene(const char *Name, TAufnahme Aufnahme);
};

// Runs every registered window scene; false when one of them failed.
bool FensterSzenenAufnehmen(const QDir &Target, TADODatenModule &Daten, QWidget *Owner);
