/*
 * Builds the setting a screenshot scene runs in and keeps the registry of scenes. The TSzene
 * constructor relies on member declaration order. The scratch folder exists first, and the data
 * folder is then chosen or copied into it. The settings file is placed there and handed to the
 * window placements, and only then are the data, options, facts and image modules built on them.
 * Scenes register through static objects into two function-local maps, which are created on first
 * use whatever order other files' statics are built in, and running them walks a map in name
 * order.
 */
#include "tools/screenshots/Szene.h"

#include "framework/KeloForms.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QTextStream>
#include <QWidget>

#include <map>

// FBereit is declared before FOrdner, so it already holds true when Vorbereiten may overwrite it.
// A failed copy still lets the remaining modules be built, on an incomplete folder.
TSzene::TSzene(const QString &DataFolder, TArt Art)
    : FOrdner(Vorbereiten(FArbeit, DataFolder, Art, FBereit)),
      FEinstellungen(Einstellungsdatei(FArbeit)),
      FDaten(FEinstellungen, FOrdner),
      FOptionen(FDaten),
      FFacts(&FDaten.ADOCKeloDaten()),
      FBilder(&FFacts)
{
}

// The window placements go to the scene's own settings too, before any
// window is made.
QString TSzene::Einstellungsdatei(QTemporaryDir &Arbeit)
{
    const QString Datei = Arbeit.filePath(QStringLiteral("KeloProfessional.ini"));
    SetPlacementSettingsFile(Datei);
    return Datei;
}

QString TSzene::Vorbereiten(QTemporaryDir &Arbeit, const QString &DataFolder, TArt Art, bool &Bereit)
{
    if (Art == TArt::Ordner)
        return DataFolder;
    const QString Kopie = Arbeit.filePath(QStringLiteral("Daten"));
    // absolutePath makes the iterator return paths that begin with exactly the string passed as
    // Quelle, which KopiereOrdner cuts off to get each relative path.
    Bereit = KopiereOrdner(QDir(DataFolder).absolutePath(), Kopie);
    return Kopie + QLatin1Char('/');
}

bool KopiereOrdner(const QString &Quelle, const QString &Ziel)
{
    if (!QDir().mkpath(Ziel))
        return false;
    QDirIterator Eintraege(Quelle, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (Eintraege.hasNext()) {
        const QString Pfad = Eintraege.next();
        // Example: with Quelle /p/Daten and the entry /p/Daten/sub/a.db, mid gives /sub/a.db, so
        // Neu is Ziel followed by /sub/a.db.
        const QString Neu = Ziel + Pfad.mid(Quelle.size());
        if (Eintraege.fileInfo().isDir()) {
            if (!QDir().mkpath(Neu))
                return false;
            continue;
        }
        // Any file that fails to copy ends the walk at once with false, leaving the target partly
        // filled.
        if (!QFile::copy(Pfad, Neu))
            return false;
        // The delivered databases of a build may be read-only; the copy is written to.
        QFile::setPermissions(Neu, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

bool SpeichereBild(QWidget &Fenster, const QString &Datei, const QString &Hinweis)
{
    // Pending events are handled first, so resizes, page switches and repaints requested just
    // before the call appear in the grabbed image.
    QApplication::processEvents();
    const bool Ok = Fenster.grab().save(Datei);
    QTextStream Ausgabe(stdout);
    Ausgabe << (Ok ? "geschrieben: " : "FEHLER: ") << Datei;
    if (!Hinweis.isEmpty())
        Ausgabe << " (" << Hinweis << ")";
    Ausgabe << Qt::endl;
    return Ok;
}

namespace {

std::map<QString, TPraxisSzene::TAufnahme> &PraxisSzenen()
{
    static std::map<QString, TPraxisSzene::TAufnahme> Szenen;
    return Szenen;
}

std::map<QString, TFensterSzene::TAufnahme> &FensterSzenen()
{
    static std::map<QString, TFensterSzene::TAufnahme> Szenen;
    return Szenen;
}

} // namespace

TPraxisSzene::TPraxisSzene(const char *Name, TAufnahme Aufnahme)
{
    // emplace keeps the first function registered under a name, so a second scene with the same
    // name is dropped.
    PraxisSzenen().emplace(QString::fromUtf8(Name), std::move(Aufnahme));
}

bool PraxisSzenenAufnehmen(const QDir &Target, const QString &DataFolder)
{
    // KELO_SZENEN="befund,berichte" takes only those scenes.
    const QStringList Auswahl = qEnvironmentVariable("KELO_SZENEN").split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool Ok = true;
    // Ok &= runs every selected scene even after one has failed. Names in KELO_SZENEN that match
    // no registered scene are ignored.
    for (const auto &[Name, Aufnahme] : PraxisSzenen())
        if (Auswahl.isEmpty() || Auswahl.contains(Name))
            Ok &= Aufnahme(Target, DataFolder);
    return Ok;
}

TFensterSzene::TFensterSzene(const char *Name, TAufnahme Aufnahme)
{
    FensterSzenen().emplace(QString::fromUtf8(Name), std::move(Aufnahme));
}

bool FensterSzenenAufnehmen(const QDir &Target, TADODatenModule &Daten, QWidget *Owner)
{
    bool Ok = true;
    // Window scenes have no selection: all of them run in name order, each on the same data module
    // and owner.
    for (const auto &[Name, Aufnahme] : FensterSzenen())
        Ok &= Aufnahme(Target, Daten, Owner);
    return Ok;
}
