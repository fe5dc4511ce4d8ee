// A backup of a demo practice with 10,000 patients against a plain copy of
// the same files, and the check before a restore against reading the file.
//
// The budget is the streamed part: the encrypted backup within 3x of the
// copy's time (Backup/Datenstrom/verschluesselt against PlainCopy), the check
// within 3x of reading the file (Pruefen/verschluesselt against ReadFile).
// The key derivation (Argon2id with the standard, moderate limits) comes once
// before the first byte of every encrypted backup and restore whatever the
// practice's size; it is measured on its own (KeyDerivation), and
// Backup/Gesamt/verschluesselt shows the two together. PlainCopySynced is the
// copy made as durable as the backup file (synchronised to the disk), which
// shows how much of the difference is the disk's.

#include "core/ADOConnection.h"
#include "core/Datensicherung.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <vector>

#include <unistd.h>

namespace {

QTemporaryDir *Praxis = nullptr;
QString Sicherung[2];  // plain, encrypted with the streamed-part limits

QString Daten() { return Praxis->filePath(QStringLiteral("Daten")); }

const QString Kennwort = QStringLiteral("Messung");

// The smallest key derivation libsodium allows: what remains is the stream.
Datensicherung::TSicherungsOptionen NurDatenstrom(bool Verschluesselt)
{
    Datensicherung::TSicherungsOptionen o;
    if (Verschluesselt) {
        o.Kennwort = Kennwort;
        o.OpsLimit = Datensicherung::KennwortOpsLimitMinimum;
        o.MemLimit = Datensicherung::KennwortMemLimitMinimum;
    }
    return o;
}

void MachePraxis()
{
    if (Praxis)
        return;
    Praxis = new QTemporaryDir;
    const QString source = QStringLiteral(KELO_STANDARDDATEN_DIR);
    QDir().mkpath(Daten() + QStringLiteral("/DEU"));
    for (const char *Name : {"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"})
        QFile::copy(source + u'/' + QLatin1String(Name), Daten() + u'/' + QLatin1String(Name));
    {
        TADOConnection data, lng;
        data.Open(Daten() + QStringLiteral("/KeloData.db"));
        lng.Open(Daten() + QStringLiteral("/DEU/KeloLng.db"));
        const TDemoCatalog catalog = TDemoCatalog::read(data, lng);
        TDemoPracticeGenerator(data, catalog, {7, 10000, QDate(2026, 1, 1)}).run();
    }
    for (int v = 0; v < 2; ++v)
        Sicherung[v] = Datensicherung::Sichern(Daten(), Praxis->filePath(QStringLiteral("Sicherung%1").arg(v)),
                                               NurDatenstrom(v == 1));
}

std::int64_t Bytes()
{
    std::int64_t n = 0;
    for (const Datensicherung::TBestandteil &Teil : Datensicherung::Bestandteile(Daten()))
        n += QFileInfo(Teil.Pfad).size();
    return n;
}

// range(0): 1 encrypted; range(1): 1 with the standard key derivation.
void Backup(benchmark::State &state)
{
    MachePraxis();
    Datensicherung::TSicherungsOptionen o = NurDatenstrom(state.range(0) != 0);
    if (state.range(1))
        o.OpsLimit = o.MemLimit = 0;
    for (auto _ : state) {
        QTemporaryDir ziel;
        benchmark::DoNotOptimize(Datensicherung::Sichern(Daten(), ziel.path(), o));
    }
    state.SetBytesProcessed(state.iterations() * Bytes());
    state.SetLabel(std::string(state.range(1) ? "Gesamt/" : "Datenstrom/")
                   + (state.range(0) ? "verschluesselt" : "unverschluesselt"));
}
BENCHMARK(Backup)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void PlainCopy(benchmark::State &state)
{
    MachePraxis();
    const QList<Datensicherung::TBestandteil> Teile = Datensicherung::Bestandteile(Daten());
    for (auto _ : state) {
        QTemporaryDir ziel;
        for (const Datensicherung::TBestandteil &Teil : Teile) {
            QDir().mkpath(QFileInfo(ziel.filePath(Teil.Name)).path());
            benchmark::DoNotOptimize(QFile::copy(Teil.Pfad, ziel.filePath(Teil.Name)));
        }
    }
    state.SetBytesProcessed(state.iterations() * Bytes());
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same copy made durable as the backup file is (each file synchronised
// to the disk once): how much of the backup's time is the disk's.
void PlainCopySynced(benchmark::State &state)
{
    MachePraxis();
    const QList<Datensicherung::TBestandteil> Teile = Datensicherung::Bestandteile(Daten());
    for (auto _ : state) {
        QTemporaryDir ziel;
        for (const Datensicherung::TBestandteil &Teil : Teile) {
            QDir().mkpath(QFileInfo(ziel.filePath(Teil.Name)).path());
            QFile::copy(Teil.Pfad, ziel.filePath(Teil.Name));
            QFile f(ziel.filePath(Teil.Name));
            if (f.open(QIODevice::ReadWrite))
                ::fsync(f.handle());
        }
    }
    state.SetBytesProcessed(state.iterations() * Bytes());
}
BENCHMARK(PlainCopySynced)->Unit(benchmark::kMillisecond)->UseRealTime();

void KeyDerivation(benchmark::State &state)
{
    for (auto _ : state)
        Datensicherung::SchluesselAbleiten(Kennwort);
    state.SetLabel("Argon2id, Standardgrenzen");
}
BENCHMARK(KeyDerivation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The check before a restore: every part decrypted and compared with the manifest.
void Pruefen(benchmark::State &state)
{
    MachePraxis();
    const QString Datei = Sicherung[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(Datensicherung::Pruefen(Datei, state.range(0) ? Kennwort : QString()));
    state.SetBytesProcessed(state.iterations() * QFileInfo(Datei).size());
    state.SetLabel(state.range(0) ? "verschluesselt" : "unverschluesselt");
}
BENCHMARK(Pruefen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadFile(benchmark::State &state)
{
    MachePraxis();
    std::vector<char> Block(1024 * 1024);
    for (auto _ : state) {
        QFile f(Sicherung[1]);
        f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        while (f.read(Block.data(), qint64(Block.size())) > 0)
            benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(Sicherung[1]).size());
}
BENCHMARK(ReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static const TBenchSetup Setup({}, [] {
    delete Praxis;
});
