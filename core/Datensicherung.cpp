#include "core/Datensicherung.h"

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/DatensicherungDateien.h"
#include "core/Praxisumzug.h"
#include "core/KeloPaths.h"
#include "core/MessageDialog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>

#include <openssl/evp.h>
#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <vector>
#include <cstring>

#ifndef KELO_PROGRAMMVERSION
#define KELO_PROGRAMMVERSION "unbekannt"
#endif

namespace Datensicherung {

const std::uint64_t KennwortOpsLimitStandard = crypto_pwhash_OPSLIMIT_MODERATE;
const std::uint64_t KennwortMemLimitStandard = crypto_pwhash_MEMLIMIT_MODERATE;
const std::uint64_t KennwortMemLimitHoechstens = 1024ull * 1024 * 1024;
const std::uint64_t KennwortOpsLimitMinimum = crypto_pwhash_OPSLIMIT_MIN;
const std::uint64_t KennwortMemLimitMinimum = crypto_pwhash_MEMLIMIT_MIN;

namespace {

constexpr char Magic[8] = {'K', 'E', 'L', 'O', 'B', 'A', 'K', '\0'};
constexpr std::uint32_t FormatVersion = 2;
constexpr std::uint32_t FlagVerschluesselt = 1;
constexpr int KopfGroesse = 72;
constexpr int StueckGroesse = 64 * 1024;
// Files are read and written in blocks of this size: few system calls, and
// the disk sees long runs instead of one record at a time.
constexpr int BlockGroesse = 1024 * 1024;
constexpr std::uint32_t ManifestHoechstens = 16 * 1024 * 1024;

static_assert(crypto_pwhash_SALTBYTES == 16);
static_assert(crypto_secretstream_xchacha20poly1305_HEADERBYTES == 24);

[[noreturn]] void fehler(const QString &text) { throw ESicherungsFehler(text); }

QString meldungVeraendert()
{
    return QStringLiteral("Die Datensicherung ist beschädigt oder wurde verändert. Es wurde nichts geändert.");
}
QString meldungAbgeschnitten()
{
    return QStringLiteral("Die Datensicherung ist unvollständig: die Datei endet vorzeitig. Es wurde nichts geändert.");
}

void put32(char *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xff);
}
void put64(char *p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = char((v >> (8 * i)) & 0xff);
}
std::uint32_t get32(const char *p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(p[i]);
    return v;
}
std::uint64_t get64(const char *p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | std::uint8_t(p[i]);
    return v;
}

void initSodium()
{
    if (sodium_init() < 0)
        fehler(QStringLiteral("Die Verschlüsselung lässt sich nicht starten."));
}

// The key, wiped when it goes out of scope.
struct TSchluessel
{
    std::array<unsigned char, crypto_secretstream_xchacha20poly1305_KEYBYTES> Bytes{};
    ~TSchluessel() { sodium_memzero(Bytes.data(), Bytes.size()); }
};

// The password's UTF-8 bytes, wiped when they go out of scope.
struct TKennwortBytes
{
    QByteArray Bytes;
    explicit TKennwortBytes(const QString &kennwort) : Bytes(kennwort.toUtf8()) {}
    ~TKennwortBytes()
    {
        if (!Bytes.isEmpty())
            sodium_memzero(Bytes.data(), size_t(Bytes.size()));
    }
};

void leiteSchluesselAb(const QString &kennwort, const unsigned char *salt, std::uint64_t ops, std::uint64_t mem,
                       TSchluessel &key)
{
    TKennwortBytes pw(kennwort);
    if (crypto_pwhash(key.Bytes.data(), key.Bytes.size(), pw.Bytes.constData(), size_t(pw.Bytes.size()), salt, ops,
                      size_t(mem), crypto_pwhash_ALG_ARGON2ID13) != 0)
        fehler(QStringLiteral("Für die Verschlüsselung steht nicht genug Arbeitsspeicher zur Verfügung."));
}

void syncFile(QFile &file)
{
    file.flush();
    Dateien::SyncDatei(file.handle());
}

void syncDir(const QString &path)
{
    Dateien::SyncOrdner(path);
}

// ---------------------------------------------------------------- checksums

// SHA-256 through libcrypto, which uses the processor's SHA instructions
// where it has them: the checksums of every byte were the slowest step of a
// backup with the portable implementation.
class TSha256
{
public:
    TSha256() : FKontext(EVP_MD_CTX_new())
    {
        if (!FKontext || EVP_DigestInit_ex(FKontext, EVP_sha256(), nullptr) != 1)
            fehler(QStringLiteral("Die Prüfsummen der Datensicherung lassen sich nicht berechnen."));
    }
    ~TSha256() { EVP_MD_CTX_free(FKontext); }
    TSha256(const TSha256 &) = delete;
    TSha256 &operator=(const TSha256 &) = delete;

    void update(const void *daten, size_t n)
    {
        if (n > 0)
            EVP_DigestUpdate(FKontext, daten, n);
    }
    // The digest; the object is used up.
    QByteArray final()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int laenge = 0;
        EVP_DigestFinal_ex(FKontext, digest, &laenge);
        return QByteArray(reinterpret_cast<const char *>(digest), int(laenge));
    }

private:
    EVP_MD_CTX *FKontext;
};

constexpr int Sha256Groesse = 32;

// Below this a block is summed at once: starting a thread would cost more.
constexpr size_t NebenherAb = 256 * 1024;

// Sums blocks on a second core while the caller decrypts or reads the next
// one; the blocks are summed in the order given. A block must stay unchanged
// until the next update() or final().
class TSha256Nebenher
{
public:
    TSha256Nebenher() = default;
    TSha256Nebenher(const TSha256Nebenher &) = delete;
    TSha256Nebenher &operator=(const TSha256Nebenher &) = delete;
    ~TSha256Nebenher()
    {
        if (FLauf.valid())
            FLauf.wait();
    }

    void update(const char *daten, size_t n)
    {
        warten();
        if (n < NebenherAb) {
            FHash.update(daten, n);
            return;
        }
        FLauf = std::async(std::launch::async, [this, daten, n] { FHash.update(daten, n); });
    }
    QByteArray final()
    {
        warten();
        return FHash.final();
    }

private:
    void warten()
    {
        if (FLauf.valid())
            FLauf.get();
    }

    TSha256 FHash;
    std::future<void> FLauf;
};

// ---------------------------------------------------------------- writing

// Encrypts (or frames) the plain stream record by record into one large
// output block, which goes to the file whenever it is full: no record is
// copied on its way, and the disk is synchronised once at the very end.
class TSchreiber
{
public:
    TSchreiber(QFile &file, const TSicherungsOptionen &o) : FFile(file)
    {
        initSodium();
        FVerschluesselt = !o.Kennwort.isEmpty();
        char kopf[KopfGroesse] = {};
        std::memcpy(kopf, Magic, 8);
        put32(kopf + 8, FormatVersion);
        put32(kopf + 12, FVerschluesselt ? FlagVerschluesselt : 0);
        if (FVerschluesselt) {
            unsigned char salt[crypto_pwhash_SALTBYTES];
            randombytes_buf(salt, sizeof salt);
            const std::uint64_t ops = o.OpsLimit ? o.OpsLimit : KennwortOpsLimitStandard;
            const std::uint64_t mem = o.MemLimit ? o.MemLimit : KennwortMemLimitStandard;
            std::memcpy(kopf + 16, salt, 16);
            put64(kopf + 32, ops);
            put64(kopf + 40, mem);
            TSchluessel key;
            leiteSchluesselAb(o.Kennwort, salt, ops, mem, key);
            crypto_secretstream_xchacha20poly1305_init_push(&FState, reinterpret_cast<unsigned char *>(kopf + 48),
                                                            key.Bytes.data());
        }
        std::memcpy(FKopf, kopf, KopfGroesse);
        FPuffer.resize(StueckGroesse);
        FAusgabe.reserve(BlockGroesse + StueckGroesse + 64);
        anhaengen(kopf, KopfGroesse);
    }
    ~TSchreiber()
    {
        sodium_memzero(&FState, sizeof FState);
        sodium_memzero(FPuffer.data(), FPuffer.size());
    }

