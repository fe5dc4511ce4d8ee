/*
 * Handles the file side of a backup on a POSIX system. It collects the practice's files, copies
 * each one through a hidden temporary that is renamed into place, flushes data with fsync or
 * syncfs, and copies SQLite databases through SQLite's online backup. TArbeitsordner makes a
 * private work folder under a draft name, takes an flock on its ".sperre" file and only then
 * renames it. The held lock marks a running backup, and the "ziel" note names its unfinished file
 * on the medium. AbgebrocheneSicherungenEntfernen uses both: a work folder whose lock can be taken
 * belonged to a killed run, and its leftovers are removed, while files of running backups are
 * kept.
 */
#include "core/DatensicherungDateien.h"

#include "core/Datensicherung.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Datensicherung::Dateien {

namespace {

// Every failure helper ends here; [[noreturn]] lets callers go on after it without a return.
[[noreturn]] void fehler(const QString &text) { throw ESicherungsFehler(text); }

QString nativ(const QString &pfad) { return QDir::toNativeSeparators(pfad); }

// A 1 MiB buffer size, used by Gleich and by the plain file copy.
constexpr int Block = 1024 * 1024;
const QString ArbeitsordnerMuster = QStringLiteral("kelo-sicherung-");
const QString SperrName = QStringLiteral(".sperre");
// A work folder while it is being made, before it holds its lock.
const QString EntwurfMuster = QStringLiteral(".kelo-sicherung-neu-");
const QString ZielNotiz = QStringLiteral("ziel");
const QString UnfertigEndung = QStringLiteral(".kelobak.unfertig");

// The comparison ignores case, so "X.KELOBAK" and unfinished files also count as backup files.
bool istSicherungsdatei(const QString &name)
{
    return name.endsWith(QStringLiteral(".kelobak"), Qt::CaseInsensitive)
           || name.endsWith(UnfertigEndung, Qt::CaseInsensitive);
}

// Recurses depth-first: a folder's own files come first in name order, then each subfolder's
// contents in name order. For example, "z.txt" beside a folder "a" holding "b.txt" gives "z.txt",
// then "a/b.txt".
void sammle(const QString &wurzel, const QString &relativ, QStringList &out)
{
    const QString ordner = relativ.isEmpty() ? wurzel : wurzel + u'/' + relativ;
    const QFileInfo info(ordner);
    // Listing the entries of a folder needs execute permission as well as read permission.
    if (!info.isReadable() || !info.isExecutable())
        fehler(QStringLiteral("Der Ordner „%1“ lässt sich nicht lesen. Bitte geben Sie Ihrem Benutzer Leserechte für "
                              "diesen Ordner; ohne ihn wäre die Datensicherung unvollständig.")
                   .arg(nativ(ordner)));
    const QFileInfoList eintraege = QDir(ordner).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    QStringList unterordner;
    for (const QFileInfo &e : eintraege) {
        const QString name = e.fileName();
        // Hidden folders are skipped with everything inside them, and symbolic links are skipped
        // whether they point at files or folders.
        if (name.startsWith(u'.') || e.isSymLink())
            continue;
        const QString rel = relativ.isEmpty() ? name : relativ + u'/' + name;
        if (e.isDir()) {
            unterordner << rel;
        } else if (e.isFile() && !istSicherungsdatei(name) && !IstDatenbankNebendatei(e.filePath())) {
            out << rel;
        }
    }
    for (const QString &u : unterordner)
        sammle(wurzel, u, out);
}

// O_CLOEXEC keeps a started child process from inheriting the descriptor, and with it any flock
// held on it.
int oeffne(const QString &pfad, int flags, mode_t modus = 0600)
{
    return ::open(QFile::encodeName(pfad).constData(), flags | O_CLOEXEC, modus);
}

QString liesNotiz(const QString &pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Reads at most 64 KiB. A missing note gives an empty string, which the clean-up treats as no
    // target.
    return QString::fromUtf8(f.read(64 * 1024));
}

// Removes a work folder with its lock file last: a removal cut short (the
// program killed meanwhile) leaves the lock file beside what is left, so the
// next clean-up still knows the folder for a work folder and takes it.
void entferneArbeitsordner(const QString &pfad)
{
    const QDir ordner(pfad);
    for (const QFileInfo &e :
         ordner.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // The lock file is skipped here and removed only after everything else.
        if (e.fileName() == SperrName)
            continue;
        if (e.isDir() && !e.isSymLink())
            QDir(e.filePath()).removeRecursively();
        else
            QFile::remove(e.filePath());
    }
    QFile::remove(ordner.filePath(SperrName));
    // rmdir fails without effect if anything is left, which leaves the folder for a later
    // clean-up.
    QDir().rmdir(pfad);
}

// Removes an unfinished backup file unless its backup still runs (it holds
// the file's lock, or its work folder says so).
void entferneUnfertig(const QString &pfad)
{
    // Only regular files with the unfinished ending are touched, never links or folders.
    if (!pfad.endsWith(UnfertigEndung, Qt::CaseInsensitive) || !QFileInfo(pfad).isFile()
        || QFileInfo(pfad).isSymLink())
        return;
    const int fd = oeffne(pfad, O_RDONLY);
    if (fd < 0)
        return;
    // Only EWOULDBLOCK, meaning another descriptor holds the lock, keeps the file; any other flock
    // failure falls through to removal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return;
    }
    // The file is removed while this lock is held and closed afterwards.
    QFile::remove(pfad);
    ::close(fd);
}

} // namespace

