#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <stdexcept>

// Backup and restore of the practice data: the practice database, the picture
// database, every language database below the data folder and the invoice
// archive folder ("Rechnungsarchiv/"), written into one file
// "KeloBackup-JJJJ-MM-TT-hhmm.kelobak".
//
// File format (all integers little-endian):
//
//   offset size  field
//   0      8     magic "KELOBAK\0"
//   8      4     format version (1)
//   12     4     flags: bit 0 = encrypted
//   16     16    Argon2id salt                         (zero when plain)
//   32     8     Argon2id operations limit             (zero when plain)
//   40     8     Argon2id memory limit in bytes        (zero when plain)
//   48     24    secretstream header (xchacha20poly1305, zero when plain)
//   72           the stream: records [4 bytes length][length bytes]
//
// Encrypted: each record is one crypto_secretstream_xchacha20poly1305 message
// of at most 64 KiB of plain text; the first message authenticates the whole
// 72-byte file header as additional data, the last carries TAG_FINAL and
// nothing may follow it. The key comes from the password with Argon2id
// (crypto_pwhash); salt and limits are in the header so a file stays readable
// when the defaults change.
// Plain (only after the user accepted the warning): the records hold the
// plain text, and the file ends in a record of 32 bytes, the SHA-256 of
// every byte before that record, so that damage is found just the same.
//
// The plain text of the stream: 4 bytes manifest length, the manifest (JSON:
// program version, time, parts with relative name, size and SHA-256), then
// the parts' bytes one after another in the manifest's order.
//
// Databases are copied with SQLite's online backup API in one step, so each
// copy is one consistent state even while the program writes; never as a
// plain file copy.
//
//   TSicherungsOptionen o;
//   o.Kennwort = password;                       // empty: plain file
//   QString file = Datensicherung::Sichern(dataFolder, targetFolder, o);
//   ... close the connections ...
//   Datensicherung::Wiederherstellen(file, password, dataFolder);  // throws ESicherungsFehler
//   ... open the connections again ...
namespace Datensicherung {

// A German message for the user; nothing has been changed when it is thrown
// by a restore.
class ESicherungsFehler : public std::runtime_error
{
public:
    explicit ESicherungsFehler(const QString &Meldung);
    QString Meldung() const { return FMeldung; }

private:
    QString FMeldung;
};

// Argon2id limits: "moderate" for real files. Tests pass the minimum so they
// stay fast; the reader takes whatever the header says within sane bounds.
extern const std::uint64_t KennwortOpsLimitStandard;
extern const std::uint64_t KennwortMemLimitStandard;
// Files asking for more than this are refused instead of exhausting memory.
extern const std::uint64_t KennwortMemLimitHoechstens;
// The smallest limits libsodium accepts (for tests only).
extern const std::uint64_t KennwortOpsLimitMinimum;
extern const std::uint64_t KennwortMemLimitMinimum;

// Derives a key from the password as every encrypted backup and restore
// does once (0: the standard limits) and forgets it again: the fixed cost
// that comes before the first byte, for measurements.
void SchluesselAbleiten(const QString &Kennwort, std::uint64_t OpsLimit = 0, std::uint64_t MemLimit = 0);

// Overwrites the characters of a password held in Kennwort and empties it.
// A text still shared with another copy (an edit field's) is only let go:
// writing to it would copy it first and wipe only the copy.
void KennwortVergessen(QString &Kennwort);

// Return false to cancel. Done and Total count bytes of the plain stream.
using TFortschritt = std::function<bool(std::int64_t Done, std::int64_t Total)>;

struct TSicherungsOptionen
{
    QString Kennwort;  // empty: written unencrypted
    std::uint64_t OpsLimit = 0;  // 0: the standard limit
    std::uint64_t MemLimit = 0;
    TFortschritt Fortschritt;
    QDateTime Zeitpunkt;  // for the file name; invalid: now
    // Databases are snapshotted into memory while together they stay below
    // this many bytes, the rest through temporary files; -1: the standard limit.
    std::int64_t Speichergrenze = -1;
};

struct TTeil
{
    QString Name;  // relative to the data folder, "/" separated
    std::int64_t Groesse = 0;
    QByteArray Sha256;  // 32 bytes
};

struct TManifest
{
    QString Programmversion;
    QString Erstellt;  // ISO date and time
    QList<TTeil> Teile;
};

// The relative names of what a backup of DataFolder holds.
QStringList Bestandteile(const QString &DataFolder);

// "KeloBackup-JJJJ-MM-TT-hhmm.kelobak".
QString DateiName(const QDateTime &Zeitpunkt);

// Writes the backup into TargetFolder and returns the file's path. A file is
// first written under a temporary name and renamed when complete: a cancel
// or a failure leaves nothing behind. Throws ESicherungsFehler.
QString Sichern(const QString &DataFolder, const QString &TargetFolder, const TSicherungsOptionen &Optionen);

// Reads and checks every part of the file against its manifest without
// writing anywhere; returns the manifest. Throws ESicherungsFehler.
TManifest Pruefen(const QString &File, const QString &Kennwort, const TFortschritt &Fortschritt = {});

// Whether the file is encrypted (asks for a password). Throws for a file that
// is no backup.
bool Verschluesselt(const QString &File);

// Restores the file into DataFolder: every part is written into a new folder
// beside it and checked against the manifest; only then the new folder takes
// the data folder's place in one step and the old one is kept as
// "<name>.vor-Wiederherstellung-<Zeitstempel>" (returned). The connections to
// the data folder must be closed by the caller before and opened after.
// Throws ESicherungsFehler and then changes nothing.
QString Wiederherstellen(const QString &File, const QString &Kennwort, const QString &DataFolder,
                         const TFortschritt &Fortschritt = {});

// After a crash in the middle of a restore: puts a complete restored folder
// in place when the data folder itself is missing, and removes unfinished
// restore folders. Call before connecting.
void WiederherstellungAufraeumen(const QString &DataFolder);

// Deletes the oldest "KeloBackup-*.kelobak" files in Folder so that at most
// Behalten remain; returns the deleted paths.
QStringList Rotieren(const QString &Folder, int Behalten);

} // namespace Datensicherung
