// A backup of a demo practice with 10,000 patients, encrypted and plain,
// against a plain copy of the same files: the budget is the encrypted
// backup at no less than a third of the copy's MB/s. The encrypted figure
// includes one Argon2id key derivation with the standard (moderate) limits.

#include "core/ADOConnection.h"
#include "core/Datensicherung.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir *Praxis = nullptr;

QString Daten() { return Praxis->filePath(QStringLiteral("Daten")); }

void MachePraxis()
{
    if (Praxis)
        return;
    Praxis = new QTemporaryDir;
    const QString source = QStringLiteral(KELO_STANDARDDATEN_DIR);
    QDir().mkpath(Daten() + QStringLiteral("/DEU"));
    for (const char *Name : {"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"})
        QFile::copy(source + u'/' + QLatin1String(Name), Daten() + u'/' + QLatin1String(Name));
    TADOConnection data, lng;
    data.Open(Daten() + QStringLiteral("/KeloData.db"));
    lng.Open(Daten() + QStringLiteral("/DEU/KeloLng.db"));
    const TDemoCatalog catalog = TDemoCatalog::read(data, lng);
    TDemoPracticeGenerator(data, catalog, {7, 10000, QDate(2026, 1, 1)}).run();
}

std::int64_t Bytes()
{
    std::int64_t n = 0;
    for (const QString &Teil : Datensicherung::Bestandteile(Daten()))
        n += QFileInfo(Daten() + u'/' + Teil).size();
    return n;
}

void Backup(benchmark::State &state)
{
    MachePraxis();
    Datensicherung::TSicherungsOptionen o;
    if (state.range(0))
        o.Kennwort = QStringLiteral("Messung");
    for (auto _ : state) {
        QTemporaryDir ziel;
        benchmark::DoNotOptimize(Datensicherung::Sichern(Daten(), ziel.path(), o));
    }
    state.SetBytesProcessed(state.iterations() * Bytes());
    state.SetLabel(state.range(0) ? "verschluesselt" : "unverschluesselt");
}
BENCHMARK(Backup)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainCopy(benchmark::State &state)
{
    MachePraxis();
    const QStringList Teile = Datensicherung::Bestandteile(Daten());
    for (auto _ : state) {
        QTemporaryDir ziel;
        QDir().mkpath(ziel.filePath(QStringLiteral("DEU")));
        for (const QString &Teil : Teile)
            benchmark::DoNotOptimize(QFile::copy(Daten() + u'/' + Teil, ziel.filePath(Teil)));
    }
    state.SetBytesProcessed(state.iterations() * Bytes());
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Praxis;
    return 0;
}
