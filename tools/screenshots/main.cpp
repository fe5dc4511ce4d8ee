// kelo-screenshots <folder>: renders the welcome window, the main window at
// the three display sizes and the about window into PNG files, on a fresh
// copy of the delivered data, without touching the program's own settings;
// then a long message box and a start on a damaged practice file (the
// message the user gets and the main window without connection).

#include "clinical/Patienten.h"
#include "clinical/Symptomverlauf.h"
#include "core/ADODaten.h"
#include "core/ErsterStart.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloDialogs.h"
#include "framework/KeloForms.h"
#include "framework/KeloMenues.h"
#include "knowledge/Katalog.h"
#include "shell/Anwendung.h"
#include "shell/Datensicherungsdialog.h"
#include "shell/Info.h"
#include "shell/Willkommen.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <memory>

bool SavePatientRecordAndChooser(const QDir &Target, TfmPatienten &Window);

// The patient window of the main window on a practice's data folder (a demo
// practice), once per page.
bool SavePatientWindow(const QDir &Target, const QString &DataFolder)
{
    TSzene Szene(DataFolder);
    TADODatenModule &Daten = Szene.Daten();
    // The symptom history docked on the diagnosis page names its rows by the
    // symptom catalog, as in the program.
    TfmKatalog Katalog(&Daten);
    Katalog.LoadCatalogs();
    TCatalog &Symptome = Katalog.GetKatalog(TCatalogState::csSymptome);
    Symptome.WaitFor();
    TfmSymptomverlauf::SetSymptomkatalog(&Symptome);
    const auto KatalogZuruecksetzen = qScopeGuard([] { TfmSymptomverlauf::SetSymptomkatalog(nullptr); });
    TfmAnwendung Haupt(Daten.Connected());
    Haupt.RegisterModule(TModul::Patienten, &TfmPatienten::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmPatienten;
        Main.mdiArea()->addSubWindow(Window)->showMaximized();
        return Window;
    });
    Haupt.resize(1280, 800);
    Haupt.show();
    Haupt.OpenModul(TModul::Patienten);
    auto *Patienten = qobject_cast<TfmPatienten *>(Haupt.moduleInstance(TModul::Patienten));
    if (!Patienten)
        return false;
    QApplication::processEvents();
    bool Ok = true;
    const char *Names[] = {"patienten.png", "patienten-diagnosen.png", "patienten-therapien.png"};
    for (int Page = 0; Page < 3; ++Page) {
        Patienten->Seiten()->setCurrentIndex(Page);
        QApplication::processEvents();
        Ok &= SpeichereBild(Haupt, Target.filePath(QString::fromLatin1(Names[Page])));
    }
    Ok &= SavePatientRecordAndChooser(Target, *Patienten);
    Haupt.close();
    return Ok;
}

