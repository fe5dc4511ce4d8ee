/*
 * Builds this build's Debian package with cpack and checks it in two ways. The first test reads
 * the archive listing and the control fields for the expected files and library dependencies. The
 * second unpacks the package and starts the program with a fresh HOME. That start must create the
 * data and settings in the user's folders, exit with code 0 on SIGTERM, leave the unpacked tree
 * unchanged and reuse the same database on a second start. Starte runs helper processes with
 * merged output and a time limit. PaketDatei uses a lock file so that test processes build or
 * reuse one package. FaengtSigterm reads the kernel's signal mask to tell when the program handles
 * termination.
 */
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>

namespace {

// ExitCode stays -1 after a timeout or a crash, so a check against 0 fails in both cases.
struct TLauf
{
    int ExitCode = -1;
    QString Ausgabe;
};

// An empty Ordner keeps the test's own working directory.
TLauf Starte(const QString &Programm, const QStringList &Argumente, const QString &Ordner = QString())
{
    QProcess Prozess;
    // Merged channels put the error stream into Ausgabe as well, so the assertion messages show
    // it.
    Prozess.setProcessChannelMode(QProcess::MergedChannels);
    if (!Ordner.isEmpty())
        Prozess.setWorkingDirectory(Ordner);
    Prozess.start(Programm, Argumente);
    TLauf Lauf;
    // 540000 ms is nine minutes. On timeout the process is killed and reaped, and Ausgabe holds
    // only a note with the program name, not its output.
    if (!Prozess.waitForFinished(540000)) {
        Prozess.kill();
        Prozess.waitForFinished();
        Lauf.Ausgabe = QStringLiteral("nicht beendet: ") + Programm;
        return Lauf;
    }
    // An abnormal exit counts as -1 rather than as the code QProcess reports for it.
    Lauf.ExitCode = Prozess.exitStatus() == QProcess::NormalExit ? Prozess.exitCode() : -1;
    Lauf.Ausgabe = QString::fromLocal8Bit(Prozess.readAll());
    return Lauf;
}

// The package of this build, made once for every test of the run (each runs
// as a process of its own) and again when the program is newer.
QString PaketDatei(QString &Fehler)
{
    // KELO_BINARY_DIR is a string macro joined to the literal by adjacent-literal concatenation.
    const QString Ordner = QStringLiteral(KELO_BINARY_DIR "/testtmp/paket");
    QDir().mkpath(Ordner);
    // The lock file sits beside the folder, not in it, so the *.deb listings never see it. lock()
    // blocks while another test process holds it, and the lock is released when Sperre goes out of
    // scope on each return.
    QLockFile Sperre(Ordner + QStringLiteral(".lock"));
    // A stale time of 0 turns off the age check, so a long cpack run in another process is not
    // taken for an abandoned lock.
    Sperre.setStaleLockTime(0);
    if (!Sperre.lock()) {
        Fehler = QStringLiteral("Sperre nicht erhalten");
        return QString();
    }
    const QDateTime Programm = QFileInfo(QStringLiteral(KELO_PROGRAMM)).lastModified();
    // QDir::Time sorts newest first, so first() is the latest package.
    const QStringList Vorhanden = QDir(Ordner).entryList({QStringLiteral("*.deb")}, QDir::Files, QDir::Time);
    // The package is reused only when it is strictly newer than the program binary, so relinking
    // the program forces a new package.
    if (!Vorhanden.isEmpty() && QFileInfo(Ordner + '/' + Vorhanden.first()).lastModified() > Programm)
        return Ordner + '/' + Vorhanden.first();
    // Old packages are removed first so that the check after cpack can demand exactly one *.deb.
    for (const QString &Alt : Vorhanden)
        QFile::remove(Ordner + '/' + Alt);
    const TLauf Lauf = Starte(QStringLiteral(KELO_CPACK), {QStringLiteral("-G"), QStringLiteral("DEB"),
                                                            QStringLiteral("-B"), Ordner},
                              QStringLiteral(KELO_BINARY_DIR));
    const QStringList Neu = QDir(Ordner).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // A failed cpack, or zero or several packages, returns empty with cpack's output in Fehler,
    // and SetUp turns that into a failed assertion.
    if (Lauf.ExitCode != 0 || Neu.size() != 1) {
        Fehler = Lauf.Ausgabe;
        return QString();
    }
    return Ordner + '/' + Neu.first();
}

// Whether the process has its own handler for SIGTERM yet (Linux: the
// "SigCgt" mask of /proc/<pid>/status).
bool FaengtSigterm(qint64 Pid)
{
    // A status file that is missing or unreadable, for example after the process has exited,
    // counts as not caught.
    QFile Status(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!Status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &Zeile : Status.readAll().split('\n'))
        if (Zeile.startsWith("SigCgt:"))
            return (Zeile.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1U;
    return false;
}

class Paket : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skips rather than fails, because both tests read the package with dpkg-deb.
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
            GTEST_SKIP() << "dpkg-deb fehlt: kein Debian-Paket zu prüfen";
        QString Fehler;
        FDatei = PaketDatei(Fehler);
        // An ASSERT in SetUp stops the test before its body runs.
        ASSERT_FALSE(FDatei.isEmpty()) << Fehler.toStdString();
    }