    void push(const char *data, qint64 size)
    {
        while (size > 0) {
            // Whole records go straight from the caller's bytes.
            if (FFuellung == 0 && size >= StueckGroesse) {
                stueckAus(reinterpret_cast<const unsigned char *>(data), StueckGroesse, false);
                data += StueckGroesse;
                size -= StueckGroesse;
                continue;
            }
            const qint64 n = std::min<qint64>(size, StueckGroesse - FFuellung);
            std::memcpy(FPuffer.data() + FFuellung, data, size_t(n));
            FFuellung += int(n);
            data += n;
            size -= n;
            if (FFuellung == StueckGroesse)
                stueck(false);
        }
    }

    // Ends the stream and writes what is left; the caller synchronises.
    void finish()
    {
        stueck(true);
        if (!FVerschluesselt) {
            // The checksum record itself is not part of what it sums.
            const QByteArray digest = FHash.final();
            char laenge[4];
            put32(laenge, std::uint32_t(digest.size()));
            FAusgabe.insert(FAusgabe.end(), laenge, laenge + 4);
            FAusgabe.insert(FAusgabe.end(), digest.constData(), digest.constData() + digest.size());
        }
        leeren();
    }

private:
    // Appends to the output block; the plain file's checksum covers every byte.
    void anhaengen(const char *data, qint64 n)
    {
        FAusgabe.insert(FAusgabe.end(), data, data + n);
        if (!FVerschluesselt)
            FHash.update(data, size_t(n));
    }

    void leeren()
    {
        if (FAusgabe.empty())
            return;
        if (FFile.write(FAusgabe.data(), qint64(FAusgabe.size())) != qint64(FAusgabe.size()))
            fehler(QStringLiteral("Die Datensicherung „%1“ lässt sich nicht schreiben: %2")
                       .arg(QDir::toNativeSeparators(FFile.fileName()), FFile.errorString()));
        FAusgabe.clear();
    }

    void satz(const char *inhalt, qint64 n)
    {
        char laenge[4];
        put32(laenge, std::uint32_t(n));
        anhaengen(laenge, 4);
        anhaengen(inhalt, n);
        if (FAusgabe.size() >= size_t(BlockGroesse))
            leeren();
    }

    void stueck(bool letztes)
    {
        stueckAus(FPuffer.data(), FFuellung, letztes);
        sodium_memzero(FPuffer.data(), size_t(FFuellung));
        FFuellung = 0;
    }

    // One record of the plain text at `klar`.
    void stueckAus(const unsigned char *klar, int n, bool letztes)
    {
        if (FVerschluesselt) {
            // The cipher text goes straight into the output block behind its length.
            const size_t laenge = size_t(n) + crypto_secretstream_xchacha20poly1305_ABYTES;
            const size_t start = FAusgabe.size();
            FAusgabe.resize(start + 4 + laenge);
            put32(FAusgabe.data() + start, std::uint32_t(laenge));
            crypto_secretstream_xchacha20poly1305_push(
                &FState, reinterpret_cast<unsigned char *>(FAusgabe.data() + start + 4), nullptr, klar, size_t(n),
                FErstes ? reinterpret_cast<const unsigned char *>(FKopf) : nullptr, FErstes ? size_t(KopfGroesse) : 0,
                letztes ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
            if (FAusgabe.size() >= size_t(BlockGroesse))
                leeren();
        } else if (n > 0 || letztes) {
            satz(reinterpret_cast<const char *>(klar), n);
        }
        FErstes = false;
    }

    QFile &FFile;
    bool FVerschluesselt = false;
    bool FErstes = true;
    char FKopf[KopfGroesse] = {};
    std::vector<unsigned char> FPuffer;
    int FFuellung = 0;
    std::vector<char> FAusgabe;
    crypto_secretstream_xchacha20poly1305_state FState{};
    TSha256 FHash;
};

// ---------------------------------------------------------------- reading

class TLeser
{
public:
    TLeser(const QString &path, const QString &kennwort) : FFile(path)
    {
        initSodium();
        if (!FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            fehler(QStringLiteral("Die Datei „%1“ lässt sich nicht öffnen: %2")
                       .arg(QDir::toNativeSeparators(path), FFile.errorString()));
        FDateiGroesse = FFile.size();
        FEingabe.resize(BlockGroesse);
        FKopf = QByteArray(KopfGroesse, Qt::Uninitialized);
        FKopf.resize(int(roh(FKopf.data(), KopfGroesse)));
        if (FKopf.size() < 12 || std::memcmp(FKopf.constData(), Magic, 8) != 0)
            fehler(QStringLiteral("Die Datei „%1“ ist keine Datensicherung von KeloProfessional.")
                       .arg(QDir::toNativeSeparators(path)));
        if (FKopf.size() < KopfGroesse)
            fehler(meldungAbgeschnitten());
        const char *k = FKopf.constData();
        if (get32(k + 8) < 1 || get32(k + 8) > FormatVersion)
            fehler(QStringLiteral("Die Datensicherung hat ein unbekanntes Format (Version %1); sie wurde vielleicht "
                                  "mit einer neueren Programmversion geschrieben.")
                       .arg(get32(k + 8)));
        const std::uint32_t flags = get32(k + 12);
        if (flags & ~FlagVerschluesselt)
            fehler(meldungVeraendert());
        FVerschluesselt = flags & FlagVerschluesselt;
        if (!FVerschluesselt) {
            if (FKopf.mid(16).count('\0') != KopfGroesse - 16)
                fehler(meldungVeraendert());
            FHash.update(k, KopfGroesse);
            return;
        }
        if (kennwort.isEmpty())
            fehler(QStringLiteral("Die Datensicherung ist verschlüsselt. Bitte geben Sie ihr Kennwort ein."));
        const std::uint64_t ops = get64(k + 32);
        const std::uint64_t mem = get64(k + 40);
        if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > crypto_pwhash_OPSLIMIT_SENSITIVE * 4
            || mem < crypto_pwhash_MEMLIMIT_MIN || mem > KennwortMemLimitHoechstens)
            fehler(meldungVeraendert());
        TSchluessel key;
        leiteSchluesselAb(kennwort, reinterpret_cast<const unsigned char *>(k + 16), ops, mem, key);
        if (crypto_secretstream_xchacha20poly1305_init_pull(
                &FState, reinterpret_cast<const unsigned char *>(k + 48), key.Bytes.data())
            != 0)
            fehler(meldungFalschesKennwort());
    }
    ~TLeser()
    {
        sodium_memzero(&FState, sizeof FState);
        if (!FKlar.empty())
            sodium_memzero(FKlar.data(), FKlar.size());
    }

    static QString meldungFalschesKennwort()
    {
        return QStringLiteral("Die Datensicherung lässt sich mit diesem Kennwort nicht öffnen: das Kennwort ist "
                              "falsch oder die Datei wurde verändert. Es wurde nichts geändert.");
    }

    std::int64_t dateiGroesse() const { return FDateiGroesse; }
    bool verschluesselt() const { return FVerschluesselt; }

