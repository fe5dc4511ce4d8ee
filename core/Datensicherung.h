#pragma once

#include "core/PgSession.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <stdexcept>

// Backup and restore of the practice data: every file of the data folder
// (the databases, the letters written beside the templates, the practice's
// templates, pages and pictures) and the invoice archive beside it
// (KeloPaths::archiveFolder), written into one file
// "KeloBackup-JJJJ-MM-TT-hhmm.kelobak".
//
// File format (all integers little-endian):
//
//   offset size  field
//   0      8     magic "KELOBAK\0"
//   8      4     format version (2; files of version 1 are read as well)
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
// every byte before that record. Without a key this finds accidental damage
// only: whoever changes the file can write a matching checksum.
//
// The plain text of the stream: 4 bytes manifest length, the manifest (JSON:
// program version, time, "umfang" — what the backup holds completely — and
// the parts with relative name, "bereich" for the archive's, size and
// SHA-256), then the parts' bytes one after another in the manifest's order.
// Version 1 held the databases and the data folder's "Rechnungsarchiv/" only
// (no "umfang"); version 2 holds the whole data folder and the archive.
//
// Databases are copied with SQLite's online backup API in one step, so each
// copy is one consistent state even while the program writes; never as a
// plain file copy. Snapshots that do not fit in memory wait in a private
// folder on the local disk, never on the backup medium.
//
//   TSicherungsOptionen o;
//   o.Kennwort = password;                       // empty: plain file
//   QString file = Datensicherung::Sichern(dataFolder, targetFolder, o);
//   ... close the connections ...
//   Datensicherung::Wiederherstellen(file, password, dataFolder, {}, deliveredFolder);  // throws ESicherungsFehler
//   ... open the connections again ...
//
// At every start, before anything else: SicherungAufraeumen (what a killed
// backup left; DatensicherungAutomatik.h has the variant that reads the
// settings) and WiederherstellungAufraeumen (finishes or undoes a restore).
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

// Where a part of a backup belongs: the data folder, or the invoice archive
// beside it (KeloPaths::archiveFolder).
enum class TBereich { Datenordner, Archiv };

struct TSicherungsOptionen
{
    QString Kennwort;  // empty: written unencrypted
    std::uint64_t OpsLimit = 0;  // 0: the standard limit
    std::uint64_t MemLimit = 0;
    TFortschritt Fortschritt;
    QDateTime Zeitpunkt;  // for the file name; invalid: now
    // Parts are snapshotted into memory while together they stay below this
    // many bytes, the rest through temporary files in a private work folder
    // on the local disk; -1: the standard limit (256 MB).
    std::int64_t Speichergrenze = -1;
    // The folder the private work folder is made in; empty: the system's
    // temporary folder (QStandardPaths::TempLocation).
    QString Arbeitsordner;
    // A practice on the practice server: its three databases are copied
    // from the server (Praxisumzug::PraxisInDateien, checked table by table)
    // into the private work folder and go into the backup in place of the
    // data folder's database files; the rest of the data folder as always.
    // Empty: the local files.
    TServerSettings Server;
};

struct TTeil
{
    QString Name;  // relative to its folder, "/" separated
    TBereich Bereich = TBereich::Datenordner;
    std::int64_t Groesse = 0;
    QByteArray Sha256;  // 32 bytes
};

struct TManifest
{
    QString Programmversion;
    QString Erstellt;  // ISO date and time
    QList<TTeil> Teile;
    // Whether the backup holds every file of the data folder; an older one
    // holds only its databases and "Rechnungsarchiv/".
    bool GanzerDatenordner = false;
    // Whether it holds the invoice archive beside the data folder.
    bool MitArchiv = false;
    // Encrypted: checked with the key, so no change went unnoticed. Plain:
    // its checksums find accidental damage, not a deliberate change.
    bool Verschluesselt = false;
    // Where the databases came from: "Lokale Dateien" or "Praxisserver
    // <server>/<database>" (a backup of an older version: "Lokale Dateien").
    QString Herkunft;
    bool VomPraxisserver() const { return Herkunft.startsWith(QLatin1String("Praxisserver")); }
};

// The backup's description of where its databases came from.
QString HerkunftLokal();                                   // "Lokale Dateien"
QString HerkunftServer(const TServerSettings &Server);     // "Praxisserver host/db"