    QString Feld(const QString &Name) const
    {
        // dpkg-deb -f prints a single control field, and trimming drops the trailing newline.
        return Starte(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), FDatei, Name}).Ausgabe.trimmed();
    }

    QString FDatei;
};

// What the desktop and the package manager need, where they look for it.
TEST_F(Paket, HoldsTheProgramItsDataAndWhatTheDesktopNeeds)
{
    // -c lists the archive in tar verbose form, with the path at the end of each line.
    const TLauf Inhalt = Starte(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), FDatei});
    ASSERT_EQ(Inhalt.ExitCode, 0) << Inhalt.Ausgabe.toStdString();
    // Files must be followed by a newline, so "kelo-demodata" cannot match inside
    // "kelo-demodata.1.gz". A path ending in '/' gets no newline, so it also passes when only
    // entries below that directory are listed.
    for (const char *Pfad :
         {"./usr/bin/KeloProfessional", "./usr/bin/kelo-demodata",
          "./usr/share/keloprofessional/Standarddaten/KeloData.db",
          "./usr/share/keloprofessional/Standarddaten/KeloPicture.db",
          "./usr/share/keloprofessional/Standarddaten/DEU/KeloLng.db",
          "./usr/share/keloprofessional/Standarddaten/DEU/Templates/",
          "./usr/share/applications/de.keloprofessional.KeloProfessional.desktop",
          "./usr/share/metainfo/de.keloprofessional.KeloProfessional.metainfo.xml",
          "./usr/share/mime/packages/keloprofessional.xml",
          "./usr/share/icons/hicolor/scalable/apps/keloprofessional.svg",
          "./usr/share/man/man1/KeloProfessional.1.gz", "./usr/share/man/man1/kelo-demodata.1.gz",
          "./usr/share/doc/keloprofessional/copyright", "./usr/share/doc/keloprofessional/changelog.gz"})
        EXPECT_TRUE(Inhalt.Ausgabe.contains(QString::fromLatin1(Pfad) + (QString::fromLatin1(Pfad).endsWith('/') ? "" : "\n")))
            << Pfad;
    // Nothing of the build or the tests.
    EXPECT_FALSE(Inhalt.Ausgabe.contains(QStringLiteral("_tests"))) << Inhalt.Ausgabe.toStdString();
    EXPECT_FALSE(Inhalt.Ausgabe.contains(QStringLiteral("/include/")));

    EXPECT_EQ(Feld(QStringLiteral("Package")), QStringLiteral("keloprofessional"));
    // The dependencies come from the libraries the programs link.
    const QString Abhaengig = Feld(QStringLiteral("Depends"));
    // Matched by substring, so version constraints in Depends do not affect the check.
    for (const char *Bibliothek : {"libqt6widgets6", "libqt6printsupport6", "libsqlite3-0", "libsodium23", "libical3",
                                   "libzip4", "libc6"})
        EXPECT_TRUE(Abhaengig.contains(QString::fromLatin1(Bibliothek))) << Bibliothek << " in " << Abhaengig.toStdString();
}

