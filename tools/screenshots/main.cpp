// kelo-screenshots <folder>: renders the welcome window, the main window at
// the three display sizes and the about window into PNG files, on a fresh
// copy of the delivered data, without touching the program's own settings.

#include "core/ADODaten.h"
#include "core/shell/Anwendung.h"
#include "core/ui/Bilder.h"
#include "core/ErsterStart.h"
#include "core/shell/Info.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "core/StdRegistry.h"
#include "core/shell/Willkommen.h"
#include "framework/KeloForms.h"
#include "framework/KeloMenues.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

bool Save(QWidget &Window, const QString &FileName)
{
    QApplication::processEvents();
    const bool Saved = Window.grab().save(FileName);
    QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << FileName << Qt::endl;
    return Saved;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (argc != 2) {
        QTextStream(stderr) << "Aufruf: kelo-screenshots <Zielordner>" << Qt::endl;
        return 2;
    }
    const QDir Target(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(Target.path())) {
        QTextStream(stderr) << "Der Zielordner kann nicht angelegt werden: " << Target.path() << Qt::endl;
        return 1;
    }
    QTemporaryDir Work;
    const QString Settings = Work.filePath(QStringLiteral("KeloProfessional.ini"));
    const QString Data = Work.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
    ErsterStart::PrepareDataFolder(Data, QStringLiteral(KELO_STANDARDDATEN_DIR));
    SetPlacementSettingsFile(Settings);

    TADODatenModule Daten(Settings, Data);
    TdmKeloOptions Optionen(Daten);
    TDatabasePatientImageFacts Facts(&Daten.ADOCKeloDaten());
    TBilderModule Bilder(&Facts);
    TdmMenues Menues;
    {
        // The data module wrote the translators of the chosen language (none
        // for German); show the line as a translated program does.
        TStdRegistry Registry(Settings);
        Registry.OpenKey(QStringLiteral("Parameter"), true);
        Registry.WriteString(QStringLiteral("Uebersetzer"), QStringLiteral("Übersetzung: Li Wei und Anna Berger"));
    }

    bool Ok = true;
    TfmWillkommen *Willkommen = TfmWillkommen::FromSettings(Settings);
    Willkommen->show();
    Ok &= Save(*Willkommen, Target.filePath(QStringLiteral("willkommen.png")));
    Willkommen->close();

    TfmAnwendung Haupt(Daten.Connected());
    Haupt.resize(1024, 720);
    Haupt.show();
    for (int Size = 1; Size <= 3; ++Size) {
        Haupt.SetDisplaySize(Size, false);
        Ok &= Save(Haupt, Target.filePath(QStringLiteral("hauptfenster-%1.png").arg(Size)));
    }
    Haupt.SetDisplaySize(1, false);
    // Each menu as it drops down.
    for (QMenu *Menu : Haupt.menuBar()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (Menu->objectName().isEmpty()) // the menu bar's own overflow menu
            continue;
        Menu->popup(Haupt.mapToGlobal(QPoint(0, Haupt.menuBar()->height())));
        Ok &= Save(*Menu, Target.filePath(QStringLiteral("menue-%1.png").arg(Menu->objectName())));
        Menu->hide();
    }
    TfmInfo Info(&Haupt);
    Info.show();
    Ok &= Save(Info, Target.filePath(QStringLiteral("info.png")));
    Info.close();
    Haupt.close();
    return Ok ? 0 : 1;
}
