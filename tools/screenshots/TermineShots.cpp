// The appointment calendar on a copy of a practice's data folder: the busiest
// day of the practice gets a few overlapping appointments (one before the
// first hour), then the day, working-week, week and month views and the
// appointment assistant are rendered.

#include "appointments/Terminassistent.h"
#include "appointments/Termine.h"
#include "appointments/Terminplanung.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "framework/Bilder.h"
#include "framework/KeloMenues.h"
#include "shell/Anwendung.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Picks the date with the most appointments; among equal counts the later date wins through the
// second sort key. An empty table gives a fixed fallback date.
QDate BelebtesterTag(TADOConnection &Daten)
{
    TADOQuery Q(&Daten);
    Q.SetSQL(QStringLiteral("SELECT BeginnDatum, Count(*) AS N FROM Einzeltermine GROUP BY BeginnDatum "
                            "ORDER BY N DESC, BeginnDatum DESC LIMIT 1"),
             TSqlDialect::SQLite);
    Q.Open();
    return Q.IsEmpty() ? QDate(2026, 5, 6) : Q.Fields(0)->AsDate();
}

// Inserts an appointment that starts and ends on the same day and returns the new row's id from
// LastInsertId, which is later used to find that appointment again.
int Einfuegen(TADOConnection &Daten, const QDate &Tag, QTime Von, QTime Bis, int Patient, int Flag, int Farbe,
              const QString &Notiz)
{
    TADOQuery Q(&Daten);
    Q.SetSQL(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, "
                            "Farbe, Flag, Notiz, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, :F, :FL, :N, 0)"));
    Q.ParamByName("P").SetValue(Patient);
    Q.ParamByName("BD").SetValue(Tag);
    Q.ParamByName("BU").SetValue(Von);
    Q.ParamByName("ED").SetValue(Tag);
    Q.ParamByName("EU").SetValue(Bis);
    Q.ParamByName("F").SetValue(Farbe);
    Q.ParamByName("FL").SetValue(Flag);
    Q.ParamByName("N").SetValue(Notiz);
    Q.ExecSQL();
    return int(Q.LastInsertId());
}

} // namespace

bool SaveTerminShots(const QDir &Target, const QString &DataFolder)
{
    // The scene works on a copy, so the appointments inserted below never reach the practice's own
    // folder.
    TSzene Szene(DataFolder, TSzene::TArt::Kopie);
    TADODatenModule &Daten = Szene.Daten();
    if (!Daten.Connected())
        return false;
    const QDate Tag = BelebtesterTag(Daten.ADOCKeloDaten());
    // The nine-to-eleven appointment is overlapped by the ones at half past nine and at ten, so
    // the day shows appointments side by side. Only its id is kept, to select it and to open it in
    // the assistant.
    const int Erster = Einfuegen(Daten.ADOCKeloDaten(), Tag, QTime(9, 0), QTime(11, 0), 1, 1 | 2, 0xF0CAA6,
                                 QStringLiteral("Erstgespräch\r\nZunge und Puls"));
    Einfuegen(Daten.ADOCKeloDaten(), Tag, QTime(9, 30), QTime(10, 0), 2, 4, 0x80C0FF, QStringLiteral("Rechnung"));
    Einfuegen(Daten.ADOCKeloDaten(), Tag, QTime(10, 0), QTime(10, 30), 3, 2, 0x80FF80, QString());
    Einfuegen(Daten.ADOCKeloDaten(), Tag, QTime(7, 0), QTime(8, 30), 4, 1, 0xC0C0FF,
              QStringLiteral("Früh: vor dem ersten Zeitschritt"));

    // The calendar module is registered before OpenModul, whose factory creates it as a maximized
    // MDI child of the main window.
    TfmAnwendung Haupt(Daten.Connected());
    Haupt.RegisterModule(TModul::Terminkalender, &TfmTerminplanung::staticMetaObject,
                         [](TfmAnwendung &Main) -> QWidget * {
                             auto *Window = new TfmTerminplanung;
                             Main.mdiArea()->addSubWindow(Window)->showMaximized();
                             return Window;
                         });
    Haupt.resize(1280, 900);
    Haupt.show();
    Haupt.OpenModul(TModul::Terminkalender);
    auto *Planung = qobject_cast<TfmTerminplanung *>(Haupt.moduleInstance(TModul::Terminkalender));
    // moduleInstance yields no calendar if the module could not be opened, and the scene then
    // fails without any picture.
    if (!Planung)
        return false;
    // The date is selected in the month calendar and its click handler is called, so the
    // appointment views load that day.
    Planung->Kalender()->setSelectedDate(Tag);
    Planung->mcTerminkalenderClick();
    TfmTermine *Termine = Planung->Termine();
    bool Ok = true;
    const char *Namen[] = {"termine-tag.png", "termine-arbeitswoche.png", "termine-kalenderwoche.png",
                           "termine-monat.png"};
    // The four tab indexes 0 to 3 match the four file names in order; the month view (index 3)
    // skips the selection step.
    for (int Ansicht = 0; Ansicht < 4; ++Ansicht) {
        Termine->tabsAnsicht->setCurrentIndex(Ansicht);
        Termine->ShowDate(Tag);
        if (Ansicht < 3) {
            // Scroll so that the early appointment's second part shows too
            // in the day view; the others start at the first hour.
            TDVObjects *DV = Termine->DVObjects();
            DV->SetSelectedData(DV->FindTermin(Erster));
            // With the selection hidden, the chosen appointment is scrolled into view but not
            // drawn highlighted.
            DV->SetShowSelection(false);
        }
        QApplication::processEvents();
        Ok &= SpeichereBild(Haupt, Target.filePath(QString::fromLatin1(Namen[Ansicht])));
    }
    Termine->tabsAnsicht->setCurrentIndex(0);
    // Back on the day view, the top row is set 40 rows before the last one, so the last rows of
    // the day's grid fill the picture.
    Termine->sgTerminuebersicht->SetTopRow(Termine->sgTerminuebersicht->RowCount() - 40);
    Ok &= SpeichereBild(Haupt, Target.filePath(QStringLiteral("termine-tag-nacht.png")));

    TfmTerminassistentDlg Assistent;
    // The dialog lives on the stack, so it must not delete itself when closed.
    Assistent.setAttribute(Qt::WA_DeleteOnClose, false);
    // The assistant is opened on the first inserted appointment by its id.
    SendMessage(&Assistent, WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMIN, MA_SHOW), Erster);
    Assistent.show();
    Ok &= SpeichereBild(Assistent, Target.filePath(QStringLiteral("terminassistent.png")));
    Assistent.hide();
    // The main window is closed before the scene and its data modules are destroyed at return.
    Haupt.close();
    return Ok;
}

static const TPraxisSzene TermineSzene("termine", SaveTerminShots);