static const TPraxisSzene PatientenSzene("patienten", SavePatientWindow);

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (argc != 2 && argc != 3) {
        QTextStream(stderr) << "Aufruf: kelo-screenshots <Zielordner> [<Datenordner einer Praxis>]" << Qt::endl;
        return 2;
    }
    const QDir Target(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(Target.path())) {
        QTextStream(stderr) << "Der Zielordner kann nicht angelegt werden: " << Target.path() << Qt::endl;
        return 1;
    }
    if (argc == 3)
    {
        const bool Ok = PraxisSzenenAufnehmen(Target, QString::fromLocal8Bit(argv[2]));
        return Ok ? 0 : 1;
    }
    QTemporaryDir Work;
    const QString Data = Work.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
    ErsterStart::PrepareDataFolder(Data, QStringLiteral(KELO_STANDARDDATEN_DIR));
    TSzene Szene(Data);
    TADODatenModule &Daten = Szene.Daten();
    const QString Settings = Szene.Einstellungen();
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
    Ok &= SpeichereBild(*Willkommen, Target.filePath(QStringLiteral("willkommen.png")));
    Willkommen->close();

    TfmAnwendung Haupt(Daten.Connected());
    Haupt.resize(1024, 720);
    Haupt.show();
    for (int Size = 1; Size <= 3; ++Size) {
        Haupt.SetDisplaySize(Size, false);
        Ok &= SpeichereBild(Haupt, Target.filePath(QStringLiteral("hauptfenster-%1.png").arg(Size)));
    }
    Haupt.SetDisplaySize(1, false);
    // Each menu as it drops down.
    for (QMenu *Menu : Haupt.menuBar()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (Menu->objectName().isEmpty()) // the menu bar's own overflow menu
            continue;
        Menu->popup(Haupt.mapToGlobal(QPoint(0, Haupt.menuBar()->height())));
        Ok &= SpeichereBild(*Menu, Target.filePath(QStringLiteral("menue-%1.png").arg(Menu->objectName())));
        Menu->hide();
    }
    // The language menu with the language in use checked.
    if (QMenu *Sprachen = Haupt.languageMenu()) {
        Sprachen->popup(Haupt.mapToGlobal(QPoint(0, Haupt.menuBar()->height())));
        Ok &= SpeichereBild(*Sprachen, Target.filePath(QStringLiteral("menue-mnuSprache.png")));
        Sprachen->hide();
    }
    TfmInfo Info(&Haupt);
    Info.show();
    Ok &= SpeichereBild(Info, Target.filePath(QStringLiteral("info.png")));
    Info.close();
    TfmDatensicherung Sicherung(Data, Settings, &Haupt);
    Sicherung.show();
    Ok &= SpeichereBild(Sicherung, Target.filePath(QStringLiteral("datensicherung.png")));
    Sicherung.close();
    Ok &= FensterSzenenAufnehmen(Target, Daten, &Haupt);

    // A long message, shown as the user sees it.
    {
        QString Text;
        for (int I = 0; I < 12; ++I)
            Text += QStringLiteral("Die Datenbank konnte nicht ge\u00F6ffnet werden, weil sie besch\u00E4digt ist. ");
        std::unique_ptr<TMessageForm> Box(CreateMessageForm(Text.trimmed(), mtError, mbOK));
        Box->show();
        Ok &= SpeichereBild(*Box, Target.filePath(QStringLiteral("meldung-lang.png")));
    }
    Haupt.close();

    // A start on a practice file cut in half: every message of the start as
    // shown, then the main window without connection.
    QTemporaryDir Damaged;
    const QString DamagedData = Damaged.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
    ErsterStart::PrepareDataFolder(DamagedData, QStringLiteral(KELO_STANDARDDATEN_DIR));
    {
        QFile Practice(DamagedData + QStringLiteral("KeloData.db"));
        Practice.resize(Practice.size() / 2);
    }
    int Shown = 0;
    const TMessageDialogHandler Previous =
        SetMessageDialogHandler([&](const QString &Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int) {
            std::unique_ptr<TMessageForm> Box(CreateMessageForm(Msg, Type, Buttons));
            Box->show();
            Ok &= SpeichereBild(*Box, Target.filePath(QStringLiteral("start-beschaedigt-meldung-%1.png").arg(++Shown)));
            return int(mrOk);
        });
    {
        const QString DamagedSettings = Damaged.filePath(QStringLiteral("KeloProfessional.ini"));
        SetPlacementSettingsFile(DamagedSettings);
        TADODatenModule DamagedDaten(DamagedSettings, DamagedData);
        TfmAnwendung Ohne(DamagedDaten.Connected());
        Ohne.resize(1024, 720);
        Ohne.show();
        Ok &= SpeichereBild(Ohne, Target.filePath(QStringLiteral("start-beschaedigt-hauptfenster.png")));
        Ohne.close();
        SetPlacementSettingsFile(Settings);
    }
    SetMessageDialogHandler(Previous);
    Ok &= Shown > 0;
    return Ok ? 0 : 1;
}
