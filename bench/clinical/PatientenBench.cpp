// The patient window on a demo practice with 10,000 patients. Budgets:
// the patient tree filled in under 150 ms; selecting a patient with 200
// appointments rebuilds both page trees in under 50 ms; a change message for
// one appointment updates the trees in under 5 ms.

#include "bench/support/BenchSql.h"
#include "clinical/Patienten.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/PatientImageFacts.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Benchmarks the patient window against a generated practice of 10,000 patients plus one added
// patient with 200 appointments. MachePraxis builds the database, the data module, the image
// facts, the image module and one window on its first call, and every benchmark shares them. The
// members are declared in dependency order. Destruction therefore runs window, images, facts, data
// module and finally the temporary folder, and each object outlives the ones holding a pointer to
// it. The window keeps its selection between benchmarks, so each benchmark that needs the busy
// patient selects it first.
struct TPraxis
{
    QTemporaryDir Ordner;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TDatabasePatientImageFacts> Facts;
    std::unique_ptr<TBilderModule> Bilder;
    std::unique_ptr<TfmPatienten> Fenster;
    int Viele = 0;    // the patient with 200 appointments
    int Termin = 0;   // one of them
};

TPraxis *Praxis = nullptr;

TPraxis &MachePraxis()
{
    if (Praxis)
        return *Praxis;
    Praxis = new TPraxis;
    const QString Daten = Praxis->Ordner.filePath(QStringLiteral("Daten"));
    {
        TADOConnection Data;
        ErzeugeDemoPraxis(Daten, 10000, Data);
        // One patient with 200 appointments on both pages, each with an
        // interview and a treatment.
        Sql(Data, QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Geschlecht) VALUES ('Aachen', 'Viola', 1)"));
        // Relies on the newest row having the highest ID, so Viele is the patient just inserted.
        Praxis->Viele = SqlZahl(Data, QStringLiteral("SELECT Max(PatientenID) FROM Patienten"));
        // One transaction around the 600 inserts instead of a commit per statement.
        Data.BeginTrans();
        for (int I = 0; I < 200; ++I) {
            // Consecutive days from 2026-01-01, so I = 100 falls on 2026-04-11.
            const QDate Tag = QDate(2026, 1, 1).addDays(I);
            // The clock times 9:00 and 9:30 are stored on 1899-12-30, the zero day of OLE dates,
            // while the date columns carry the day itself.
            Sql(Data,
                QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, "
                               "Flag, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, 3, 3)"),
                {Praxis->Viele, QDateTime(Tag, QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0)),
                 QDateTime(Tag, QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 30))});
            // Read right after the insert on the same connection, so it names the appointment just
            // added.
            const int Termin = SqlZahl(Data, QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine"));
            Sql(Data, QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung) VALUES (:T, 'Befragung')"),
                {Termin});
            Sql(Data, QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, 'Akupunktur')"),
                {Termin});
            // This middle appointment is the one the change-message benchmark moves.
            if (I == 100)
                Praxis->Termin = Termin;
        }
        Data.CommitTrans();
    }
    const QString Einstellungen = Praxis->Ordner.filePath(QStringLiteral("Kelo.ini"));
    Praxis->Daten = std::make_unique<TADODatenModule>(Einstellungen, Daten + u'/');
    // Facts and Bilder receive raw pointers, so both are kept in the practice beside the objects
    // they point to.
    Praxis->Facts = std::make_unique<TDatabasePatientImageFacts>(&Praxis->Daten->ADOCKeloDaten());
    TStdRegistry Settings(Einstellungen);
    Praxis->Bilder = std::make_unique<TBilderModule>(Praxis->Facts.get(), Settings);
    // The bookmarks file lives in the temporary folder.
    Praxis->Fenster = std::make_unique<TfmPatienten>(nullptr, Praxis->Ordner.filePath(QStringLiteral("Lesezeichen.ini")));
    return *Praxis;
}

void PatientTreeFilled(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    for (auto _ : State) {
        // Refills the tree of all patients on each run; reading the top-level count keeps the
        // result in use.
        P.Fenster->LoadPatients();
        benchmark::DoNotOptimize(P.Fenster->PatientenTree()->topLevelItemCount());
    }
    State.SetLabel("10000 Patienten, Budget 150 ms");
}
BENCHMARK(PatientTreeFilled)->Unit(benchmark::kMillisecond)->UseRealTime();

void PageTreesOfAPatientWith200Appointments(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    // Selected once outside the loop, so the loop times only the two page rebuilds.
    P.Fenster->SelectPatient(P.Viele);
    for (auto _ : State) {
        P.Fenster->RebuildPage(1);
        P.Fenster->RebuildPage(2);
        benchmark::DoNotOptimize(P.Fenster->TreeData(2).IDIdx.size());
    }
    State.SetLabel("200 Termine je Seite, Budget 50 ms");
}
BENCHMARK(PageTreesOfAPatientWith200Appointments)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole click: the record window shows the patient, both pages rebuild.
void SelectingThePatientWith200Appointments(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    // Any patient other than Viele: the current one, or ID 1 if Viele is already selected.
    const int Andere = P.Fenster->PatientenID() == P.Viele ? 1 : P.Fenster->PatientenID();
    for (auto _ : State) {
        // Switching away is untimed, so each timed SelectPatient is a real change from another
        // patient to Viele.
        State.PauseTiming();
        P.Fenster->SelectPatient(Andere);
        State.ResumeTiming();
        P.Fenster->SelectPatient(P.Viele);
    }
    State.SetLabel("mit dem Patientendatenfenster");
}
BENCHMARK(SelectingThePatientWith200Appointments)->Unit(benchmark::kMillisecond)->UseRealTime();

void ChangeMessageForOneAppointment(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    // Selected first, so the page trees hold the 200 appointments when the messages arrive.
    P.Fenster->SelectPatient(P.Viele);
    TEinzelterminData Data;
    Data.EinzelterminID = P.Termin;
    Data.PatientenID = P.Viele;
    Data.Flag = 3;
    Data.BeginnUhrzeit = QTime(9, 0);
    Data.EndUhrzeit = QTime(9, 30);
    int Runde = 0;
    for (auto _ : State) {
        // The appointment moves a day back and forth among the others, as
        // the calendar stores it before it tells the windows.
        State.PauseTiming();
        // ++Runde % 2 alternates 1 and 0, so the day offset alternates 102 and 100: 2026-04-13 on
        // odd runs, 2026-04-11 on even ones.
        Data.BeginnDatum = Data.EndDatum = QDate(2026, 1, 1).addDays(100 + (++Runde % 2) * 2);
        // The row is updated before the message and outside the timing, so only the window's
        // reaction is measured.
        Sql(P.Daten->ADOCKeloDaten(),
            QStringLiteral("UPDATE Einzeltermine SET BeginnDatum=:B, EndDatum=:E WHERE EinzelterminID=:T"),
            {QDateTime(Data.BeginnDatum, QTime(0, 0)), QDateTime(Data.EndDatum, QTime(0, 0)), P.Termin});
        State.ResumeTiming();
        P.Fenster->BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED), RecordParam(&Data),
                                    true);
    }
    State.SetLabel("Budget 5 ms");
}
BENCHMARK(ChangeMessageForOneAppointment)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

static const TBenchSetup Setup({}, [] {
    delete Praxis;
});
