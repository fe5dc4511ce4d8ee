// The navigator on a practice's data folder (a demo practice): floating above
// the main window, and docked at its left side with "Sonstiges" showing.

#include "appointments/Terminplanung.h"
#include "clinical/Patienten.h"
#include "core/ADODaten.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "framework/Bilder.h"
#include "framework/KeloDockSites.h"
#include "framework/KeloForms.h"
#include "framework/KeloMenues.h"
#include "framework/Navigator.h"
#include "shell/Anwendung.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

// Builds a scene on the data folder and a main window that knows three modules, opens the
// navigator, and saves it first floating, then docked. It returns false at once when no navigator
// instance is found; otherwise it returns whether both pictures were saved.
bool SaveNavigatorShots(const QDir &Target, const QString &DataFolder)
{
    TSzene Szene(DataFolder);
    TADODatenModule &Daten = Szene.Daten();
    TfmAnwendung Haupt(Daten.Connected());
    // The windows the program has: their links are on, the others greyed.
    Haupt.RegisterModule(TModul::Patienten, &TfmPatienten::staticMetaObject,
                         [](TfmAnwendung &) -> QWidget * { return nullptr; });
    Haupt.RegisterModule(TModul::Terminkalender, &TfmTerminplanung::staticMetaObject,
                         [](TfmAnwendung &) -> QWidget * { return nullptr; });
    // Only this factory creates and shows a window; the other two return nullptr. So of the three
    // modules, only the navigator's OpenModul yields a real instance.
    Haupt.RegisterModule(TModul::Navigator, &TfmNavigator::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmNavigator(&Main);
        Window->show();
        return Window;
    });
    Haupt.resize(1024, 720);
    Haupt.show();
    Haupt.OpenModul(TModul::Navigator);
    // qobject_cast gives nullptr when there is no instance or it is not a TfmNavigator, which ends
    // the scene before any picture is taken.
    auto *Navigator = qobject_cast<TfmNavigator *>(Haupt.moduleInstance(TModul::Navigator));
    if (!Navigator)
        return false;
    bool Ok = SpeichereBild(*Navigator, Target.filePath(QStringLiteral("navigator-schwebend.png")));
    // Docking comes after the floating picture. The docked picture is taken of the main window,
    // because the navigator now sits inside it.
    Haupt.dockSites()->Site(TDockEdge::Left)->DockDrop(Navigator);
    Ok &= SpeichereBild(Haupt, Target.filePath(QStringLiteral("navigator-angedockt.png")));
    Haupt.close();
    delete Navigator;
    SetPlacementSettingsFile(QString());
    return Ok;
}

// A file-scope static object, so it is constructed before main runs; it pairs the name "navigator"
// with SaveNavigatorShots.
static const TPraxisSzene NavigatorSzene("navigator", SaveNavigatorShots);