bool IstVerborgen(const QString &Relativ)
{
    // "a/.x/b" is hidden because one component starts with a dot; "a.b/c" is not.
    for (const QString &teil : Relativ.split(u'/'))
        if (teil.startsWith(u'.'))
            return true;
    return false;
}

bool IstDatenbankNebendatei(const QString &Name)
{
    // Captures the base name: "praxis.db-wal" gives "praxis.db". "mj" followed by nine hex digits
    // is the pattern of SQLite's super-journal names.
    static const QRegularExpression muster(QStringLiteral("^(.+)-(wal|shm|journal|mj[0-9A-Fa-f]{9})$"));
    const QRegularExpressionMatch m = muster.match(Name);
    // A name such as "notes-journal" beside a file that is not a database stays a plain file.
    return m.hasMatch() && QFileInfo(m.captured(1)).isFile() && IstDatenbank(m.captured(1));
}

bool IstDatenbank(const QString &Pfad)
{
    QFile f(Pfad);
    // These 16 bytes are the standard SQLite file header.
    if (f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16))
        return true;
    // A ".db" file without that header still counts when a non-empty "-wal" file lies beside it.
    return Pfad.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive) && QFileInfo(Pfad + QStringLiteral("-wal")).size() > 0;
}

QStringList DateienUnter(const QString &Folder)
{
    QStringList out;
    // A missing path, or a path that is not a folder, gives an empty list.
    if (QFileInfo(Folder).isDir())
        sammle(QDir::cleanPath(Folder), QString(), out);
    return out;
}

void SyncDatei(int Handle)
{
    ::fsync(Handle);
}