// "Archiv/…" for a part of the archive, the name itself otherwise: how a
// part is named to the user.
QString Anzeigename(const TTeil &Teil);

struct TBestandteil
{
    QString Name;  // relative to its folder, "/" separated
    TBereich Bereich = TBereich::Datenordner;
    QString Pfad;  // absolute
};

// What a backup of DataFolder holds: every file of the data folder and of
// the invoice archive except hidden ones (temporaries, whose names start
// with "."), symbolic links, SQLite's journal files and backup files.
QList<TBestandteil> Bestandteile(const QString &DataFolder);

// "KeloBackup-JJJJ-MM-TT-hhmm.kelobak".
QString DateiName(const QDateTime &Zeitpunkt);

// Writes the backup into TargetFolder and returns the file's path. A file is
// first written under a temporary name and renamed when complete: a cancel
// or a failure leaves nothing behind, and nothing but the (encrypted) file
// is ever written to TargetFolder. Throws ESicherungsFehler.
QString Sichern(const QString &DataFolder, const QString &TargetFolder, const TSicherungsOptionen &Optionen);

// Reads and checks every part of the file against its manifest without
// writing anywhere; returns the manifest. Throws ESicherungsFehler.
TManifest Pruefen(const QString &File, const QString &Kennwort, const TFortschritt &Fortschritt = {});

// Whether the file is encrypted (asks for a password). Throws for a file that
// is no backup.
bool Verschluesselt(const QString &File);

// Restores the file into DataFolder: every part is written into a new folder
// beside it and checked against the manifest; what the backup never held is
// added from the data folder (all files beside the databases and
// "Rechnungsarchiv/" for a backup of version 1), and so is every file of the
// delivered data (DeliveredFolder, "Standarddaten/" beside the program) that
// the new folder lacks, the data folder's copy first. Only then the new
// folder takes the data folder's place in one step and the old one is kept as
// "<name>.vor-Wiederherstellung-<Zeitstempel>" (returned).
// Then the archive's files are put into the invoice archive: missing ones
// added, differing ones replaced (the archive's version is kept in
// "Archiv.vor-Wiederherstellung-<Zeitstempel>"); documents filed after the
// backup stay where they are.
// The connections to the data folder must be closed by the caller before and
// opened after. Throws ESicherungsFehler and then changes nothing.
QString Wiederherstellen(const QString &File, const QString &Kennwort, const QString &DataFolder,
                         const TFortschritt &Fortschritt = {}, const QString &DeliveredFolder = QString());

// A restore onto a practice on the practice server: the backup is restored
// into a private work folder first (every part checked), then the server's
// three schemas are replaced by its databases in one transaction
// (Praxisumzug::PraxisErsetzen: the old schemas renamed aside until the new
// ones are checked, so a failure leaves the server's practice as it was), and
// only then the data folder's other files are restored as by Wiederherstellen
// (returned: the folder the old data folder was kept as). A backup of local
// files may be restored onto the server this way too; the caller asks first.
// Throws ESicherungsFehler.
QString WiederherstellenAufServer(const QString &File, const QString &Kennwort, const QString &DataFolder,
                                  const TServerSettings &Server, const TFortschritt &Fortschritt = {},
                                  const QString &DeliveredFolder = QString(), const QString &Arbeitsordner = QString());

// After a crash in the middle of a restore: puts a complete restored folder
// in place when the data folder itself is missing, removes unfinished
// restore folders and finishes putting a restored archive in place. Call
// before connecting.
void WiederherstellungAufraeumen(const QString &DataFolder);

// At start: removes what killed backups left behind. Their private work
// folders (below Arbeitsordner, empty: the system's temporary folder) whose
// backup no longer runs go with the snapshots in them, and so does the
// unfinished file each names on the backup medium; in each of
// Sicherungsordner unfinished backup files ("*.kelobak.unfertig") and the
// snapshot folders (".kelobak-XXXXXX") of older versions go as well. A
// backup that still runs, in this program or another, is left alone.
void SicherungAufraeumen(const QStringList &Sicherungsordner = {}, const QString &Arbeitsordner = QString());

// Deletes the oldest "KeloBackup-*.kelobak" files in Folder so that at most
// Behalten remain; returns the deleted paths.
QStringList Rotieren(const QString &Folder, int Behalten);

} // namespace Datensicherung
