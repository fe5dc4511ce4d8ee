#include "app/Programm.h"
#include "clinical/Berichte.h"
#include "core/ADODaten.h"
#include "core/Absturzbericht.h"
#include "core/DatabaseError.h"
#include "core/Datensicherung.h"
#include "core/DatensicherungAutomatik.h"
#include "core/ErsterStart.h"
#include "core/KeloDateTime.h"
#include "core/KeloPaths.h"
#include "core/StdRegistry.h"
#include "framework/KeloApplication.h"
#include "framework/KeloBeenden.h"
#include "framework/KeloDialogs.h"
#include "shell/Anmeldung.h"
#include "shell/Anwendung.h"
#include "shell/Datensicherungsdialog.h"
#include "shell/Willkommen.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

// The first argument that names an existing backup file ("*.kelobak").
QString SicherungAusDerBefehlszeile(const QStringList &Argumente)
{
    for (const QString &Argument : Argumente.mid(1)) {
        const QFileInfo Datei(Argument);
        if (Datei.suffix().compare(QLatin1String("kelobak"), Qt::CaseInsensitive) == 0 && Datei.isFile())
            return Datei.absoluteFilePath();
    }
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    KeloDateTime::SystemzoneFesthalten();
    // Every exception that leaves an event handler ends at the application,
    // which shows it and goes on.
    TKeloApplication app(argc, argv);
    // A fault that still ends the program leaves a report beside the
    // settings, which the next start names.
    const QString absturzOrdner = Absturzbericht::Ordner(KeloPaths::settingsFile());
    Absturzbericht::Einrichten(absturzOrdner);
    // A run that did not end cleanly may have left a broken page behind:
    // this start reads every page of the databases before it connects them.
    TADODatenModule::SetFullCheckOnConnect(Absturzbericht::LaufBeginnen(absturzOrdner));
    QApplication::setApplicationName(QStringLiteral("KeloProfessional"));
    QApplication::setOrganizationName(QStringLiteral("KeloProfessional"));

    // The practice works in German whatever the desktop's language is, and
    // Qt's own dialogs and buttons should say so too.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    InstallMessageBox();
    // Log-out and shut-down close the program as "Beenden" does, so that the
    // windows store what they hold; during the start the end waits for the
    // main window.
    QPointer<QWidget> hauptfenster;
    bool endeVerlangt = false;
    TBeendenAufSignal beenden([&hauptfenster, &endeVerlangt] {
        endeVerlangt = true;
        if (hauptfenster)
            hauptfenster->close();
    });
    // What a killed backup left (its snapshots on the local disk, an
    // unfinished file on the medium) goes before anything else.
    Datensicherung::AufraeumenBeimStart(KeloPaths::settingsFile());

    // The welcome window stays on top until the main window is ready.
    TfmWillkommen *willkommen = TfmWillkommen::FromSettings(KeloPaths::settingsFile());
    willkommen->show();
    QApplication::processEvents();
    // A start-up message must not disappear behind the welcome window.
    QPointer<TfmWillkommen> welcomeWindow(willkommen);
    const TMessageDialogHandler previousHandler =
        SetMessageDialogHandler([welcomeWindow](const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int help) {
            if (welcomeWindow)
                welcomeWindow->hide();
            return ShowMessageBox(msg, type, buttons, help);
        });

    // On the first start the data folder is made from the delivered
    // databases (or empty ones), so that the program always has a working one.
    // A data folder that exists but cannot be used is said so and left alone:
    // no empty practice is made beside the real one.
    const KeloPaths::TDatenordner datenordner = KeloPaths::dataFolder();
    if (!datenordner.Problem.isEmpty()) {
        MessageDialog(datenordner.Problem, mtError, mbOK, 0);
    } else {
        // A restore cut off by a crash is finished or undone first, so that
        // no empty practice is made where the restored one belongs.
        Datensicherung::WiederherstellungAufraeumen(datenordner.Ordner);
        try {
            ErsterStart::PrepareDataFolder(datenordner.Ordner, KeloPaths::deliveredFolder());
        } catch (const EDatabaseError &error) {
            MessageDialog(error.message(), mtError, mbOK, 0);
        }
    }
    // Connects the databases, chooses the language and loads the texts;
    // every connection problem is shown as it occurs. Then the main window
    // with every module window registered.
    TProgramm programm(KeloPaths::settingsFile(), datenordner.Ordner, datenordner.Problem.isEmpty());
    TfmAnwendung &mainWindow = programm.Hauptfenster();
    TADODatenModule &datenModule = programm.Daten();
    // Documents a killed print or reminder run left: filed when the
    // database recorded the send, removed when it did not.
    if (datenModule.Connected())
        ArchivAufraeumen(datenModule);
    // A practice that signs in shows nothing before the user is known.
    if (welcomeWindow)
        welcomeWindow->hide();
    if (!Anmeldung::AnmeldenFallsNoetig(datenModule, nullptr)) {
        willkommen->close();
        SetMessageDialogHandler(previousHandler);
        Absturzbericht::LaufBeenden(absturzOrdner);
        return 0;
    }
    std::unique_ptr<TSperre> sperre;
    if (Benutzer::Angemeldet().ID > 0) {
        TStdRegistry einstellungen(KeloPaths::settingsFile());
        einstellungen.OpenKey(QStringLiteral("Anmeldung"), false);
        sperre = std::make_unique<TSperre>(datenModule.ADOCKeloDaten(), &mainWindow,
                                           einstellungen.ReadIntegerDef(QStringLiteral("SperreNachMinuten"), 10));
    }
    mainWindow.show();
    willkommen->close();
    hauptfenster = &mainWindow;
    if (endeVerlangt)
        QTimer::singleShot(0, &mainWindow, &QWidget::close);
    // A backup file the desktop opened the program with is offered for a
    // restore, which checks it and asks before anything is exchanged.
    const QString sicherung = SicherungAusDerBefehlszeile(QCoreApplication::arguments());
    if (!sicherung.isEmpty() && datenModule.Connected())
        QTimer::singleShot(0, &mainWindow, [&mainWindow, sicherung] { mainWindow.RestoreFrom(sicherung); });
    SetMessageDialogHandler(previousHandler);
    // After a crash: the report's place and a full check of the databases.
    Absturzbericht::NachAbsturzMelden(absturzOrdner, {&datenModule.ADOCKeloDaten(), &datenModule.ADOCKeloLng(),
                                                      &datenModule.ADOCKeloBilder()});
    const int ergebnis = LaufMitAutomatischerSicherung(
        KeloPaths::settingsFile(), datenordner.Ordner, [&app] { return app.exec(); },
        [&datenModule] { return datenModule.Connected(); });
    Absturzbericht::LaufBeenden(absturzOrdner);
    return ergebnis;
}
