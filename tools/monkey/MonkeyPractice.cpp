/*
 * Prepares where a monkey run works and keeps it apart from the machine. TScratchFolder makes a
 * numbered folder under the temporary folder and removes it with its contents when destroyed.
 * TMonkeyPractice copies a given data folder into that scratch folder with CopyFolder and names a
 * settings file beside it, while MakeDemo copies the delivered databases and fills them with a
 * generated practice. PrepareSandbox points home, the XDG folders, PATH, the print server and the
 * working folder into one folder through the environment. CatchDesktopRequests installs URL
 * handlers that only count requests in a file-level counter read by DesktopRequests. Failures come
 * back as Error texts and return values, except what the demo generator or database code throws
 * beyond the two caught error types.
 */
#include "tools/monkey/MonkeyPractice.h"

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoDataError.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QUrl>

namespace {

// Incremented by every sink and never reset here, so DesktopRequests gives the total since the
// process started.
int gRequests = 0;

// Takes what QDesktopServices would have given to the desktop.
class TDesktopSink : public QObject
{
    Q_OBJECT
public:
    // Only these five schemes are taken over; a URL of any other scheme still goes to the desktop.
    TDesktopSink()
    {
        for (const char *Scheme : {"file", "http", "https", "mailto", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(Scheme), this, "Open");
    }
    // Unregisters the schemes so QDesktopServices keeps no handler pointing at this object once it
    // is gone.
    ~TDesktopSink() override
    {
        for (const char *Scheme : {"file", "http", "https", "mailto", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(Scheme));
    }

public slots:
    // Named by the string "Open" in setUrlHandler, so it must stay a slot of that name; the URL
    // itself is ignored.
    void Open(const QUrl &) { ++gRequests; }
};

} // namespace

TScratchFolder::TScratchFolder()
{
    // The process number and a count: unique among the runs of this machine.
    static int Count = 0;
    // A name that mkdir cannot create moves on to the next count. After 1000 failed tries FPath
    // stays empty and isValid is false. The static Count makes a second folder in the same process
    // take the next number.
    for (int Try = 0; Try < 1000 && FPath.isEmpty(); ++Try) {
        const QString Name = QStringLiteral("kelo-monkey-%1-%2").arg(QCoreApplication::applicationPid()).arg(++Count);
        if (QDir(QDir::tempPath()).mkdir(Name))
            FPath = QDir(QDir::tempPath()).filePath(Name);
    }
}

TScratchFolder::~TScratchFolder()
{
    // Only a folder this object created is removed; an invalid scratch folder removes nothing.
    if (!FPath.isEmpty())
        QDir(FPath).removeRecursively();
}

QString TScratchFolder::filePath(const QString &Name) const { return QDir(FPath).filePath(Name); }

QDate TMonkeyPractice::DemoStart() { return QDate(2025, 1, 1); }

// The reference day is derived from DemoStart by TDemoOptions, not from the machine's clock.
QDate TMonkeyPractice::DemoToday() { return TDemoOptions{1, 10, DemoStart()}.today(); }

QString TMonkeyPractice::MakeDemo(const QString &Folder, int Patients, QString &Error)
{
    // The absolute path is both used and returned, so it stays right after PrepareSandbox changes
    // the working folder.
    const QString Target = QDir(Folder).absolutePath();
    // QFile::copy does not overwrite, so a Folder that already holds one of the delivered files
    // makes this fail.
    if (!CopyFolder(QStringLiteral(KELO_STANDARDDATEN_DIR), Target)) {
        Error = QStringLiteral("Die Standarddaten \u201E%1\u201C lassen sich nicht nach \u201E%2\u201C kopieren.")
                    .arg(QStringLiteral(KELO_STANDARDDATEN_DIR), Target);
        return QString();
    }
    try {
        // Data is the practice database the generator writes into; Language is the German language
        // database, read only to build the catalog together with Data.
        TADOConnection Data, Language;
        Data.Open(QDir(Target).filePath(QStringLiteral("KeloData.db")));
        Language.Open(QDir(Target).filePath(QStringLiteral("DEU/KeloLng.db")));
        TDemoPracticeGenerator(Data, TDemoCatalog::read(Data, Language), {1, Patients, DemoStart()}).run();
    } catch (const EDemoDataError &Failure) {
        Error = Failure.message();
        return QString();
    } catch (const EDatabaseError &Failure) {
        Error = Failure.message();
        return QString();
    }
    return Target;
}

TMonkeyPractice::TMonkeyPractice(const QString &Source)
{
    // FScratch is built before this body runs; without a folder there is nothing to copy into, and
    // FReady stays false.
    if (!FScratch.isValid()) {
        FError = QStringLiteral("Es l\u00E4sst sich kein Arbeitsordner anlegen.");
        return;
    }
    // The copy lies in "Daten" under the scratch folder, the same path DataFolder returns.
    FReady = CopyFolder(QDir(Source).absolutePath(), FScratch.filePath(QStringLiteral("Daten")));
    if (!FReady)
        FError = QStringLiteral("Der Datenordner \u201E%1\u201C l\u00E4sst sich nicht kopieren.").arg(Source);
}

QString TMonkeyPractice::DataFolder() const { return FScratch.filePath(QStringLiteral("Daten")) + QLatin1Char('/'); }

QString TMonkeyPractice::SettingsFile() const { return FScratch.filePath(QStringLiteral("KeloProfessional.ini")); }

bool CopyFolder(const QString &Source, const QString &Target)
{
    // Target and any missing parents are created first; a Source that is not a folder fails before
    // anything is made.
    if (!QFileInfo(Source).isDir() || !QDir().mkpath(Target))
        return false;
    // Hidden entries are included so dot files of the data folder are copied too.
    QDirIterator Entries(Source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (Entries.hasNext()) {
        const QString Path = Entries.next();
        // The part of the path below Source is appended to Target: Source "/a/b" and entry
        // "/a/b/DEU/x.db" give Target + "/DEU/x.db".
        const QString Copy = Target + Path.mid(Source.size());
        if (Entries.fileInfo().isDir()) {
            if (!QDir().mkpath(Copy))
                return false;
            continue;
        }
        // The first failed copy ends the walk with false and leaves what was copied so far.
        if (!QFile::copy(Path, Copy))
            return false;
        // The delivered databases of a build may be read-only; the copy is worked on.
        QFile::setPermissions(Copy, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

// The mkpath results are not checked; a folder that cannot be made shows up later, when the
// program uses it.
void PrepareSandbox(const QString &Folder)
{
    const QDir Home(Folder);
    for (const char *Sub : {"Dokumente", ".config", ".local/share", ".cache", "bin"})
        Home.mkpath(QString::fromLatin1(Sub));
    // These variables only take effect for code that reads them afterwards, hence before the
    // application object exists.
    qputenv("HOME", QFile::encodeName(Home.absolutePath()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(Home.filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(Home.filePath(QStringLiteral(".cache"))));
    // The documents folder the program offers for letters, PDFs and backups.
    QFile Dirs(Home.filePath(QStringLiteral(".config/user-dirs.dirs")));
    // The file is replaced if present; when it cannot be written, the documents folder is left to
    // the platform default.
    if (Dirs.open(QIODevice::WriteOnly))
        Dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // An empty PATH: no word processor, mail program, browser or converter.
    qputenv("PATH", QFile::encodeName(Home.filePath(QStringLiteral("bin"))));
    // No print server: a print dialog finds no printer to send pages to.
    qputenv("CUPS_SERVER", QFile::encodeName(Home.filePath(QStringLiteral("kein-cups.sock"))));
    // A folder typed without a path lands here, not where the tool was started.
    QDir::setCurrent(Home.absolutePath());
}

// The caller owns the sink; requests are counted only while it lives.
std::unique_ptr<QObject> CatchDesktopRequests()
{
    return std::make_unique<TDesktopSink>();
}

int DesktopRequests() { return gRequests; }

#include "MonkeyPractice.moc"