    // Exactly `size` bytes of plain text into `ziel`, or an exception.
    void liesIn(char *ziel, qint64 size)
    {
        while (size > 0) {
            if (FPos == FStueckLaenge) {
                if (FEnde)
                    fehler(meldungVeraendert());
                naechstesStueck();
                continue;
            }
            const qint64 n = std::min<qint64>(size, FStueckLaenge - FPos);
            std::memcpy(ziel, FStueck + FPos, size_t(n));
            FPos += n;
            ziel += n;
            size -= n;
        }
    }

    QByteArray lies(qint64 size)
    {
        QByteArray out(int(size), Qt::Uninitialized);
        liesIn(out.data(), size);
        return out;
    }

    // The stream must end here, with nothing after it.
    void ende()
    {
        while (FPos == FStueckLaenge && !FEnde)
            naechstesStueck();
        if (FPos != FStueckLaenge)
            fehler(meldungVeraendert());
    }

private:
    // Up to n bytes of the file, through a block buffer of our own.
    qint64 roh(char *ziel, qint64 n)
    {
        qint64 gelesen = 0;
        while (gelesen < n) {
            if (FEingabePos == FEingabeFuellung && !nachfuellen())
                break;
            const qint64 k = std::min(n - gelesen, FEingabeFuellung - FEingabePos);
            std::memcpy(ziel + gelesen, FEingabe.data() + FEingabePos, size_t(k));
            FEingabePos += k;
            gelesen += k;
        }
        FGelesen += gelesen;
        return gelesen;
    }

    bool nachfuellen()
    {
        FEingabePos = 0;
        FEingabeFuellung = FFile.read(FEingabe.data(), qint64(FEingabe.size()));
        if (FEingabeFuellung <= 0) {
            FEingabeFuellung = 0;
            return false;
        }
        return true;
    }

    // n bytes of the file: where the block buffer holds them whole, read in
    // place; otherwise gathered into FSatz. Nullptr when the file ends first.
    const char *rohStelle(qint64 n)
    {
        if (FEingabePos == FEingabeFuellung)
            nachfuellen();
        if (FEingabeFuellung - FEingabePos >= n) {
            const char *p = FEingabe.data() + FEingabePos;
            FEingabePos += n;
            FGelesen += n;
            return p;
        }
        FSatz.resize(size_t(n));
        return roh(FSatz.data(), n) < n ? nullptr : FSatz.data();
    }

    bool amEnde() const { return FGelesen >= FDateiGroesse; }

    // The next record (without its length), or an exception. Valid until
    // the next record is read.
    const char *satz(qint64 &n)
    {
        char laenge[4];
        if (roh(laenge, 4) < 4)
            fehler(meldungAbgeschnitten());
        const std::uint32_t l = get32(laenge);
        if (l > std::uint32_t(StueckGroesse) + crypto_secretstream_xchacha20poly1305_ABYTES)
            fehler(meldungVeraendert());
        std::memcpy(FLaenge, laenge, 4);
        n = qint64(l);
        const char *p = rohStelle(n);
        if (!p)
            fehler(meldungAbgeschnitten());
        return p;
    }

    void naechstesStueck()
    {
        FStueck = nullptr;
        FStueckLaenge = 0;
        FPos = 0;
        qint64 n = 0;
        const char *inhalt = satz(n);
        if (FVerschluesselt) {
            if (n < qint64(crypto_secretstream_xchacha20poly1305_ABYTES))
                fehler(meldungVeraendert());
            const qint64 klar = n - qint64(crypto_secretstream_xchacha20poly1305_ABYTES);
            if (FKlar.size() < size_t(klar))
                FKlar.resize(size_t(StueckGroesse));
            unsigned char tag = 0;
            if (crypto_secretstream_xchacha20poly1305_pull(
                    &FState, FKlar.data(), nullptr, &tag, reinterpret_cast<const unsigned char *>(inhalt), size_t(n),
                    FErstes ? reinterpret_cast<const unsigned char *>(FKopf.constData()) : nullptr,
                    FErstes ? size_t(FKopf.size()) : 0)
                != 0)
                fehler(FErstes ? meldungFalschesKennwort() : meldungVeraendert());
            FErstes = false;
            FStueck = reinterpret_cast<const char *>(FKlar.data());
            FStueckLaenge = klar;
            if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
                FEnde = true;
                if (!amEnde())
                    fehler(meldungVeraendert());
            } else if (amEnde()) {
                fehler(meldungAbgeschnitten());
            }
            return;
        }
        // Plain: the record that ends the file is the checksum of all before it.
        if (amEnde()) {
            const QByteArray digest = FHash.final();
            if (n != Sha256Groesse || std::memcmp(inhalt, digest.constData(), Sha256Groesse) != 0)
                fehler(meldungVeraendert());
            FEnde = true;
            return;
        }
        FHash.update(FLaenge, 4);
        FHash.update(inhalt, size_t(n));
        // Read where it lies: nothing is copied before the caller takes it.
        FStueck = inhalt;
        FStueckLaenge = n;
    }

    QFile FFile;
    std::int64_t FDateiGroesse = 0;
    std::int64_t FGelesen = 0;
    std::vector<char> FEingabe;
    qint64 FEingabePos = 0;
    qint64 FEingabeFuellung = 0;
    std::vector<char> FSatz;
    char FLaenge[4] = {};
    QByteArray FKopf;
    bool FVerschluesselt = false;
    bool FErstes = true;
    bool FEnde = false;
    // The plain text of the current record: in FKlar (decrypted) or where
    // the record lies (a plain file).
    std::vector<unsigned char> FKlar;
    const char *FStueck = nullptr;
    qint64 FStueckLaenge = 0;
    qint64 FPos = 0;
    crypto_secretstream_xchacha20poly1305_state FState{};
    TSha256 FHash;
};

// ---------------------------------------------------------------- parts

// A manifest name must stay inside its folder and name a file of the
// practice: no absolute path, no "..", no backslash (a Windows separator),
// nothing that cleaning the path would change, and no hidden component (the
// restore's own markers and waiting folders are hidden).
bool sichererName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return false;
    const QString clean = QDir::cleanPath(name);
    if (clean != name || clean == QStringLiteral("..") || clean.startsWith(QStringLiteral("../")))
        return false;
    return !Dateien::IstVerborgen(name);
}

[[noreturn]] void nichtZuSichern(const QString &source, const QString &grund)
{
    fehler(QStringLiteral("Die Datenbank „%1“ lässt sich nicht sichern: %2").arg(QDir::toNativeSeparators(source), grund));
}

// Parts are snapshotted into memory while together they stay below this
// size; the rest (a large picture database) goes through temporary files, so
// that a backup cannot exhaust the memory of the practice's computer.
constexpr std::int64_t StandardSpeichergrenze = 256LL * 1024 * 1024;

std::int64_t groesseMitJournal(const QString &source)
{
    return QFileInfo(source).size() + QFileInfo(source + QStringLiteral("-wal")).size();
}

