// The navigator on a practice's data folder (a demo practice): floating above
// the main window, and docked at its left side with "Sonstiges" showing.

#include "appointments/Terminplanung.h"
#include "clinical/Patienten.h"
#include "core/ADODaten.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "core/shell/Anwendung.h"
#include "core/ui/Bilder.h"
#include "framework/KeloDockSites.h"
#include "framework/KeloForms.h"
#include "framework/KeloMenues.h"
#include "framework/Navigator.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool SaveShot(QWidget &Window, const QString &FileName)
{
    QApplication::processEvents();
    const bool Saved = Window.grab().save(FileName);
    QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << FileName << Qt::endl;
    return Saved;
}

} // namespace

bool SaveNavigatorShots(const QDir &Target, const QString &DataFolder)
{
    QTemporaryDir Work;
    const QString Settings = Work.filePath(QStringLiteral("KeloProfessional.ini"));
    SetPlacementSettingsFile(Settings);
    TADODatenModule Daten(Settings, DataFolder);
    TdmKeloOptions Optionen(Daten);
    TDatabasePatientImageFacts Facts(&Daten.ADOCKeloDaten());
    TBilderModule Bilder(&Facts);
    TdmMenues Menues;
    TfmAnwendung Haupt(Daten.Connected());
    // The windows the program has: their links are on, the others greyed.
    Haupt.RegisterModule(TModul::Patienten, &TfmPatienten::staticMetaObject,
                         [](TfmAnwendung &) -> QWidget * { return nullptr; });
    Haupt.RegisterModule(TModul::Terminkalender, &TfmTerminplanung::staticMetaObject,
                         [](TfmAnwendung &) -> QWidget * { return nullptr; });
    Haupt.RegisterModule(TModul::Navigator, &TfmNavigator::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmNavigator(&Main);
        Window->show();
        return Window;
    });
    Haupt.resize(1024, 720);
    Haupt.show();
    Haupt.OpenModul(TModul::Navigator);
    auto *Navigator = qobject_cast<TfmNavigator *>(Haupt.moduleInstance(TModul::Navigator));
    if (!Navigator)
        return false;
    bool Ok = SaveShot(*Navigator, Target.filePath(QStringLiteral("navigator-schwebend.png")));
    Haupt.dockSites()->Site(TDockEdge::Left)->DockDrop(Navigator);
    Ok &= SaveShot(Haupt, Target.filePath(QStringLiteral("navigator-angedockt.png")));
    Haupt.close();
    delete Navigator;
    SetPlacementSettingsFile(QString());
    return Ok;
}
