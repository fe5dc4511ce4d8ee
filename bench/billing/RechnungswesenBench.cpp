// The accounting window on a large practice (100,000 patients unless
// KELO_BENCH_PATIENTEN says otherwise). Budgets at 100,000 patients: the
// window opened on each selection in under 300 ms; "Ausstehende" chosen in
// the open window in under 300 ms; one patient's branch opened in under
// 30 ms; the receivables page chosen (it sums every invoice) measured
// beside them.
//
// Generating 100,000 patients takes minutes: KELO_BENCH_PRAXIS may name the
// folder of a demo practice made once (tools/demodata/demo.sh writes one as
// <demo>/Daten); it is copied, never changed.

#include "bench/support/BenchSql.h"
#include "billing/Forderungen.h"
#include "billing/Rechnungsbaum.h"
#include "billing/Rechnungswesen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "framework/KeloForms.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <memory>

namespace {

struct TPraxis
{
    QTemporaryDir Ordner;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TdmKeloOptions> Optionen;
    int Patienten = 0;
};

TPraxis *Praxis = nullptr;

void Kopieren(const QString &Quelle, const QString &Ziel)
{
    QDirIterator Dateien(Quelle, QDir::Files, QDirIterator::Subdirectories);
    while (Dateien.hasNext()) {
        const QString Datei = Dateien.next();
        const QString Kopie = Ziel + Datei.mid(Quelle.size());
        QDir().mkpath(QFileInfo(Kopie).path());
        QFile::copy(Datei, Kopie);
        QFile::setPermissions(Kopie, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TPraxis &MachePraxis()
{
    if (Praxis)
        return *Praxis;
    Praxis = new TPraxis;
    const QString Daten = Praxis->Ordner.filePath(QStringLiteral("Daten"));
    const QString Vorlage = qEnvironmentVariable("KELO_BENCH_PRAXIS");
    if (!Vorlage.isEmpty() && QFileInfo::exists(Vorlage + QStringLiteral("/KeloData.db"))) {
        Kopieren(Vorlage, Daten);
    } else {
        bool Zahl = false;
        int Anzahl = qEnvironmentVariableIntValue("KELO_BENCH_PATIENTEN", &Zahl);
        if (!Zahl || Anzahl <= 0)
            Anzahl = 100000;
        TADOConnection Data;
        ErzeugeDemoPraxis(Daten, Anzahl, Data);
    }
    SetPlacementSettingsFile(Praxis->Ordner.filePath(QStringLiteral("Platzierung.ini")));
    Praxis->Daten = std::make_unique<TADODatenModule>(Praxis->Ordner.filePath(QStringLiteral("Kelo.ini")), Daten + u'/');
    Praxis->Optionen = std::make_unique<TdmKeloOptions>(*Praxis->Daten);
    Praxis->Patienten = SqlZahl(Praxis->Daten->ADOCKeloDaten(), QStringLiteral("SELECT Count(*) FROM Patienten"));
    // Every tenth patient in "Ausgewählte", as a centre that keeps its
    // current patients there.
    Sql(Praxis->Daten->ADOCKeloDaten(),
        QStringLiteral("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) SELECT 2, PatientenID FROM Patienten "
                       "WHERE PatientenID % 10 = 0 AND PatientenID NOT IN (SELECT PatientenID FROM Patientenauswahlen "
                       "WHERE Auswahl = 2)"));
    return *Praxis;
}

void Beschriften(benchmark::State &State, const TPraxis &P, const char *Budget)
{
    State.SetLabel(QStringLiteral("%1 Patienten, Budget %2").arg(P.Patienten).arg(QLatin1String(Budget)).toStdString());
}

// The window made and shown on a selection, as the main window opens it
// and the user (or the stored state) chooses the selection.
void OpeningTheAccountingWindow(benchmark::State &State, Rechnungsbaum::TAuswahl Auswahl)
{
    TPraxis &P = MachePraxis();
    for (auto _ : State) {
        auto Fenster = std::make_unique<TfmRechnungswesen>();
        if (Auswahl != Rechnungsbaum::TAuswahl::Ausgewaehlte)
            Fenster->SetAuswahl(Auswahl);
        benchmark::DoNotOptimize(Fenster->Baum()->topLevelItemCount());
        State.PauseTiming();
        Fenster.reset();
        State.ResumeTiming();
    }
    Beschriften(State, P, "300 ms");
}
BENCHMARK_CAPTURE(OpeningTheAccountingWindow, Ausgewaehlte, Rechnungsbaum::TAuswahl::Ausgewaehlte)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(OpeningTheAccountingWindow, Ausstehende, Rechnungsbaum::TAuswahl::Ausstehende)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(OpeningTheAccountingWindow, Offene, Rechnungsbaum::TAuswahl::Offene)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(5);

// "Ausstehende" chosen in the open window (the full display: every item).
void ChoosingAusstehende(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    TfmRechnungswesen Fenster;
    if (!Fenster.VollstaendigeAnzeige())
        Fenster.VollstaendigeAnzeigeUmschalten();
    for (auto _ : State) {
        State.PauseTiming();
        Fenster.SetAuswahl(Rechnungsbaum::TAuswahl::Offene);
        State.ResumeTiming();
        Fenster.SetAuswahl(Rechnungsbaum::TAuswahl::Ausstehende);
        benchmark::DoNotOptimize(Fenster.Baum()->topLevelItemCount());
    }
    Fenster.VollstaendigeAnzeigeUmschalten();
    Beschriften(State, P, "300 ms");
}
BENCHMARK(ChoosingAusstehende)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

// One patient's branch opened in "Ausstehende": each round another of the
// patients with the most unbilled items, its letter opened before.
constexpr int Zweige = 20;

void OpeningOnePatientsBranch(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    std::vector<int> Patienten;
    {
        TADOQuery Q(&P.Daten->ADOCKeloDaten());
        Q.SetSQL(QStringLiteral("SELECT E.PatientenID FROM Rechnungspositionen RP INNER JOIN Einzeltermine E "
                                "ON E.EinzelterminID = RP.EinzelterminID WHERE RP.RechnungsID IS NULL "
                                "GROUP BY E.PatientenID ORDER BY Count(*) DESC, E.PatientenID LIMIT :N"));
        Q.ParamByName("N").SetValue(Zweige);
        Q.Open();
        for (Q.First(); !Q.Eof(); Q.Next())
            Patienten.push_back(Q.Fields(0)->AsInteger());
    }
    TfmRechnungswesen Fenster;
    Fenster.SetAuswahl(Rechnungsbaum::TAuswahl::Ausstehende);
    size_t Runde = 0;
    int Kinder = 0;
    for (auto _ : State) {
        State.PauseTiming();
        QTreeWidgetItem *Knoten =
            Runde < Patienten.size() ? Fenster.Knoten().PatientKnoten(Patienten[Runde++]) : nullptr;
        if (!Knoten || !Fenster.Knoten().Wartet(Knoten)) {
            State.SkipWithError("kein ungeöffneter Patient in Ausstehende");
            break;
        }
        Knoten->parent()->setExpanded(true);
        State.ResumeTiming();
        Knoten->setExpanded(true);
        Kinder = std::max(Kinder, Knoten->childCount());
    }
    State.counters["Kinder"] = Kinder;
    Beschriften(State, P, "30 ms");
}
BENCHMARK(OpeningOnePatientsBranch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(Zweige);

// The receivables page chosen: reads and sums every invoice of the practice.
void ChoosingTheReceivablesPage(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    TfmRechnungswesen Fenster;
    for (auto _ : State) {
        State.PauseTiming();
        Fenster.Seiten()->setCurrentIndex(0);
        State.ResumeTiming();
        Fenster.Seiten()->setCurrentIndex(1);
    }
    Beschriften(State, P, "gemessen");
}
BENCHMARK(ChoosingTheReceivablesPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

} // namespace

static const TBenchSetup Setup({}, [] {
    delete Praxis;
    SetPlacementSettingsFile(QString());
});