// A consistent copy of a database held in memory by SQLite: the same bytes
// a file copy would hold, checksummed and written straight from memory
// instead of being written to a temporary file and read back twice.
class TSpeicherKopie
{
public:
    explicit TSpeicherKopie(const QString &source)
    {
        // Without a leading "/" the memory database belongs to this connection alone.
        if (sqlite3_open_v2("file:kelo-sicherung?vfs=memdb", &FDb,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr)
            != SQLITE_OK) {
            const QString grund = QString::fromUtf8(sqlite3_errmsg(FDb));
            sqlite3_close_v2(FDb);
            nichtZuSichern(source, grund);
        }
        try {
            Dateien::Uebertrage(source, FDb, QStringLiteral("sichern"));
        } catch (...) {
            sqlite3_close_v2(FDb);
            throw;
        }
        sqlite3_int64 groesse = 0;
        FDaten = sqlite3_serialize(FDb, "main", &groesse, SQLITE_SERIALIZE_NOCOPY);
        if (!FDaten) {
            // Not the memory database's own buffer: a copy of it.
            FKopie = sqlite3_serialize(FDb, "main", &groesse, 0);
            FDaten = FKopie;
        }
        if (!FDaten && groesse > 0) {
            sqlite3_close_v2(FDb);
            nichtZuSichern(source, QStringLiteral("zu wenig Arbeitsspeicher"));
        }
        FGroesse = FDaten ? groesse : 0;
    }
    ~TSpeicherKopie()
    {
        sqlite3_free(FKopie);
        sqlite3_close_v2(FDb);
    }
    TSpeicherKopie(const TSpeicherKopie &) = delete;
    TSpeicherKopie &operator=(const TSpeicherKopie &) = delete;

    const char *Daten() const { return reinterpret_cast<const char *>(FDaten); }
    std::int64_t Groesse() const { return FGroesse; }

private:
    sqlite3 *FDb = nullptr;
    unsigned char *FDaten = nullptr;
    unsigned char *FKopie = nullptr;
    std::int64_t FGroesse = 0;
};

QString hex(const QByteArray &b) { return QString::fromLatin1(b.toHex()); }

QString zeitstempel() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")); }

