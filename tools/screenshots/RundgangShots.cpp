// A tour of the program at each display size ("Klein", "Mittel", "Groß") on
// a practice's data folder (a demo practice): the whole program as main()
// builds it, with four module windows (patients, appointment calendar,
// accounting, theory) and three tool windows (point research, TCM
// information, TCM diagnostics) open; the size is switched as the user does,
// so every open window has to follow. Per size: the main window with its
// windows side by side, each module window maximised (the accounting also on
// its receivables page), each tool window, and,
// on a real display (xcb), the whole screen with the tool windows beside it.

#include "app/Programm.h"
#include "appointments/Termine.h"
#include "appointments/Terminplanung.h"
#include "billing/Rechnungswesen.h"
#include "clinical/Patienten.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloMessages.h"
#include "framework/KeloForms.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Katalog.h"
#include "shell/Anwendung.h"
#include "tools/screenshots/Szene.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The first TCM term that has acupuncture points.
int BegriffMitPunkten(TADODatenModule &Daten)
{
    TADOQuery Query(&Daten.ADOCKeloDaten());
    Query.SetSQL(QStringLiteral("SELECT TCMBegriffsID FROM AkupunkturpunktTCMBegriffe ORDER BY 1 LIMIT 1"),
                 TSqlDialect::SQLite);
    Query.Open();
    return Query.Eof() ? 0 : Query.Fields(0)->AsInteger();
}