// Started from the package's place with a fresh home folder: the practice is
// made in the user's folders from the delivered data, the installed files
// stay as they were, the end by the session (SIGTERM) is a clean one, and the
// second start opens the same practice.
TEST_F(Paket, AnInstalledProgramKeepsThePracticeInTheUsersFolders)
{
    QTemporaryDir Wurzel;
    ASSERT_TRUE(Wurzel.isValid());
    // -x only extracts files, so no maintainer scripts run and the test needs no root.
    const TLauf Entpackt = Starte(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), FDatei, Wurzel.filePath("root")});
    ASSERT_EQ(Entpackt.ExitCode, 0) << Entpackt.Ausgabe.toStdString();
    const QString Usr = Wurzel.filePath(QStringLiteral("root/usr"));
    // Takes a sorted snapshot of every path below usr, hidden ones included, so two snapshots
    // compare equal regardless of iteration order. Only names are compared, not contents or times.
    auto Dateien = [&Usr] {
        QStringList Liste;
        QDirIterator It(Usr, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (It.hasNext())
            Liste << It.next();
        Liste.sort();
        return Liste;
    };
    const QStringList Installiert = Dateien();
    const QString Home = Wurzel.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(Home));
    // With HOME replaced and the XDG variables removed, these are the default XDG places for data
    // and settings under the fresh home.
    const QString Daten = Home + QStringLiteral("/.local/share/KeloProfessional/Daten");
    const QString Einstellungen = Home + QStringLiteral("/.config/KeloProfessional/KeloProfessional.ini");

    // SCOPED_TRACE tags each failure with the number of the start.
    auto StarteUndBeende = [&](int Nr) {
        SCOPED_TRACE(Nr);
        QProcess Programm;
        QProcessEnvironment Umgebung = QProcessEnvironment::systemEnvironment();
        Umgebung.insert(QStringLiteral("HOME"), Home);
        Umgebung.remove(QStringLiteral("XDG_DATA_HOME"));
        Umgebung.remove(QStringLiteral("XDG_CONFIG_HOME"));
        // The offscreen platform lets the GUI start without a display.
        Umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Programm.setProcessEnvironment(Umgebung);
        Programm.setProcessChannelMode(QProcess::MergedChannels);
        // A relative path would resolve into Home, so the later checks beside the binary catch
        // only paths built from the program's own location.
        Programm.setWorkingDirectory(Home);
        Programm.start(Usr + QStringLiteral("/bin/KeloProfessional"), {});
        ASSERT_TRUE(Programm.waitForStarted());
        // The session may end it as soon as it listens for the end; the data
        // folder is made after that.
        QElapsedTimer Uhr;
        Uhr.start();
        // Polls every 200 ms for up to 120 s until the database, the ini and a SIGTERM handler all
        // exist. waitForFinished serves as the sleep and returns early if the program dies, and
        // the state test then ends the loop.
        while (!(QFileInfo(Daten + QStringLiteral("/KeloData.db")).isFile() && QFileInfo(Einstellungen).isFile()
                 && FaengtSigterm(Programm.processId()))
               && Programm.state() == QProcess::Running && Uhr.elapsed() < 120000)
            Programm.waitForFinished(200);
        // If the program ended during the wait, its output is printed.
        ASSERT_EQ(Programm.state(), QProcess::Running) << Programm.readAll().toStdString();
        // terminate sends SIGTERM on Unix, the same signal a session sends at its end.
        Programm.terminate();
        const bool Beendet = Programm.waitForFinished(120000);
        // Kills a program that hangs after SIGTERM before the assertion leaves the lambda.
        if (!Beendet)
            Programm.kill();
        ASSERT_TRUE(Beendet);
        const QString Ausgabe = QString::fromLocal8Bit(Programm.readAll());
        EXPECT_EQ(Programm.exitStatus(), QProcess::NormalExit) << Ausgabe.toStdString();
        EXPECT_EQ(Programm.exitCode(), 0) << Ausgabe.toStdString();
    };

    // The first start is on an empty home, so the data must be copied in from the package.
    StarteUndBeende(1);
    for (const char *Datei : {"/KeloData.db", "/KeloPicture.db", "/DEU/KeloLng.db"})
        EXPECT_TRUE(QFileInfo(Daten + QString::fromLatin1(Datei)).isFile()) << Datei;
    EXPECT_TRUE(QFileInfo(Daten + QStringLiteral("/DEU/Templates")).isDir());
    EXPECT_TRUE(QFileInfo(Einstellungen).isFile());
    // The unpacked tree stands for the installed files and must not change.
    EXPECT_EQ(Dateien(), Installiert) << "the installed files must stay untouched";
    EXPECT_FALSE(QFileInfo(Usr + QStringLiteral("/bin/Daten")).exists());
    EXPECT_FALSE(QFileInfo(Usr + QStringLiteral("/bin/KeloProfessional.ini")).exists());

    // The second start uses the practice of the first, not a fresh copy.
    struct stat Vorher = {};
    // Compares the inode before and after the second start. A file that was deleted and copied
    // again would normally get a new inode.
    ASSERT_EQ(::stat(QFile::encodeName(Daten + QStringLiteral("/KeloData.db")).constData(), &Vorher), 0);
    StarteUndBeende(2);
    struct stat Nachher = {};
    ASSERT_EQ(::stat(QFile::encodeName(Daten + QStringLiteral("/KeloData.db")).constData(), &Nachher), 0);
    EXPECT_EQ(Vorher.st_ino, Nachher.st_ino);
    EXPECT_EQ(Dateien(), Installiert);
}

} // namespace
