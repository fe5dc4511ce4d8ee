// The patient window on a demo practice with 100,000 patients. Budgets:
// opening the window (the whole patient tree and the first patient shown)
// under 300 ms; a click on another patient under 15 ms, whatever the size of
// the practice. The resident memory after opening is reported beside it.

#include "bench/support/BenchSql.h"
#include "bench/support/ResidentMemory.h"
#include "clinical/Patienten.h"
#include "core/ADODaten.h"
#include "core/PatientImageFacts.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Patienten = 100000;

struct TPraxis
{
    QTemporaryDir Ordner;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TDatabasePatientImageFacts> Facts;
    std::unique_ptr<TBilderModule> Bilder;
    int Erster = 0;
    int Zweiter = 0;
};

TPraxis *Praxis = nullptr;

TPraxis &MachePraxis()
{
    if (Praxis)
        return *Praxis;
    Praxis = new TPraxis;
    const QString Daten = Praxis->Ordner.filePath(QStringLiteral("Daten"));
    KopiereGrossePraxis(Daten, Patienten);
    const QString Einstellungen = Praxis->Ordner.filePath(QStringLiteral("Kelo.ini"));
    // The first connection sets up what an older file lacks; the runs
    // measure the starts after it.
    Praxis->Daten = std::make_unique<TADODatenModule>(Einstellungen, Daten + u'/');
    Praxis->Facts = std::make_unique<TDatabasePatientImageFacts>(&Praxis->Daten->ADOCKeloDaten());
    TStdRegistry Settings(Einstellungen);
    Praxis->Bilder = std::make_unique<TBilderModule>(Praxis->Facts.get(), Settings);
    // Two patients in the middle of the list, as a user clicks them.
    Praxis->Erster = SqlZahl(Praxis->Daten->ADOCKeloDaten(),
                             QStringLiteral("SELECT PatientenID FROM Patienten WHERE PatientenID=50000"));
    Praxis->Zweiter = SqlZahl(Praxis->Daten->ADOCKeloDaten(),
                              QStringLiteral("SELECT PatientenID FROM Patienten WHERE PatientenID=73000"));
    return *Praxis;
}

void PatientWindowOpened(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    const QString Lesezeichen = P.Ordner.filePath(QStringLiteral("Lesezeichen.ini"));
    const double Vorher = KeloBench::ResidentMB();
    double Danach = Vorher;
    int Runde = 0;
    for (auto _ : State) {
        auto Fenster = std::make_unique<TfmPatienten>(nullptr, Lesezeichen);
        benchmark::DoNotOptimize(Fenster->PatientenTree()->topLevelItemCount());
        State.PauseTiming();
        // What the first window holds; later ones reuse what it freed.
        if (Runde++ == 0)
            Danach = KeloBench::ResidentMB();
        Fenster.reset();
        State.ResumeTiming();
    }
    State.counters["MB_Fenster"] = Danach - Vorher;
    State.counters["MB_gesamt"] = Danach;
    State.SetLabel("100000 Patienten, Budget 300 ms");
}
BENCHMARK(PatientWindowOpened)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

void AnotherPatientClicked(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    TfmPatienten Fenster(nullptr, P.Ordner.filePath(QStringLiteral("Lesezeichen.ini")));
    int Runde = 0;
    for (auto _ : State) {
        Fenster.SelectPatient(++Runde % 2 ? P.Erster : P.Zweiter);
        benchmark::DoNotOptimize(Fenster.PatientenID());
    }
    State.SetLabel("100000 Patienten, Budget 15 ms");
}
BENCHMARK(AnotherPatientClicked)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

static const TBenchSetup Setup({}, [] {
    delete Praxis;
});