void SyncOrdner(const QString &Pfad)
{
    const int fd = oeffne(Pfad, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void SyncBaum(const QString &Ordner)
{
    // Visits subfolders at every depth, including hidden ones; the root is flushed last.
    QDirIterator it(Ordner, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        SyncOrdner(it.next());
    SyncOrdner(Ordner);
}

void SyncAlles(const QString &Ordner)
{
    const int fd = oeffne(Ordner, O_RDONLY | O_DIRECTORY);
    // syncfs flushes the whole file system holding Ordner in one call; if the open or syncfs
    // fails, each file and folder is flushed instead.
    const bool ganz = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (ganz)
        return;
    QDirIterator it(Ordner, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const int datei = oeffne(it.next(), O_RDONLY);
        if (datei >= 0) {
            ::fsync(datei);
            ::close(datei);
        }
    }
    SyncBaum(Ordner);
}

bool Umbenennen(const QString &Von, const QString &Nach)
{
    return ::rename(QFile::encodeName(Von).constData(), QFile::encodeName(Nach).constData()) == 0;
}

bool Tauschen(const QString &A, const QString &B)
{
    // RENAME_EXCHANGE needs both names to exist and swaps them in one step.
    return ::renameat2(AT_FDCWD, QFile::encodeName(A).constData(), AT_FDCWD, QFile::encodeName(B).constData(),
                       RENAME_EXCHANGE)
           == 0;
}

bool Entfernen(const QString &Ordner)
{
    return QDir(Ordner).removeRecursively();
}

bool Gleich(const QString &A, const QString &B)
{
    QFile a(A), b(B);
    // A failed open or a size difference gives false without comparing any content.
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    std::vector<char> pa(Block), pb(Block);
    for (;;) {
        const qint64 n = a.read(pa.data(), Block);
        const qint64 m = b.read(pb.data(), Block);
        // Reads of different lengths count as different, and a negative count is a read error.
        if (n != m || n < 0)
            return false;
        if (n == 0)
            return true;
        if (std::memcmp(pa.data(), pb.data(), size_t(n)) != 0)
            return false;
    }
}

void Uebertrage(const QString &Quelle, sqlite3 *Ziel, const QString &Taetigkeit)
{
    const auto nicht = [&](const QString &grund) {
        fehler(QStringLiteral("Die Datenbank „%1“ lässt sich nicht %2: %3").arg(nativ(Quelle), Taetigkeit, grund));
    };
    sqlite3 *src = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing source fails instead of becoming an empty
    // database.
    if (sqlite3_open_v2(QFile::encodeName(Quelle).constData(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message is taken before close; sqlite3_open_v2 can hand back a handle even on
        // failure, and that handle must be closed.
        const QString grund = QString::fromUtf8(sqlite3_errmsg(src));
        sqlite3_close_v2(src);
        nicht(grund);
    }
    // Waits up to 5 seconds for locks inside each SQLite call.
    sqlite3_busy_timeout(src, 5000);
    // Pages read through a mapping instead of one system call each: the
    // copy is the largest part of a backup's time.
    sqlite3_exec(src, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    // A null result means the backup could not start; the reason then sits on Ziel's handle.
    sqlite3_backup *b = sqlite3_backup_init(Ziel, "main", src, "main");
    int rc = SQLITE_ERROR;
    QString grund;
    if (b) {
        // A step of -1 copies all pages at once. On BUSY or LOCKED it retries every 50 ms, up to
        // 600 times, which adds about 30 s on top of the busy timeout.
        for (int versuch = 0; versuch < 600; ++versuch) {
            rc = sqlite3_backup_step(b, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            sqlite3_sleep(50);
        }
        sqlite3_backup_finish(b);
        // sqlite3_errstr describes the last step's result code.
        grund = QString::fromUtf8(sqlite3_errstr(rc));
    } else {
        grund = QString::fromUtf8(sqlite3_errmsg(Ziel));
    }
    sqlite3_close_v2(src);
    // Only SQLITE_DONE means every page was copied.
    if (rc != SQLITE_DONE)
        nicht(grund);
}

void KopiereDatenbank(const QString &Quelle, const QString &Ziel, const QString &Taetigkeit)
{
    sqlite3 *dst = nullptr;
    // Ziel is created if missing; the backup then replaces its content.
    if (sqlite3_open_v2(QFile::encodeName(Ziel).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        const QString grund = QString::fromUtf8(sqlite3_errmsg(dst));
        sqlite3_close_v2(dst);
        fehler(QStringLiteral("Die Datenbank „%1“ lässt sich nicht %2: %3").arg(nativ(Quelle), Taetigkeit, grund));
    }
    // The copy is a temporary file read right after or synchronised by the
    // caller: no journal and no waiting for the disk here.
    sqlite3_exec(dst, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // The target handle is closed before the failure goes on, so no handle stays open.
    try {
        Uebertrage(Quelle, dst, Taetigkeit);
    } catch (...) {
        sqlite3_close_v2(dst);
        throw;
    }
    sqlite3_close_v2(dst);
}

void Kopieren(const QString &Von, const QString &Nach, bool Synchronisieren)
{
    const QFileInfo ziel(Nach);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(ziel.path()))
        fehler(QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.").arg(nativ(ziel.path())));
    // One name per target: a copy cut short by a crash is overwritten by the next.
    const QString zwischen = ziel.path() + QStringLiteral("/.kelo-kopie-") + ziel.fileName();
    // Removes a leftover temporary from a copy that was cut short earlier.
    QFile::remove(zwischen);
    // Each failure removes the temporary first, so a failed copy leaves nothing beside Nach.
    const auto nichtKopierbar = [&](const QString &grund) {
        QFile::remove(zwischen);
        fehler(QStringLiteral("Die Datei „%1“ lässt sich nicht nach „%2“ kopieren: %3").arg(nativ(Von), nativ(Nach), grund));
    };
    // A database is copied through SQLite so that its write-ahead log is included; it is reopened
    // only to flush it.
    if (IstDatenbank(Von)) {
        KopiereDatenbank(Von, zwischen);
        QFile k(zwischen);
        if (!k.open(QIODevice::ReadWrite))
            nichtKopierbar(k.errorString());
        if (Synchronisieren)
            SyncDatei(k.handle());
    } else {
        QFile q(Von), k(zwischen);
        // Unbuffered, so each read and write goes straight to the system in Block-sized pieces.
        if (!q.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            nichtKopierbar(q.errorString());
        if (!k.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            nichtKopierbar(k.errorString());
        std::vector<char> puffer(Block);
        for (;;) {
            const qint64 n = q.read(puffer.data(), Block);
            if (n < 0)
                nichtKopierbar(q.errorString());
            if (n == 0)
                break;
            // A short write counts as a failure.
            if (k.write(puffer.data(), n) != n)
                nichtKopierbar(k.errorString());
        }
        if (Synchronisieren)
            SyncDatei(k.handle());
    }
    // rename replaces an existing Nach in one step, so a crash leaves either the old Nach or the
    // complete new one.
    if (!Umbenennen(zwischen, Nach))
        nichtKopierbar(QString::fromLocal8Bit(std::strerror(errno)));
}

void Verschieben(const QString &Von, const QString &Nach)
{
    if (Umbenennen(Von, Nach))
        return;
    // Only a move across file systems (EXDEV) falls back to copying; any other rename error is
    // thrown.
    if (errno != EXDEV)
        fehler(QStringLiteral("„%1“ lässt sich nicht nach „%2“ verschieben: %3")
                   .arg(nativ(Von), nativ(Nach), QString::fromLocal8Bit(std::strerror(errno))));
    if (QFileInfo(Von).isDir()) {
        // Each file is copied and flushed, and the folder names are flushed with SyncBaum; only
        // then is the source removed.
        for (const QString &rel : DateienUnter(Von))
            Kopieren(Von + u'/' + rel, Nach + u'/' + rel);
        SyncBaum(Nach);
        Entfernen(Von);
        return;
    }
    Kopieren(Von, Nach);
    // The copy's name must be on the disk before the original goes.
    SyncOrdner(QFileInfo(Nach).path());
    // After a crash before this line, repeating the call copies again over Nach and then removes
    // Von.
    QFile::remove(Von);
}

// ---------------------------------------------------------------- work folder

QString TArbeitsordner::Basis(const QString &Gewaehlt)
{
    // An empty choice means the system's temporary folder. The result is absolute and cleaned, so
    // "/tmp/./x/" becomes "/tmp/x", and every run names the same base the same way.
    const QString basis = Gewaehlt.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation) : Gewaehlt;
    return QDir::cleanPath(QFileInfo(basis).absoluteFilePath());
}

TArbeitsordner::TArbeitsordner(const QString &Gewaehlt)
{
    const QString basis = Basis(Gewaehlt);
    const auto geht = [&](const QString &grund) {
        fehler(QStringLiteral("Im Ordner „%1“ auf diesem Rechner lässt sich kein Arbeitsordner für die Datensicherung "
                              "anlegen: %2")
                   .arg(nativ(basis), grund));
    };
    if (!QDir().mkpath(basis))
        geht(QStringLiteral("der Ordner lässt sich nicht anlegen."));
    // The folder is made and locked under a name the clean-up of another
    // backup leaves alone while it is young, and only then given the name of
    // a work folder: the clean-up never sees a work folder without its lock.
    for (int versuch = 0; versuch < 20 && FSperre < 0; ++versuch) {
        // Up to 20 attempts; the loop ends as soon as a lock is held.
        QByteArray entwurf = QFile::encodeName(basis + u'/' + EntwurfMuster + QStringLiteral("XXXXXX"));
        // mkdtemp replaces the XXXXXX in place in the buffer, which is why it is a writable
        // QByteArray.
        if (!::mkdtemp(entwurf.data()))
            geht(QString::fromLocal8Bit(std::strerror(errno)));
        const QString angelegt = QFile::decodeName(entwurf);
        // mkdtemp made the folder for this user alone (0700).
        const int fd = oeffne(angelegt + u'/' + SperrName, O_RDWR | O_CREAT | O_EXCL);
        // O_EXCL creates a new lock file. If the file cannot be made or locked, the draft is
        // removed and the constructor fails.
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const QString grund = QString::fromLocal8Bit(std::strerror(errno));
            if (fd >= 0)
                ::close(fd);
            Entfernen(angelegt);
            geht(grund);
        }
        // Keeps the six random characters, so ".kelo-sicherung-neu-Ab3xYz" becomes
        // "kelo-sicherung-Ab3xYz".
        const QString pfad = basis + u'/' + ArbeitsordnerMuster + angelegt.right(6);
        const QByteArray ziel = QFile::encodeName(pfad);
        // RENAME_NOREPLACE refuses an existing target with EEXIST.
        int umbenannt = ::renameat2(AT_FDCWD, entwurf.constData(), AT_FDCWD, ziel.constData(), RENAME_NOREPLACE);
        // A file system that cannot refuse to replace: a random name is
        // hardly ever taken, and then rename refuses a folder that is not empty.
        if (umbenannt != 0 && errno == EINVAL)
            umbenannt = ::rename(entwurf.constData(), ziel.constData());
        if (umbenannt != 0) {
            const int grund = errno;
            ::close(fd);
            Entfernen(angelegt);
            // A name clash removes this draft and tries a new random name; any other error fails.
            if (grund == EEXIST || grund == ENOTEMPTY)
                continue;
            geht(QString::fromLocal8Bit(std::strerror(grund)));
        }
        // The descriptor stays open for the object's lifetime, because the flock lives as long as
        // the descriptor does.
        FPfad = pfad;
        FSperre = fd;
    }
    // Reached only when all 20 attempts met a name that was already taken.
    if (FSperre < 0)
        geht(QStringLiteral("jeder neue Name ist schon vergeben."));
}

TArbeitsordner::~TArbeitsordner()
{
    // The lock goes last: until the folder is gone it is this run's.
    entferneArbeitsordner(FPfad);
    ::close(FSperre);
}

QString TArbeitsordner::Pfad() const
{
    return FPfad;
}

QString TArbeitsordner::Datei(const QString &Name) const
{
    return FPfad + u'/' + Name;
}

void TArbeitsordner::NotiereZiel(const QString &Datei)
{
    // Truncates any earlier note and writes the target path as UTF-8, which liesNotiz reads back.
    QFile f(TArbeitsordner::Datei(ZielNotiz));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Datei.toUtf8()) != Datei.toUtf8().size())
        fehler(QStringLiteral("Im Arbeitsordner „%1“ lässt sich nichts schreiben: %2")
                   .arg(nativ(FPfad), f.errorString()));
}

// The result is not checked; where the file system has no flock, the file stays unlocked.
void UnfertigSperren(int Handle)
{
    ::flock(Handle, LOCK_EX | LOCK_NB);
}

void AbgebrocheneSicherungenEntfernen(const QStringList &Sicherungsordner, const QString &Arbeitsbasis)
{
    // Uses the same normalisation as the constructor, so both name the same base folder.
    const QString basis = TArbeitsordner::Basis(Arbeitsbasis);
    QSet<QString> laufend;
    QStringList ordner = Sicherungsordner;
    const QFileInfoList arbeitsordner = QDir(basis).entryInfoList(
        {ArbeitsordnerMuster + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : arbeitsordner) {
        // Only folders owned by the current user are touched.
        if (info.isSymLink() || info.ownerId() != ::getuid())
            continue;
        const QString pfad = info.absoluteFilePath();
        const int fd = oeffne(pfad + u'/' + SperrName, O_RDWR);
        if (fd < 0) {
            // Made but never locked: empty, and rmdir leaves it alone otherwise.
            QDir().rmdir(pfad);
            continue;
        }
        // The note is read before the lock test, so both branches have it.
        const QString ziel = liesNotiz(pfad + u'/' + ZielNotiz);
        // A lock held elsewhere means that backup still runs; its target is remembered so the
        // sweep below keeps that file.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            if (!ziel.isEmpty())
                laufend.insert(QDir::cleanPath(ziel));
            continue;
        }
        // Its backup was killed: the snapshots go, and so does the file it
        // left unfinished on the medium.
        if (!ziel.isEmpty()) {
            // The noted file's folder joins the list, so the sweep below also covers that medium.
            entferneUnfertig(QDir::cleanPath(ziel));
            ordner << QFileInfo(ziel).path();
        }
        // The lock stays held while the folder is removed and is released only afterwards.
        entferneArbeitsordner(pfad);
        ::close(fd);
    }
    // A folder left while it was being made holds nothing of the practice;
    // while young it may be another backup's that is about to take its name.
    const QDateTime alt = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QFileInfo &info : QDir(basis).entryInfoList({EntwurfMuster + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot
                                                                                        | QDir::Hidden | QDir::NoSymLinks)) {
        if (info.ownerId() != ::getuid() || info.lastModified().toUTC() > alt)
            continue;
        const int fd = oeffne(info.absoluteFilePath() + u'/' + SperrName, O_RDWR);
        // A draft goes if it has no lock file or if its lock can be taken; a draft whose lock is
        // held stays.
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            Entfernen(info.absoluteFilePath());
        if (fd >= 0)
            ::close(fd);
    }
    // Exactly six letters or digits after ".kelobak-"; a name like ".kelobak-abc" is left alone.
    static const QRegularExpression schnappschuesse(QStringLiteral("^\\.kelobak-[A-Za-z0-9]{6}$"));
    QSet<QString> gesehen;
    for (const QString &o : ordner) {
        if (o.isEmpty() || !QFileInfo(o).isDir())
            continue;
        const QString pfad = QDir::cleanPath(QFileInfo(o).absoluteFilePath());
        // Paths are compared after normalisation, so "/m/x" and "/m/x/" are swept once.
        if (gesehen.contains(pfad))
            continue;
        gesehen.insert(pfad);
        const QDir dir(pfad);
        // Snapshot folders an older version made beside its backup files.
        for (const QFileInfo &e :
             dir.entryInfoList({QStringLiteral(".kelobak-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!e.isSymLink() && schnappschuesse.match(e.fileName()).hasMatch())
                Entfernen(e.absoluteFilePath());
        // Files noted by running backups are skipped; entferneUnfertig also refuses any file whose
        // lock is held.
        for (const QFileInfo &e : dir.entryInfoList({u'*' + UnfertigEndung}, QDir::Files | QDir::Hidden))
            if (!laufend.contains(QDir::cleanPath(e.absoluteFilePath())))
                entferneUnfertig(e.absoluteFilePath());
    }
}

} // namespace Datensicherung::Dateien