void Warten(TProgramm &P)
{
    for (int K = 0; K < CatalogStateCount; ++K)
        P.Katalog().GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
    for (int Round = 0; Round < 500 && !P.Hauptfenster().moduleAction(TModul::Patienten)->isEnabled(); ++Round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

bool SaveRundgang(const QDir &Target, const QString &DataFolder)
{
    // The program works on a copy: the tour never changes the practice.
    QTemporaryDir Arbeit;
    const QString Daten = Arbeit.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
    if (!KopiereOrdner(DataFolder, Daten))
        return false;
    const QString Einstellungen = Arbeit.filePath(QStringLiteral("KeloProfessional.ini"));
    SetPlacementSettingsFile(Einstellungen);
    bool Ok = true;
    {
        TProgramm P(Einstellungen, Daten);
        TfmAnwendung &Haupt = P.Hauptfenster();
        // The main window's size: 1280 × 800 unless KELO_RUNDGANG_FENSTER
        // names another ("1024x720", "1920x1080").
        QSize Fenster(1280, 800);
        const QStringList Masse = qEnvironmentVariable("KELO_RUNDGANG_FENSTER").split(QLatin1Char('x'));
        if (Masse.size() == 2 && Masse[0].toInt() > 0 && Masse[1].toInt() > 0)
            Fenster = QSize(Masse[0].toInt(), Masse[1].toInt());
        Haupt.resize(Fenster);
        // At the screen's corner, so that the picture of the whole screen
        // shows a main window as large as the screen whole.
        if (const QScreen *Schirm = QGuiApplication::primaryScreen())
            Haupt.move(Schirm->availableGeometry().topLeft());
        Haupt.show();
        Warten(P);
        for (TModul M : {TModul::Patienten, TModul::Terminkalender, TModul::Rechnungswesen, TModul::Theorie})
            Haupt.OpenModul(M);
        QApplication::processEvents();
        // The patients' diagnosis page, the receivables of the accounting.
        if (auto *Patienten = qobject_cast<TfmPatienten *>(Haupt.moduleInstance(TModul::Patienten)))
            Patienten->Seiten()->setCurrentIndex(0);
        if (auto *Rechnungswesen = qobject_cast<TfmRechnungswesen *>(Haupt.moduleInstance(TModul::Rechnungswesen)))
            Rechnungswesen->Seiten()->setCurrentIndex(0);
        if (auto *Kalender = qobject_cast<TfmTerminplanung *>(Haupt.moduleInstance(TModul::Terminkalender)))
            Kalender->Termine()->SetView(vsWorkingWeekly);

        QList<QPointer<QWidget>> Werkzeuge;
        TTCMBegriffData Begriff;
        Begriff.ID = BegriffMitPunkten(P.Daten());
        Begriff.Context = QStringLiteral("Rundgang");
        Werkzeuge.append(OpenCatalogWindow(&Haupt, MK_TCMBEGRIFFDATA, RecordParam(&Begriff)));
        TInformationenData Information;
        Information.ID = Begriff.ID;
        Information.Context = QStringLiteral("Rundgang");
        Werkzeuge.append(OpenCatalogWindow(&Haupt, MK_INFORMATIONENDATA, RecordParam(&Information)));
        if (QAction *Diagnostik = Haupt.findChild<QAction *>(QStringLiteral("actTCMDiagnostik")))
            Diagnostik->trigger();
        QApplication::processEvents();
        for (QWidget *W : QApplication::topLevelWidgets())
            if (W->isVisible() && W != &Haupt && W->inherits("TfmTCMDiagnostik") && !Werkzeuge.contains(W))
                Werkzeuge.append(W);
        static const char *Groessen[] = {"", "klein", "mittel", "gross"};
        static const char *Module[] = {"patienten", "terminkalender", "rechnungswesen", "theorie"};
        const TModul Modulfolge[] = {TModul::Patienten, TModul::Terminkalender, TModul::Rechnungswesen, TModul::Theorie};
        for (int Groesse = 1; Groesse <= 3; ++Groesse) {
            Haupt.SetDisplaySize(Groesse, true);
            QApplication::processEvents();
            const QString Vorsilbe = QStringLiteral("rundgang-%1").arg(QLatin1String(Groessen[Groesse]));
            // As the user arranges them: "Fenster › Nebeneinander".
            Haupt.action(QStringLiteral("actNebeneinander"))->trigger();
            QApplication::processEvents();
            Ok &= SpeichereBild(Haupt, Target.filePath(Vorsilbe + QStringLiteral("-hauptfenster.png")),
                                QStringLiteral("vier Modulfenster nebeneinander"));
            for (int M = 0; M < 4; ++M) {
                QWidget *Fenster = Haupt.moduleInstance(Modulfolge[M]);
                auto *Rahmen = Fenster ? qobject_cast<QMdiSubWindow *>(Fenster->parentWidget()) : nullptr;
                if (!Rahmen) {
                    Ok = false;
                    continue;
                }
                Rahmen->showMaximized();
                Haupt.mdiArea()->setActiveSubWindow(Rahmen);
                Ok &= SpeichereBild(Haupt, Target.filePath(Vorsilbe + QStringLiteral("-%1.png").arg(QLatin1String(Module[M]))));
                // The accounting's second page: the receivables.
                if (auto *Rechnungswesen = qobject_cast<TfmRechnungswesen *>(Fenster)) {
                    QTabWidget *Seiten = Rechnungswesen->Seiten();
                    Seiten->setCurrentIndex(Seiten->count() - 1);
                    Ok &= SpeichereBild(Haupt, Target.filePath(Vorsilbe + QStringLiteral("-forderungen.png")));
                    Seiten->setCurrentIndex(0);
                }
                Rahmen->showNormal();
            }
            int Nummer = 0;
            for (const QPointer<QWidget> &W : Werkzeuge)
                if (W)
                    Ok &= SpeichereBild(*W, Target.filePath(Vorsilbe + QStringLiteral("-werkzeug-%1.png").arg(++Nummer)),
                                        QString::fromLatin1(W->metaObject()->className()));
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                Haupt.action(QStringLiteral("actNebeneinander"))->trigger();
                QApplication::processEvents();
                const QPixmap Bildschirm = QGuiApplication::primaryScreen()->grabWindow(0);
                Ok &= Bildschirm.save(Target.filePath(Vorsilbe + QStringLiteral("-bildschirm.png")));
            }
        }
        Haupt.close();
        for (const QPointer<QWidget> &W : Werkzeuge)
            if (W)
                W->close();
        QApplication::processEvents();
    }
    SetPlacementSettingsFile(QString());
    return Ok;
}

static const TPraxisSzene RundgangSzene("rundgang", SaveRundgang);
