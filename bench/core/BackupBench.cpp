// A backup of a demo practice with 10,000 patients against a plain copy of
// the same files, and the check before a restore against reading the file.
//
// The budget is the streamed part: the encrypted backup within 3x of the
// copy's time (Backup/Datenstrom/verschluesselt against PlainCopy), the plain
// check within 3x of reading the file (Pruefen/unverschluesselt against
// ReadFile), the encrypted check against its floor (below).
// The key derivation (Argon2id with the standard, moderate limits) comes once
// before the first byte of every encrypted backup and restore whatever the
// practice's size; it is measured on its own (KeyDerivation), and
// Backup/Gesamt/verschluesselt shows the two together. PlainCopySynced is the
// copy made as durable as the backup file (synchronised to the disk), which
// shows how much of the difference is the disk's.
//
// Reading a file the system holds in its cache is a copy in memory; the
// check must decrypt and authenticate every byte, which is several times
// slower than that copy on any processor. Decryption is therefore the floor
// of the encrypted check: Entschluesseln measures it alone (the same number
// of bytes, in the backup's 64 KiB pieces, from memory), and the check is
// compared with it (Pruefen/verschluesselt against Entschluesseln): what
// lies above it is reading the file and the checksums, which run beside
// the decryption on a second thread.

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
#include <sodium.h>

#include <algorithm>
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

// The floor of the encrypted check: the practice's bytes decrypted and
// authenticated in the backup's pieces, with nothing read or summed.
void Entschluesseln(benchmark::State &state)
{
    MachePraxis();
    if (sodium_init() < 0) {
        state.SkipWithError("libsodium");
        return;
    }
    constexpr size_t Stueck = 64 * 1024;
    const size_t Gesamt = size_t(Bytes());
    unsigned char Schluessel[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    crypto_secretstream_xchacha20poly1305_keygen(Schluessel);
    unsigned char Kopf[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
    crypto_secretstream_xchacha20poly1305_state Zustand;
    crypto_secretstream_xchacha20poly1305_init_push(&Zustand, Kopf, Schluessel);
    std::vector<unsigned char> Klar(Stueck, 0x5a);
    std::vector<std::vector<unsigned char>> Stuecke;
    for (size_t Fertig = 0; Fertig < Gesamt; Fertig += Stueck) {
        const size_t n = std::min(Stueck, Gesamt - Fertig);
        std::vector<unsigned char> Geheim(n + crypto_secretstream_xchacha20poly1305_ABYTES);
        crypto_secretstream_xchacha20poly1305_push(&Zustand, Geheim.data(), nullptr, Klar.data(), n, nullptr, 0,
                                                   Fertig + n >= Gesamt ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                                        : 0);
        Stuecke.push_back(std::move(Geheim));
    }
    for (auto _ : state) {
        crypto_secretstream_xchacha20poly1305_state Lesen;
        crypto_secretstream_xchacha20poly1305_init_pull(&Lesen, Kopf, Schluessel);
        for (const std::vector<unsigned char> &Geheim : Stuecke) {
            unsigned char Tag = 0;
            if (crypto_secretstream_xchacha20poly1305_pull(&Lesen, Klar.data(), nullptr, &Tag, Geheim.data(),
                                                           Geheim.size(), nullptr, 0)
                != 0)
                state.SkipWithError("Entschlüsselung fehlgeschlagen");
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(Gesamt));
    state.SetLabel("XChaCha20-Poly1305, 64-KiB-Stücke");
}
BENCHMARK(Entschluesseln)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static const TBenchSetup Setup({}, [] {
    delete Praxis;
});
