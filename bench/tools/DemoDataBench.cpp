// How long kelo-demodata takes for a practice of N patients (the target:
// 10,000 patients with all their records in under 30 s), each run on a fresh
// copy of the delivered databases.

#include "core/ADOConnection.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void DemoPractice(benchmark::State &state)
{
    const QString source = QStringLiteral(KELO_STANDARDDATEN_DIR);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("DEU")));
        QFile::copy(source + QStringLiteral("/KeloData.db"), dir.filePath(QStringLiteral("KeloData.db")));
        QFile::copy(source + QStringLiteral("/DEU/KeloLng.db"), dir.filePath(QStringLiteral("DEU/KeloLng.db")));
        TADOConnection data, lng;
        data.Open(dir.filePath(QStringLiteral("KeloData.db")));
        lng.Open(dir.filePath(QStringLiteral("DEU/KeloLng.db")));
        state.ResumeTiming();

        const TDemoCatalog catalog = TDemoCatalog::read(data, lng);
        const TDemoSummary summary =
            TDemoPracticeGenerator(data, catalog, {1, static_cast<int>(state.range(0)), QDate(2026, 1, 1)}).run();
        benchmark::DoNotOptimize(summary.items);
        state.counters["Rechnungspositionen"] = summary.items;
        state.counters["Behandlungspunkte"] = summary.treatmentPoints;
    }
}
BENCHMARK(DemoPractice)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
