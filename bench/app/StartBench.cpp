// The start of the program to its main window on a demo practice with
// 100,000 patients and the history the generator gives them. Budget: 0.6 s
// of CPU time, also when the patient window was open at the last quit and
// opens again at the start. The catalogs' background loads are part of the
// start and counted (process time).

#include "app/Programm.h"
#include "bench/support/BenchSql.h"
#include "framework/KeloForms.h"
#include "knowledge/Katalog.h"
#include "shell/Anwendung.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Patienten = 100000;

struct TPraxis
{
    QTemporaryDir Ordner;
    QString Daten;
    QString Einstellungen;
};

TPraxis *Praxis = nullptr;

TPraxis &MachePraxis()
{
    if (Praxis)
        return *Praxis;
    Praxis = new TPraxis;
    Praxis->Daten = Praxis->Ordner.filePath(QStringLiteral("Daten")) + u'/';
    Praxis->Einstellungen = Praxis->Ordner.filePath(QStringLiteral("Kelo.ini"));
    KopiereGrossePraxis(Praxis->Daten, Patienten);
    return *Praxis;
}

void WarteAufKataloge(TProgramm &P)
{
    for (int K = 0; K < CatalogStateCount; ++K)
        P.Katalog().GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
}

// One start as main() makes it, until the main window stands and the
// windows it reopens are there; then, not counted, the quit.
void Starte(benchmark::State &State, bool MitPatientenfenster)
{
    TPraxis &P = MachePraxis();
    {
        // The last quit before the runs leaves the windows asked for open.
        TProgramm Vorher(P.Einstellungen, P.Daten);
        Vorher.Hauptfenster().show();
        WarteAufKataloge(Vorher);
        for (int Runde = 0; Runde < 500 && !Vorher.Hauptfenster().moduleAction(TModul::Patienten)->isEnabled(); ++Runde)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (MitPatientenfenster)
            Vorher.Hauptfenster().OpenModul(TModul::Patienten);
        QCoreApplication::processEvents();
        Vorher.Hauptfenster().close();
        QCoreApplication::processEvents();
        // The next start is in the same process.
        SetApplicationTerminating(false);
    }
    for (auto _ : State) {
        auto Programm = std::make_unique<TProgramm>(P.Einstellungen, P.Daten);
        TfmAnwendung &Haupt = Programm->Hauptfenster();
        Haupt.show();
        QCoreApplication::processEvents();
        // The patient window opens again once the catalogs it needs are
        // loaded: waiting for events, not spinning, so that only the work
        // counts.
        QElapsedTimer Frist;
        Frist.start();
        while (MitPatientenfenster && !Haupt.moduleInstance(TModul::Patienten) && Frist.elapsed() < 120000) {
            QTimer::singleShot(50, [] {});
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        State.PauseTiming();
        const bool Offen = !MitPatientenfenster || Haupt.moduleInstance(TModul::Patienten);
        WarteAufKataloge(*Programm);
        Haupt.close();
        QCoreApplication::processEvents();
        Programm.reset();
        SetApplicationTerminating(false);
        if (!Offen) {
            State.SkipWithError("Das Patientenfenster wurde beim Start nicht wieder ge\u00F6ffnet.");
            break;
        }
        State.ResumeTiming();
    }
    State.SetLabel(MitPatientenfenster ? "100000 Patienten, Patientenfenster offen, Budget 600 ms"
                                       : "100000 Patienten, Budget 600 ms");
}

void StartToMainWindow(benchmark::State &State)
{
    Starte(State, false);
}
BENCHMARK(StartToMainWindow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

void StartToMainWindowWithPatientWindowReopened(benchmark::State &State)
{
    Starte(State, true);
}
BENCHMARK(StartToMainWindowWithPatientWindowReopened)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

} // namespace

static const TBenchSetup Setup({}, [] {
    delete Praxis;
});
