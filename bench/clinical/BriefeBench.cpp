// The serial letter to all patients of a demo practice with 10,000 patients.
// Budgets: the data source written in under 2 s (at once as the patient
// window writes it, and record by record through TWordOLE); merging it into
// the delivered one-page ".odt" template, 10,000 letters, in under 10 s.

#include "bench/support/BenchSql.h"

#include "clinical/Briefdatenquelle.h"
#include "clinical/KeloOleServer.h"
#include "clinical/Seriendruck.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Benchmarks writing the serial-letter data source for every patient of a generated practice, and
// merging that source into a copied template. MachePraxis builds the practice on its first call,
// and every benchmark shares it through the file-level pointer. The callback given to TBenchSetup
// deletes the practice. Ordner is declared first, so it is destroyed last, after the data module
// has let go of the files inside it. The two source benchmarks open and close the patient query in
// every iteration, while the merge benchmark writes its source once up front.
struct TPraxis
{
    QTemporaryDir Ordner;
    std::unique_ptr<TADODatenModule> Daten;
    QString Vorlage;
};

TPraxis *Praxis = nullptr;

TPraxis &MachePraxis()
{
    // Later calls reuse the practice, so generating 10,000 patients is paid only once per process.
    if (Praxis)
        return *Praxis;
    Praxis = new TPraxis;
    const QString Daten = Praxis->Ordner.filePath(QStringLiteral("Daten"));
    {
        // The block ends the generator's connection before the data module opens the same folder.
        TADOConnection Data;
        ErzeugeDemoPraxis(Daten, 10000, Data);
    }
    // Daten gets a trailing slash, so the module receives a folder path, with Kelo.ini beside that
    // folder in the temporary directory.
    Praxis->Daten = std::make_unique<TADODatenModule>(Praxis->Ordner.filePath(QStringLiteral("Kelo.ini")), Daten + u'/');
    Praxis->Vorlage = Praxis->Ordner.filePath(QStringLiteral("Rundbrief.odt"));
    // The template is copied under Ordner, so every benchmark reads that copy and not the
    // delivered file.
    QFile::copy(QStringLiteral(KELO_STANDARDDATEN_DIR "/DEU/Templates/Rundbrief.odt"), Praxis->Vorlage);
    return *Praxis;
}

void SerialLetterSourceAtOnce(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    TADOQuery *Alle = P.Daten->Query(QStringLiteral("Patienten"));
    for (auto _ : State) {
        Alle->Open();
        benchmark::DoNotOptimize(Patientenbriefe::WriteSource(P.Vorlage, *Alle, true));
        Alle->Close();
    }
    State.SetLabel("10000 Patienten, Budget 2 s");
}
BENCHMARK(SerialLetterSourceAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

void SerialLetterSourceRecordByRecord(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    TADOQuery *Alle = P.Daten->Query(QStringLiteral("Patienten"));
    TADOQuery *Praxisdaten = P.Daten->Query(QStringLiteral("Praxis"));
    for (auto _ : State) {
        TWordOLE Word;
        Word.SetMainDocument(P.Vorlage);
        Alle->Open();
        Praxisdaten->Open();
        // False on the first record and true on all 9,999 records after it.
        bool Anhaengen = false;
        for (Alle->First(); !Alle->Eof(); Alle->Next()) {
            Word.CreateSourceDocument({Praxisdaten, Alle}, {0, 1}, {}, Anhaengen);
            Anhaengen = true;
        }
        Praxisdaten->Close();
        Alle->Close();
    }
    State.SetLabel("10000 Patienten mit TWordOLE, Budget 2 s");
}
BENCHMARK(SerialLetterSourceRecordByRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

void MergingTenThousandLetters(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    TADOQuery *Alle = P.Daten->Query(QStringLiteral("Patienten"));
    Alle->Open();
    // Written once outside the timed loop, so the runs measure only reading the source and
    // merging.
    const QString Quelle = Patientenbriefe::WriteSource(P.Vorlage, *Alle, true);
    Alle->Close();
    for (auto _ : State) {
        Seriendruck::TDaten Daten;
        Seriendruck::LeseDatenquelle(Quelle, Daten);
        const QString Brief =
            Seriendruck::Mischen(P.Vorlage, Daten, Seriendruck::TArt::Briefe, P.Vorlage, false);
        // Checking, counting and deleting stay outside the timing; removing the merged file stops
        // letters from piling up on disk over the iterations.
        State.PauseTiming();
        if (Brief.isEmpty())
            State.SkipWithError("nothing merged");
        // Set in each iteration, so the reported values are those of the last run.
        State.counters["Briefe"] = double(Daten.Zeilen.size());
        State.counters["MB"] = double(QFile(Brief).size()) / 1e6;
        QFile::remove(Brief);
        State.ResumeTiming();
    }
    State.SetLabel("10000 Briefe in einer .odt-Datei, Budget 10 s");
}
BENCHMARK(MergingTenThousandLetters)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static const TBenchSetup Setup({}, [] {
    delete Praxis;
});