QString absolut(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

const QString Markierung = QStringLiteral(".kelo-wiederherstellung");

// The restored archive waits in this folder of the restored data folder
// until its files are in the archive: it changes places together with the
// data folder, so that a crash never leaves the one restored without the other.
const QString ArchivNeu = QStringLiteral(".kelo-archiv-neu");

const QString BereichArchiv = QStringLiteral("archiv");
const QString UmfangDatenordner = QStringLiteral("datenordner");

// Legacy place of the invoice archive inside the data folder; a backup of
// version 1 held it completely.
const QString AlterArchivordner = QStringLiteral("Rechnungsarchiv/");

// Prefix + a time stamp that names nothing yet.
QString freierName(const QString &prefix)
{
    QString name = prefix + zeitstempel();
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = prefix + zeitstempel() + u'-' + QString::number(n);
    return name;
}

// Moves what stands at `pfad` (relative `rel` in the archive) into the folder
// for the archive's own versions, made on first use.
void beiseite(const QString &pfad, const QString &rel, const QString &archiv, QString &ordner)
{
    if (ordner.isEmpty())
        ordner = freierName(archiv + QStringLiteral(".vor-Wiederherstellung-"));
    const QString nach = ordner + u'/' + rel;
    if (!QDir().mkpath(QFileInfo(nach).path()))
        fehler(QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.").arg(QDir::toNativeSeparators(QFileInfo(nach).path())));
    Dateien::Verschieben(pfad, nach);
}

// Puts the archive files a restore brought into the invoice archive: a file
// missing there is moved in, an equal one dropped, one that differs replaces
// the archive's version, which is moved aside first. Documents filed after
// the backup stay where they are: the archive keeps every document that was
// sent. Each step is a rename, so a crash at any point leaves the rest to
// the next call.
void archivEinordnen(const QString &daten)
{
    const QString neu = daten + u'/' + ArchivNeu;
    if (!QFileInfo(neu).isDir())
        return;
    const QString archiv = KeloPaths::archiveFolder(daten);
    QString anderer;
    QSet<QString> ordner;
    QDirIterator it(neu, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    QStringList dateien;
    while (it.hasNext())
        dateien << QDir(neu).relativeFilePath(it.next());
    dateien.sort();
    for (const QString &rel : dateien) {
        const QString von = neu + u'/' + rel;
        const QString nach = archiv + u'/' + rel;
        // A file where the way needs a folder goes aside as well.
        QString weg = archiv;
        const QStringList teile = rel.split(u'/');
        for (int i = 0; i + 1 < teile.size(); ++i) {
            weg += u'/' + teile[i];
            const QFileInfo w(weg);
            if ((w.exists() || w.isSymLink()) && (!w.isDir() || w.isSymLink()))
                beiseite(weg, teile.mid(0, i + 1).join(u'/'), archiv, anderer);
        }
        if (!QDir().mkpath(QFileInfo(nach).path()))
            fehler(QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.")
                       .arg(QDir::toNativeSeparators(QFileInfo(nach).path())));
        ordner.insert(QFileInfo(nach).path());
        const QFileInfo z(nach);
        if (z.exists() || z.isSymLink()) {
            if (z.isFile() && !z.isSymLink() && Dateien::Gleich(von, nach)) {
                QFile::remove(von);
                continue;
            }
            beiseite(nach, rel, archiv, anderer);
        }
        Dateien::Verschieben(von, nach);
    }
    for (const QString &o : ordner)
        Dateien::SyncOrdner(o);
    Dateien::Entfernen(neu);
}

// At start nobody could read an exception: the user is told, and the next
// start tries again.
void archivEinordnenOderMelden(const QString &daten)
{
    try {
        archivEinordnen(daten);
    } catch (const ESicherungsFehler &e) {
        MessageDialog(QStringLiteral("Die Dateien des Rechnungsarchivs aus der Wiederherstellung ließen sich nicht "
                                     "vollständig in „%1“ ablegen: %2\nSie liegen noch in „%3“; das Programm versucht "
                                     "es beim nächsten Start erneut.")
                          .arg(QDir::toNativeSeparators(KeloPaths::archiveFolder(daten)), e.Meldung(),
                               QDir::toNativeSeparators(daten + u'/' + ArchivNeu)),
                      mtWarning, mbOK, 0);
    }
}

} // namespace

ESicherungsFehler::ESicherungsFehler(const QString &Meldung) : std::runtime_error(Meldung.toStdString()), FMeldung(Meldung)
{
}

void KennwortVergessen(QString &Kennwort)
{
    if (!Kennwort.isEmpty() && Kennwort.isDetached()) {
        sodium_memzero(Kennwort.data(), size_t(Kennwort.size()) * sizeof(QChar));
        // Emptied in place: the wiped buffer stays with the string until it goes.
        Kennwort.resize(0);
        return;
    }
    Kennwort.clear();
}

void SchluesselAbleiten(const QString &Kennwort, std::uint64_t OpsLimit, std::uint64_t MemLimit)
{
    initSodium();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    randombytes_buf(salt, sizeof salt);
    TSchluessel key;
    leiteSchluesselAb(Kennwort, salt, OpsLimit ? OpsLimit : KennwortOpsLimitStandard,
                      MemLimit ? MemLimit : KennwortMemLimitStandard, key);
}

QString Anzeigename(const TTeil &Teil)
{
    return Teil.Bereich == TBereich::Archiv ? QStringLiteral("Archiv/") + Teil.Name : Teil.Name;
}

namespace {

// Empty when every page of the database can be read; otherwise what is
// wrong. A database another connection holds locked right now is not
// damaged: the snapshot waits for it as before.
QString SeitenFehler(const QString &pfad)
{
    sqlite3 *db = nullptr;
    QString problem;
    const auto beschaedigt = [](int rc) {
        return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB || rc == SQLITE_IOERR_SHORT_READ;
    };
    if (int rc = sqlite3_open_v2(QFile::encodeName(pfad).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        rc != SQLITE_OK) {
        if (beschaedigt(rc))
            problem = QString::fromUtf8(sqlite3_errstr(rc));
    } else {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *stmt = nullptr;
        int schritt = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
        if (schritt == SQLITE_OK)
            schritt = sqlite3_step(stmt);
        if (schritt == SQLITE_ROW) {
            const QString zeile = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            if (zeile != QLatin1String("ok"))
                problem = zeile;
        } else if (beschaedigt(schritt)) {
            problem = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return problem;
}

} // namespace

QList<TBestandteil> Bestandteile(const QString &DataFolder)
{
    const QString daten = absolut(DataFolder);
    QList<TBestandteil> teile;
    for (const QString &rel : Dateien::DateienUnter(daten))
        teile.append({rel, TBereich::Datenordner, daten + u'/' + rel});
    const QString archiv = KeloPaths::archiveFolder(daten);
    for (const QString &rel : Dateien::DateienUnter(archiv))
        teile.append({rel, TBereich::Archiv, archiv + u'/' + rel});
    return teile;
}

QString DateiName(const QDateTime &Zeitpunkt)
{
    return QStringLiteral("KeloBackup-%1.kelobak").arg(Zeitpunkt.toString(QStringLiteral("yyyy-MM-dd-HHmm")));
}

QString HerkunftLokal()
{
    return QStringLiteral("Lokale Dateien");
}

QString HerkunftServer(const TServerSettings &Server)
{
    return QStringLiteral("Praxisserver %1/%2").arg(Server.host, Server.database);
}

namespace {

// The parts of a backup of a server practice: the server's three databases,
// copied into files in the private work folder, in place of the data
// folder's database files of the same names.
QList<TBestandteil> MitServerDatenbanken(const QList<TBestandteil> &Bestandteile, const TSicherungsOptionen &Optionen,
                                         const QString &Ordner)
{
    TADOConnection server;
    Praxisumzug::TPraxisbericht bericht;
    try {
        server.OpenServer(Optionen.Server, QString());
        Praxisumzug::TFortschritt fortschritt;
        if (Optionen.Fortschritt)
            fortschritt = [&](const Praxisumzug::TFortschrittStand &stand) { return Optionen.Fortschritt(stand.Zeilen, stand.ZeilenGesamt); };
        bericht = Praxisumzug::PraxisInDateien(server, Ordner, fortschritt);
    } catch (const EAbort &) {
        fehler(QStringLiteral("Die Datensicherung wurde abgebrochen."));
    } catch (const EDatabaseError &e) {
        fehler(QStringLiteral("Die Datenbanken des Praxisservers lassen sich nicht sichern: %1").arg(e.message()));
    }
    QList<TBestandteil> teile;
    QStringList ersetzt;
    for (const Praxisumzug::TPraxisdatei &d : Praxisumzug::Praxisdateien()) {
        teile.append({d.Datei, TBereich::Datenordner, QDir(Ordner).filePath(d.Datei)});
        ersetzt << d.Datei;
    }
    for (const TBestandteil &b : Bestandteile)
        if (b.Bereich != TBereich::Datenordner || !ersetzt.contains(b.Name, Qt::CaseInsensitive))
            teile.append(b);
    return teile;
}

} // namespace

QString Sichern(const QString &DataFolder, const QString &TargetFolder, const TSicherungsOptionen &Optionen)
{
    const QString datenordner = absolut(DataFolder);
    if (!QFileInfo(datenordner).isDir())
        fehler(QStringLiteral("Der Datenordner „%1“ existiert nicht.").arg(QDir::toNativeSeparators(DataFolder)));
    const QString zielordner = absolut(TargetFolder);
    if (!QDir().mkpath(zielordner))
        fehler(QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.").arg(QDir::toNativeSeparators(TargetFolder)));
    const QString ziel = zielordner + u'/'
                         + DateiName(Optionen.Zeitpunkt.isValid() ? Optionen.Zeitpunkt : QDateTime::currentDateTime());
    const QString zwischen = ziel + QStringLiteral(".unfertig");

    // What a killed backup left in this folder goes before the next one is written.
    SicherungAufraeumen({zielordner}, Optionen.Arbeitsordner);
    // Snapshots wait on the local disk in a folder only this user may read:
    // nothing of the practice reaches the medium but the backup file itself.
    Dateien::TArbeitsordner temp(Optionen.Arbeitsordner);
    temp.NotiereZiel(zwischen);

    QList<TBestandteil> bestandteile = Bestandteile(datenordner);
    QString herkunft = HerkunftLokal();
    if (!Optionen.Server.isEmpty()) {
        herkunft = HerkunftServer(Optionen.Server);
        bestandteile = MitServerDatenbanken(bestandteile, Optionen, temp.Datei(QStringLiteral("praxisserver")));
    }

    // A backup of a damaged database would soon push the last sound backup
    // out of the rotation: every page is read once before anything is written.
    for (const TBestandteil &b : bestandteile)
        if (Dateien::IstDatenbank(b.Pfad))
            if (const QString problem = SeitenFehler(b.Pfad); !problem.isEmpty())
                fehler(QStringLiteral("Die Datenbank „%1“ ist beschädigt (%2). Die Datensicherung wurde nicht "
                                      "geschrieben, damit keine heile Sicherung durch eine beschädigte ersetzt wird.\n"
                                      "Bitte spielen Sie die letzte Datensicherung zurück (Datei › Wiederherstellen …).")
                          .arg(QDir::toNativeSeparators(b.Pfad), problem));

    TManifest manifest;
    manifest.Herkunft = herkunft;
    manifest.Programmversion = QStringLiteral(KELO_PROGRAMMVERSION);
    manifest.Erstellt = QDateTime::currentDateTime().toString(Qt::ISODate);
    manifest.GanzerDatenordner = true;
    manifest.MitArchiv = true;
    // Each part as it goes into the file: a snapshot in memory (a database
    // or another file), or a temporary file in the work folder (a snapshot
    // of a large database, or a large file copied while it is summed).
    // Every source is read once: the bytes summed are the bytes written, so
    // a file changed in the meantime cannot make the backup fail its own check.
    struct TQuelle
    {
        QString Datei;
        std::unique_ptr<TSpeicherKopie> Speicher;
        QByteArray Bytes;
    };
    std::vector<TQuelle> quellen;
    // The checksums of the snapshots in memory run beside the next snapshot;
    // declared after the sources so that they end before their bytes go.
    std::vector<std::pair<int, std::future<QByteArray>>> summen;
    std::int64_t gesamt = 0;
    std::int64_t imSpeicher = 0;
    const std::int64_t grenze = Optionen.Speichergrenze < 0 ? StandardSpeichergrenze : Optionen.Speichergrenze;
    int nr = 0;
    std::vector<char> block(BlockGroesse);
    const auto summeImSpeicher = [&](const char *daten, std::int64_t groesse) {
        const int teil = int(manifest.Teile.size()) - 1;
        if (size_t(groesse) < NebenherAb) {
            TSha256 h;
            h.update(daten, size_t(groesse));
            manifest.Teile[teil].Sha256 = h.final();
            return;
        }
        summen.emplace_back(teil, std::async(std::launch::async, [daten, groesse] {
                                TSha256 h;
                                h.update(daten, size_t(groesse));
                                return h.final();
                            }));
    };
    const auto nichtLesbar = [&](const QString &pfad, const QFile &f) {
        fehler(QStringLiteral("Die Datei „%1“ lässt sich nicht lesen: %2").arg(QDir::toNativeSeparators(pfad), f.errorString()));
    };
    const auto nichtAbzulegen = [&](const QFile &f) {
        fehler(QStringLiteral("Im Arbeitsordner „%1“ lässt sich keine Datei anlegen: %2")
                   .arg(QDir::toNativeSeparators(temp.Pfad()), f.errorString()));
    };
    for (const TBestandteil &b : bestandteile) {
        const QString &quelle = b.Pfad;
        const bool datenbank = Dateien::IstDatenbank(quelle);
        if (datenbank && imSpeicher + groesseMitJournal(quelle) <= grenze) {
            auto kopie = std::make_unique<TSpeicherKopie>(quelle);
            const char *p = kopie->Daten();
            const std::int64_t groesse = kopie->Groesse();
            manifest.Teile.append({b.Name, b.Bereich, groesse, QByteArray()});
            gesamt += groesse;
            imSpeicher += groesse;
            quellen.push_back({QString(), std::move(kopie), QByteArray()});
            summeImSpeicher(p, groesse);
            continue;
        }
        if (!datenbank && imSpeicher + QFileInfo(quelle).size() <= grenze) {
            QFile f(quelle);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                nichtLesbar(quelle, f);
            QByteArray bytes;
            bytes.reserve(qsizetype(f.size()));
            for (;;) {
                const qint64 n = f.read(block.data(), qint64(block.size()));
                if (n < 0)
                    nichtLesbar(quelle, f);
                if (n == 0)
                    break;
                bytes.append(block.data(), qsizetype(n));
            }
            manifest.Teile.append({b.Name, b.Bereich, std::int64_t(bytes.size()), QByteArray()});
            gesamt += bytes.size();
            imSpeicher += bytes.size();
            quellen.push_back({QString(), nullptr, std::move(bytes)});
            summeImSpeicher(quellen.back().Bytes.constData(), quellen.back().Bytes.size());
            continue;
        }
        const QString kopie = temp.Datei(QString::number(nr++));
        TSha256 h;
        std::int64_t groesse = 0;
        if (datenbank) {
            Dateien::KopiereDatenbank(quelle, kopie, QStringLiteral("sichern"));
            QFile f(kopie);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                nichtLesbar(kopie, f);
            for (;;) {
                const qint64 n = f.read(block.data(), qint64(block.size()));
                if (n < 0)
                    nichtLesbar(kopie, f);
                if (n == 0)
                    break;
                h.update(block.data(), size_t(n));
                groesse += n;
            }
        } else {
            // Copied while summed: the copy does not change before it is written.
            QFile f(quelle), k(kopie);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                nichtLesbar(quelle, f);
            if (!k.open(QIODevice::WriteOnly | QIODevice::Truncate))
                nichtAbzulegen(k);
            for (;;) {
                const qint64 n = f.read(block.data(), qint64(block.size()));
                if (n < 0)
                    nichtLesbar(quelle, f);
                if (n == 0)
                    break;
                h.update(block.data(), size_t(n));
                if (k.write(block.data(), n) != n)
                    nichtAbzulegen(k);
                groesse += n;
            }
        }
        manifest.Teile.append({b.Name, b.Bereich, groesse, h.final()});
        quellen.push_back({kopie, nullptr, QByteArray()});
        gesamt += groesse;
    }
    for (auto &[teil, summe] : summen)
        manifest.Teile[teil].Sha256 = summe.get();

    QJsonArray teile;
    for (const TTeil &t : manifest.Teile) {
        QJsonObject o{{QStringLiteral("name"), t.Name},
                      {QStringLiteral("groesse"), double(t.Groesse)},
                      {QStringLiteral("sha256"), hex(t.Sha256)}};
        if (t.Bereich == TBereich::Archiv)
            o.insert(QStringLiteral("bereich"), BereichArchiv);
        teile.append(o);
    }
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("programmversion"), manifest.Programmversion},
                                                      {QStringLiteral("erstellt"), manifest.Erstellt},
                                                      {QStringLiteral("herkunft"), manifest.Herkunft},
                                                      {QStringLiteral("umfang"), QJsonArray{UmfangDatenordner, BereichArchiv}},
                                                      {QStringLiteral("teile"), teile}})
                                .toJson(QJsonDocument::Compact);

    QFile out(zwischen);
    // After the clean-up an unfinished file of this name belongs to a backup that runs.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fehler(QFileInfo::exists(zwischen)
                   ? QStringLiteral("In den Ordner „%1“ wird gerade eine andere Datensicherung geschrieben. Bitte "
                                    "versuchen Sie es, wenn sie fertig ist, noch einmal.")
                         .arg(QDir::toNativeSeparators(zielordner))
                   : QStringLiteral("Die Datensicherung „%1“ lässt sich nicht anlegen: %2")
                         .arg(QDir::toNativeSeparators(ziel), out.errorString()));
    Dateien::UnfertigSperren(out.handle());
    try {
        TSchreiber w(out, Optionen);
        char laenge[4];
        put32(laenge, std::uint32_t(json.size()));
        w.push(laenge, 4);
        w.push(json.constData(), json.size());
        std::int64_t fertig = 0;
        auto weiter = [&](qint64 n) {
            fertig += n;
            if (Optionen.Fortschritt && !Optionen.Fortschritt(fertig, gesamt))
                fehler(QStringLiteral("Die Datensicherung wurde abgebrochen."));
        };
        for (const TQuelle &q : quellen) {
            if (q.Speicher || q.Datei.isEmpty()) {
                const char *p = q.Speicher ? q.Speicher->Daten() : q.Bytes.constData();
                for (std::int64_t rest = q.Speicher ? q.Speicher->Groesse() : q.Bytes.size(); rest > 0;) {
                    const qint64 n = qint64(std::min<std::int64_t>(rest, BlockGroesse));
                    w.push(p, n);
                    p += n;
                    rest -= n;
                    weiter(n);
                }
                continue;
            }
            QFile f(q.Datei);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                nichtLesbar(q.Datei, f);
            for (;;) {
                const qint64 n = f.read(block.data(), qint64(block.size()));
                if (n < 0)
                    nichtLesbar(q.Datei, f);
                if (n == 0)
                    break;
                w.push(block.data(), n);
                weiter(n);
            }
        }
        w.finish();
        syncFile(out);
        QFile::remove(ziel);
        if (!Dateien::Umbenennen(zwischen, ziel))
            fehler(QStringLiteral("Die Datensicherung „%1“ lässt sich nicht anlegen.").arg(QDir::toNativeSeparators(ziel)));
        out.close();
        syncDir(zielordner);
    } catch (...) {
        QFile::remove(zwischen);
        out.close();
        throw;
    }
    return ziel;
}

namespace {

TManifest liesManifest(TLeser &r)
{
    const QByteArray laenge = r.lies(4);
    const std::uint32_t n = get32(laenge.constData());
    if (n > ManifestHoechstens)
        fehler(meldungVeraendert());
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.lies(n), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        fehler(meldungVeraendert());
    TManifest m;
    m.Verschluesselt = r.verschluesselt();
    const QJsonObject o = doc.object();
    m.Programmversion = o.value(QStringLiteral("programmversion")).toString();
    m.Erstellt = o.value(QStringLiteral("erstellt")).toString();
    m.Herkunft = o.value(QStringLiteral("herkunft")).toString(HerkunftLokal());
    for (const QJsonValue &v : o.value(QStringLiteral("umfang")).toArray()) {
        if (v.toString() == UmfangDatenordner)
            m.GanzerDatenordner = true;
        else if (v.toString() == BereichArchiv)
            m.MitArchiv = true;
        else
            fehler(meldungVeraendert());
    }
    QSet<QString> namen;
    for (const QJsonValue &v : o.value(QStringLiteral("teile")).toArray()) {
        const QJsonObject t = v.toObject();
        TTeil teil;
        teil.Name = t.value(QStringLiteral("name")).toString();
        const QJsonValue bereich = t.value(QStringLiteral("bereich"));
        if (bereich.isUndefined())
            teil.Bereich = TBereich::Datenordner;
        else if (bereich.toString() == BereichArchiv)
            teil.Bereich = TBereich::Archiv;
        else
            fehler(meldungVeraendert());
        teil.Groesse = std::int64_t(t.value(QStringLiteral("groesse")).toDouble(-1));
        teil.Sha256 = QByteArray::fromHex(t.value(QStringLiteral("sha256")).toString().toLatin1());
        if (!sichererName(teil.Name) || teil.Groesse < 0 || teil.Sha256.size() != Sha256Groesse)
            fehler(meldungVeraendert());
        // A second part of the same name would overwrite the first.
        const QString schluessel = QString::number(int(teil.Bereich)) + u'/' + teil.Name;
        if (namen.contains(schluessel))
            fehler(meldungVeraendert());
        namen.insert(schluessel);
        m.Teile.append(teil);
    }
    return m;
}

// Reads every part, hands its bytes to `schreibe` (may be empty; a null
// block ends the part) and checks it against the manifest. Each byte is
// read from the file once; its checksum runs beside the decryption.
using TSchreibe = std::function<void(const TTeil &, const char *, qint64)>;
TManifest liesAlles(TLeser &r, const TFortschritt &fortschritt, const TSchreibe &schreibe)
{
    TManifest m = liesManifest(r);
    std::int64_t gesamt = 0, fertig = 0;
    for (const TTeil &t : m.Teile)
        gesamt += t.Groesse;
    // Two blocks: one is summed while the next is filled.
    std::vector<char> bloecke[2] = {std::vector<char>(BlockGroesse), std::vector<char>(BlockGroesse)};
    int naechster = 0;
    const auto wischen = qScopeGuard([&] {
        for (std::vector<char> &b : bloecke)
            sodium_memzero(b.data(), b.size());
    });
    for (const TTeil &t : m.Teile) {
        TSha256Nebenher h;
        std::int64_t rest = t.Groesse;
        while (rest > 0) {
            const qint64 n = qint64(std::min<std::int64_t>(rest, BlockGroesse));
            char *b = bloecke[naechster].data();
            naechster ^= 1;
            r.liesIn(b, n);
            h.update(b, size_t(n));
            if (schreibe)
                schreibe(t, b, n);
            rest -= n;
            fertig += n;
            if (fortschritt && !fortschritt(fertig, gesamt))
                fehler(QStringLiteral("Die Wiederherstellung wurde abgebrochen. Es wurde nichts geändert."));
        }
        if (schreibe)
            schreibe(t, nullptr, 0);
        if (h.final() != t.Sha256)
            fehler(QStringLiteral("Die Datensicherung ist beschädigt: „%1“ stimmt nicht mit dem Inhaltsverzeichnis "
                                  "überein. Es wurde nichts geändert.")
                       .arg(Anzeigename(t)));
    }
    r.ende();
    return m;
}

} // namespace

bool Verschluesselt(const QString &File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        fehler(QStringLiteral("Die Datei „%1“ lässt sich nicht öffnen: %2")
                   .arg(QDir::toNativeSeparators(File), f.errorString()));
    const QByteArray kopf = f.read(16);
    if (kopf.size() < 16 || std::memcmp(kopf.constData(), Magic, 8) != 0)
        fehler(QStringLiteral("Die Datei „%1“ ist keine Datensicherung von KeloProfessional.")
                   .arg(QDir::toNativeSeparators(File)));
    return get32(kopf.constData() + 12) & FlagVerschluesselt;
}

TManifest Pruefen(const QString &File, const QString &Kennwort, const TFortschritt &Fortschritt)
{
    TLeser r(File, Kennwort);
    return liesAlles(r, Fortschritt, {});
}

QString Wiederherstellen(const QString &File, const QString &Kennwort, const QString &DataFolder,
                         const TFortschritt &Fortschritt, const QString &DeliveredFolder)
{
    const QString daten = absolut(DataFolder);
    // A marker left in the data folder by an earlier crash would travel with
    // the old folder and make it look like an unswapped restore.
    WiederherstellungAufraeumen(daten);
    const QFileInfo info(daten);
    const QString eltern = info.path();
    // Two restores within one second must not meet in the same folders.
    QString ts = zeitstempel(), unfertig, fertig, alt;
    for (int n = 2;; ++n) {
        unfertig = eltern + u'/' + info.fileName() + QStringLiteral(".wiederherstellung-unfertig-") + ts;
        fertig = eltern + u'/' + info.fileName() + QStringLiteral(".wiederherstellung-fertig-") + ts;
        alt = eltern + u'/' + info.fileName() + QStringLiteral(".vor-Wiederherstellung-") + ts;
        if (!QFileInfo::exists(unfertig) && !QFileInfo::exists(fertig) && !QFileInfo::exists(alt))
            break;
        ts = zeitstempel() + u'-' + QString::number(n);
    }
    const QString archiv = KeloPaths::archiveFolder(daten);

    if (!QDir().mkpath(unfertig))
        fehler(QStringLiteral("Neben dem Datenordner „%1“ lässt sich kein Ordner anlegen.")
                   .arg(QDir::toNativeSeparators(daten)));
    try {
        TLeser r(File, Kennwort);
        QFile *offen = nullptr;
        QFile datei;
        const TManifest m = liesAlles(r, Fortschritt, [&](const TTeil &t, const char *b, qint64 n) {
            if (!offen) {
                const QString pfad =
                    unfertig + u'/' + (t.Bereich == TBereich::Archiv ? ArchivNeu + u'/' : QString()) + t.Name;
                QDir().mkpath(QFileInfo(pfad).path());
                datei.setFileName(pfad);
                if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    fehler(QStringLiteral("Die Datei „%1“ lässt sich nicht schreiben: %2")
                               .arg(QDir::toNativeSeparators(pfad), datei.errorString()));
                offen = &datei;
            }
            if (b) {
                if (datei.write(b, n) != n)
                    fehler(QStringLiteral("Die Datei „%1“ lässt sich nicht schreiben: %2")
                               .arg(QDir::toNativeSeparators(datei.fileName()), datei.errorString()));
            } else {
                // Written through to the disk with all the others before the marker.
                datei.close();
                offen = nullptr;
            }
        });
        if (datei.isOpen())
            datei.close();

        // What the backup never held stays as it is: a backup of version 1
        // knew only the databases and "Rechnungsarchiv/", not the pages,
        // templates and letters beside them.
        if (!m.GanzerDatenordner) {
            QSet<QString> gehalten;
            for (const TTeil &t : m.Teile)
                if (t.Bereich == TBereich::Datenordner)
                    gehalten.insert(t.Name);
            for (const QString &rel : Dateien::DateienUnter(daten))
                if (!gehalten.contains(rel) && !rel.startsWith(AlterArchivordner))
                    Dateien::Kopieren(daten + u'/' + rel, unfertig + u'/' + rel, false);
        }
        // The delivered pages, templates and databases are never lost to a
        // restore: what the backup lacks is kept from the data folder, or
        // made again from the delivered data.
        if (!DeliveredFolder.isEmpty())
            for (const QString &rel : Dateien::DateienUnter(absolut(DeliveredFolder))) {
                const QString ziel = unfertig + u'/' + rel;
                if (QFileInfo::exists(ziel) || QFileInfo(ziel).isSymLink())
                    continue;
                const QString jetzt = daten + u'/' + rel;
                Dateien::Kopieren(QFileInfo(jetzt).isFile() && !QFileInfo(jetzt).isSymLink()
                                      ? jetzt
                                      : absolut(DeliveredFolder) + u'/' + rel,
                                  ziel, false);
            }
        // The archive must take the restored files; found out now, while
        // nothing has changed yet.
        if (QFileInfo::exists(unfertig + u'/' + ArchivNeu)) {
            if (!QDir().mkpath(archiv))
                fehler(QStringLiteral("Der Archivordner „%1“ lässt sich nicht anlegen. Es wurde nichts geändert.")
                           .arg(QDir::toNativeSeparators(archiv)));
            QTemporaryFile probe(archiv + QStringLiteral("/.kelo-probe-XXXXXX"));
            if (!probe.open())
                fehler(QStringLiteral("In den Archivordner „%1“ lässt sich nicht schreiben: %2. Es wurde nichts geändert.")
                           .arg(QDir::toNativeSeparators(archiv), probe.errorString()));
        }

        // Every file and folder of the new data folder is on the disk before
        // the marker says it is complete: one flush of the file system
        // instead of one per file.
        Dateien::SyncAlles(unfertig);
        QFile marke(unfertig + u'/' + Markierung);
        if (!marke.open(QIODevice::WriteOnly))
            fehler(QStringLiteral("Der Ordner „%1“ lässt sich nicht beschreiben.").arg(QDir::toNativeSeparators(unfertig)));
        syncFile(marke);
        marke.close();
        syncDir(unfertig);
        if (!Dateien::Umbenennen(unfertig, fertig))
            fehler(QStringLiteral("Der Ordner „%1“ lässt sich nicht umbenennen.").arg(QDir::toNativeSeparators(unfertig)));
        syncDir(eltern);
    } catch (...) {
        Dateien::Entfernen(unfertig);
        throw;
    }

    // From here on every moment leaves a complete folder that
    // WiederherstellungAufraeumen can put in place.
    if (!QFileInfo::exists(daten)) {
        if (!Dateien::Umbenennen(fertig, daten))
            fehler(QStringLiteral("Der Datenordner „%1“ lässt sich nicht anlegen.").arg(QDir::toNativeSeparators(daten)));
    } else if (Dateien::Tauschen(fertig, daten)) {
        syncDir(eltern);
        Dateien::Umbenennen(fertig, alt);  // now holds the old data
    } else {
        if (!Dateien::Umbenennen(daten, alt)) {
            Dateien::Entfernen(fertig);
            fehler(QStringLiteral("Der Datenordner „%1“ lässt sich nicht umbenennen; es wurde nichts geändert.")
                       .arg(QDir::toNativeSeparators(daten)));
        }
        Dateien::Umbenennen(fertig, daten);
    }
    syncDir(eltern);
    // The data folder is the restored one: what remains is putting the
    // archive's files in place, which the next start finishes after a crash.
    try {
        archivEinordnen(daten);
    } catch (const ESicherungsFehler &e) {
        QFile::remove(daten + u'/' + Markierung);
        fehler(QStringLiteral("Die Praxisdaten wurden wiederhergestellt, aber die Dateien des Rechnungsarchivs ließen "
                              "sich nicht vollständig in „%1“ ablegen: %2\nSie liegen noch in „%3“; das Programm "
                              "versucht es beim nächsten Start erneut.")
                   .arg(QDir::toNativeSeparators(archiv), e.Meldung(), QDir::toNativeSeparators(daten + u'/' + ArchivNeu)));
    }
    QFile::remove(daten + u'/' + Markierung);
    return QFileInfo::exists(alt) ? alt : QString();
}

QString WiederherstellenAufServer(const QString &File, const QString &Kennwort, const QString &DataFolder,
                                  const TServerSettings &Server, const TFortschritt &Fortschritt, const QString &DeliveredFolder,
                                  const QString &Arbeitsordner)
{
    // The databases are taken from a complete, checked restore in the
    // private work folder, never from the data folder while it changes.
    Dateien::TArbeitsordner temp(Arbeitsordner);
    const QString probe = temp.Datei(QStringLiteral("Daten"));
    if (!QDir().mkpath(probe))
        fehler(QStringLiteral("Im Arbeitsordner \u201E%1\u201C l\u00E4sst sich kein Ordner anlegen.").arg(QDir::toNativeSeparators(temp.Pfad())));
    Wiederherstellen(File, Kennwort, probe, Fortschritt, DeliveredFolder);
    try {
        TADOConnection server;
        server.OpenServer(Server, QString());
        Praxisumzug::TFortschritt fortschritt;
        if (Fortschritt)
            fortschritt = [&](const Praxisumzug::TFortschrittStand &stand) { return Fortschritt(stand.Zeilen, stand.ZeilenGesamt); };
        Praxisumzug::PraxisErsetzen(probe, server, fortschritt);
    } catch (const EAbort &) {
        fehler(QStringLiteral("Die Wiederherstellung wurde abgebrochen. Es wurde nichts ge\u00E4ndert."));
    } catch (const EDatabaseError &e) {
        fehler(QStringLiteral("Die Datenbanken des Praxisservers wurden nicht ersetzt: %1\nEs wurde nichts ge\u00E4ndert.").arg(e.message()));
    }
    return Wiederherstellen(File, Kennwort, DataFolder, Fortschritt, DeliveredFolder);
}

void WiederherstellungAufraeumen(const QString &DataFolder)
{
    const QString daten = absolut(DataFolder);
    const QFileInfo info(daten);
    const QDir eltern(info.path());
    const QString name = info.fileName();
    for (const QString &o : eltern.entryList({name + QStringLiteral(".wiederherstellung-unfertig-*")}, QDir::Dirs | QDir::Hidden))
        Dateien::Entfernen(eltern.filePath(o));
    for (const QString &o : eltern.entryList({name + QStringLiteral(".wiederherstellung-fertig-*")}, QDir::Dirs | QDir::Hidden)) {
        const QString pfad = eltern.filePath(o);
        const QString ts = o.mid(name.size() + QStringLiteral(".wiederherstellung-fertig-").size());
        if (!QFileInfo::exists(pfad + u'/' + Markierung)) {
            // Swapped already: this is the old data.
            Dateien::Umbenennen(pfad, eltern.filePath(name + QStringLiteral(".vor-Wiederherstellung-") + ts));
        } else if (!QFileInfo::exists(daten)) {
            Dateien::Umbenennen(pfad, daten);
        } else {
            // The swap never happened: the data folder is still the old one.
            Dateien::Entfernen(pfad);
        }
    }
    syncDir(eltern.path());
    // A restore that swapped the data folder is finished: its archive files go in place.
    archivEinordnenOderMelden(daten);
    QFile::remove(daten + u'/' + Markierung);
    syncDir(eltern.path());
}

void SicherungAufraeumen(const QStringList &Sicherungsordner, const QString &Arbeitsordner)
{
    Dateien::AbgebrocheneSicherungenEntfernen(Sicherungsordner, Arbeitsordner);
}

QStringList Rotieren(const QString &Folder, int Behalten)
{
    static const QRegularExpression muster(QStringLiteral("^KeloBackup-\\d{4}-\\d{2}-\\d{2}-\\d{4}\\.kelobak$"));
    QStringList dateien;
    for (const QString &f : QDir(Folder).entryList({QStringLiteral("KeloBackup-*.kelobak")}, QDir::Files))
        if (muster.match(f).hasMatch())
            dateien << f;
    std::sort(dateien.begin(), dateien.end());  // the name sorts by date
    QStringList geloescht;
    while (dateien.size() > std::max(Behalten, 0)) {
        const QString pfad = QDir(Folder).filePath(dateien.takeFirst());
        if (QFile::remove(pfad))
            geloescht << pfad;
    }
    return geloescht;
}

} // namespace Datensicherung
