#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

// The files around a backup and a restore, for core/Datensicherung.cpp:
// which files of a folder belong to the practice, copying and moving them so
// that a crash leaves either the whole file or none, the private work folder
// on the local disk that holds a backup's snapshots, and what a killed backup
// leaves behind. Failures throw Datensicherung::ESicherungsFehler.
namespace Datensicherung::Dateien {

// Whether any component of the relative name starts with ".": temporaries
// (of the archive, of SQLite, of a restore) and markers, never the practice's files.
bool IstVerborgen(const QString &Relativ);

// A file SQLite writes beside a database while it works on it ("-wal",
// "-shm", "-journal"; Name is its path); its content belongs to the database
// itself, whose copy through SQLite holds it.
bool IstDatenbankNebendatei(const QString &Name);

// Whether the file is an SQLite database (by its header, so that a
// "Thumbs.db" is a plain file), or a ".db" file whose content still lies in
// its write-ahead log.
bool IstDatenbank(const QString &Pfad);

// Every file of the practice below Folder, as relative "/" separated names in
// order: no hidden names, no symbolic links, no journal files of SQLite and
// no backup files. A folder that cannot be read fails instead of being left
// out silently. A missing Folder has no files.
QStringList DateienUnter(const QString &Folder);

void SyncDatei(int Handle);
void SyncOrdner(const QString &Pfad);
// Every folder below Ordner and Ordner itself: the names of what was written
// there are on the disk.
void SyncBaum(const QString &Ordner);
// Everything written below Ordner, files and folders, is on the disk: the
// file system is flushed once, or where it cannot be, each file and folder.
void SyncAlles(const QString &Ordner);
bool Umbenennen(const QString &Von, const QString &Nach);
// Exchanges two entries of the file system in one step.
bool Tauschen(const QString &A, const QString &B);
bool Entfernen(const QString &Ordner);
bool Gleich(const QString &A, const QString &B);

// Copies the database Quelle into the open database Ziel through SQLite's
// online backup in one step: the source is read under one read lock, so a
// writer waits instead of leaving a half-written state in the copy. A failure
// says the database cannot be `Taetigkeit` ("sichern", "kopieren").
void Uebertrage(const QString &Quelle, sqlite3 *Ziel, const QString &Taetigkeit = QStringLiteral("kopieren"));
// A consistent copy of a database in a file of its own.
void KopiereDatenbank(const QString &Quelle, const QString &Ziel,
                      const QString &Taetigkeit = QStringLiteral("kopieren"));

// Copies Von to Nach (made with its folders) through a hidden temporary beside
// Nach that is renamed when synchronised; a database through SQLite's backup,
// so that a write-ahead log is part of the copy. The copy is synchronised
// (unless the caller does it for many at once with SyncAlles); its folder is
// the caller's to synchronise (SyncOrdner, SyncBaum).
void Kopieren(const QString &Von, const QString &Nach, bool Synchronisieren = true);

// Moves Von to Nach: a rename, or on another file system a copy that replaces
// Nach in one step and only then the removal of Von. Repeating it after a crash
// finishes it.
void Verschieben(const QString &Von, const QString &Nach);

// The private folder where a backup's snapshots wait on the local disk:
// "kelo-sicherung-XXXXXX" below Basis (the system's temporary folder when
// empty), readable by the user alone, removed with everything in it when the
// object goes. It holds a lock for as long as the backup runs, and notes the
// unfinished file on the backup medium, so that after a kill the next start
// knows what to remove (SicherungAufraeumen).
class TArbeitsordner
{
public:
    explicit TArbeitsordner(const QString &Basis);
    ~TArbeitsordner();
    TArbeitsordner(const TArbeitsordner &) = delete;
    TArbeitsordner &operator=(const TArbeitsordner &) = delete;

    QString Pfad() const;
    QString Datei(const QString &Name) const;
    // Names the file being written on the medium; before the file exists.
    void NotiereZiel(const QString &Datei);

    // The folder its work folders are made in.
    static QString Basis(const QString &Gewaehlt);

private:
    QString FPfad;
    int FSperre = -1;
};

// See Datensicherung::SicherungAufraeumen.
void AbgebrocheneSicherungenEntfernen(const QStringList &Sicherungsordner, const QString &Arbeitsbasis);

// Locks an unfinished backup file against the clean-up of another program
// run for as long as the handle is open (where the file system allows it).
void UnfertigSperren(int Handle);

} // namespace Datensicherung::Dateien
