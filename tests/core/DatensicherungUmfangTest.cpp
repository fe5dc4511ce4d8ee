// What a backup holds and what a restore leaves: everything the practice
// would lose with its disk goes into the file (the data folder with its
// letters, templates and pages, and the invoice archive beside it), and a
// restore never takes away what the backup did not hold, least of all the
// delivered theory and help pages and templates.
#include "tests/core/DatensicherungTestHilfen.h"
#include "tests/support/DeliveredData.h"

#include "core/ErsterStart.h"
#include "core/KeloPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <iostream>
#include <random>

using namespace Datensicherung;
using namespace SicherungTest;

namespace {

const QString Standarddaten = QStringLiteral(KELO_STANDARDDATEN_DIR);

// How many files lie below Folder/Rel (hidden ones left out).
int Anzahl(const QString &Folder, const QString &Rel)
{
    int n = 0;
    QDirIterator it(Folder + "/" + Rel, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// Relative name → size of every file below Folder (databases by name only:
// a copy through SQLite may differ in size, not in data).
QMap<QString, qint64> Verzeichnis(const QString &Folder)
{
    QMap<QString, qint64> out;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out.insert(QDir(Folder).relativeFilePath(it.filePath()), it.fileName().endsWith(".db") ? -1 : it.fileInfo().size());
    }
    return out;
}

QStringList Teilnamen(const TManifest &m)
{
    QStringList out;
    for (const TTeil &t : m.Teile)
        out << Anzeigename(t);
    out.sort();
    return out;
}

// A practice on a copy of the delivered data: its letters beside the
// templates, a template and a picture of its own, and invoices and reminders
// in the archive beside the data folder.
class DatensicherungPraxis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Daten = Dir.filePath("Praxis/Daten");
        Archiv = Dir.filePath("Praxis/Archiv");
        Ziel = Dir.filePath("USB-Stick");
        ASSERT_NO_FATAL_FAILURE(CopyDeliveredData(Daten));
        ASSERT_EQ(KeloPaths::archiveFolder(Daten), Archiv);
        WriteFile(Daten + "/DEU/Templates/Patientenbrief (1).odt", "Brief an Frau Albers");
        WriteFile(Daten + "/DEU/Templates/Patientenbrief (2).odt", "Brief an Herrn Brandt");
        WriteFile(Daten + "/DEU/Templates/Patientenbrief.TXT", "Datenquelle");
        WriteFile(Daten + "/DEU/Templates/Eigene Vorlage.odt", "Vorlage der Praxis");
        WriteFile(Daten + "/DEU/Kelo-Hilfe/Bilder/Praxisschild.png", "Bild der Praxis");
        Exec(Daten + "/KeloData.db", "CREATE TABLE Probe (Wert TEXT); INSERT INTO Probe VALUES ('gesichert');");
        WriteFile(Archiv + "/Rechnungen/2026/R-0001.pdf", "%PDF Rechnung 1");
        WriteFile(Archiv + "/Rechnungen/2026/R-0002-Mahnung1.pdf", "%PDF Mahnung zu Rechnung 2");
    }
    QTemporaryDir Dir;
    QString Daten, Archiv, Ziel;
};

// ------------------------------------------------------------ what goes into the file

TEST(DatensicherungUmfang, HoldsEveryFileOfThePracticeAndTheArchiveButNoTemporaries)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString daten = Dir.filePath("Daten");
    const QString archiv = Dir.filePath("Archiv");
    MachePraxis(daten, 3);
    WriteFile(daten + "/DEU/Templates/Patientenbrief.odt", "Vorlage");
    WriteFile(daten + "/DEU/Templates/Patientenbrief (1).odt", "Brief");
    WriteFile(daten + "/DEU/Templates/Thumbs.db", "kein SQLite, nur ein Name");
    WriteFile(daten + "/DEU/Kelo-Hilfe/Bilder/Praxisschild.png", "Bild");
    WriteFile(archiv + "/Rechnungen/2026/R-0002.pdf", "Rechnung");
    WriteFile(archiv + "/Mahnungen/R-0001-Mahnung1.pdf", "Mahnung");
    // Left out: temporaries and markers (hidden), SQLite's own side files,
    // backup files, links that point elsewhere.
    WriteFile(archiv + "/Rechnungen/2026/.R-0003.pdf.neu", "noch nicht gebucht");
    WriteFile(archiv + "/.zwischen/R-0004.pdf", "noch nicht gebucht");
    WriteFile(daten + "/.kelo-write-probe-abc", "");
    WriteFile(daten + "/KeloData.db-shm", "gemeinsamer Speicher");
    WriteFile(daten + "/Alte Sicherung.kelobak", "eine Sicherung in der Sicherung");
    WriteFile(Dir.filePath("Anderswo/fremd.pdf"), "fremd");
    ASSERT_TRUE(QFile::link(Dir.filePath("Anderswo/fremd.pdf"), archiv + "/Rechnungen/Verweis.pdf"));
    ASSERT_TRUE(QFile::link(Dir.filePath("Anderswo"), daten + "/DEU/Verweisordner"));

    const QString datei = Sichern(daten, Dir.filePath("S"), Schnell(Kennwort));
    const TManifest m = Pruefen(datei, Kennwort);
    EXPECT_TRUE(m.GanzerDatenordner);
    EXPECT_TRUE(m.MitArchiv);
    EXPECT_TRUE(m.Verschluesselt);
    EXPECT_EQ(Teilnamen(m), (QStringList{"Archiv/Mahnungen/R-0001-Mahnung1.pdf", "Archiv/Rechnungen/2026/R-0002.pdf",
                                         "DEU/Kelo-Hilfe/Bilder/Praxisschild.png", "DEU/KeloLng.db",
                                         "DEU/Templates/Patientenbrief (1).odt", "DEU/Templates/Patientenbrief.odt",
                                         "DEU/Templates/Thumbs.db", "KeloData.db", "KeloPicture.db",
                                         "Rechnungsarchiv/2026/R-0001.pdf"}));
    // The practice's own database comes first.
    EXPECT_EQ(m.Teile.first().Name, "KeloData.db");

    const QString zurueck = Dir.filePath("Zurueck/Daten");
    Wiederherstellen(datei, Kennwort, zurueck);
    EXPECT_EQ(ReadFile(Dir.filePath("Zurueck/Archiv/Mahnungen/R-0001-Mahnung1.pdf")), "Mahnung");
    EXPECT_EQ(ReadFile(zurueck + "/DEU/Templates/Thumbs.db"), "kein SQLite, nur ein Name");
    EXPECT_EQ(ReadFile(zurueck + "/DEU/Templates/Patientenbrief (1).odt"), "Brief");
}

// The practice's files are all there after a restore, whether it replaces a
// running practice or comes to a new computer.
TEST_F(DatensicherungPraxis, ARestoreOverTheRunningPracticeLeavesPagesTemplatesAndLettersAndBringsBackTheArchive)
{
    const auto gesichert = Inhalt(Daten);
    const auto archivGesichert = Inhalt(Archiv);
    const QString datei = Sichern(Daten, Ziel, Schnell(Kennwort));

    // After the backup: a letter deleted, a page lost, an invoice deleted
    // and a reminder changed, the database changed; a new invoice filed.
    QFile::remove(Daten + "/DEU/Templates/Patientenbrief (2).odt");
    QDir(Daten + "/DEU/TCM-Theorie/Grundlagen").removeRecursively();
    QFile::remove(Archiv + "/Rechnungen/2026/R-0001.pdf");
    WriteFile(Archiv + "/Rechnungen/2026/R-0002-Mahnung1.pdf", "%PDF Mahnung, später neu gedruckt");
    WriteFile(Archiv + "/Rechnungen/2026/R-0003.pdf", "%PDF Rechnung 3, nach der Sicherung");
    Exec(Daten + "/KeloData.db", "UPDATE Probe SET Wert='geändert'");

    const QString alt = Wiederherstellen(datei, Kennwort, Daten, {}, Standarddaten);
    EXPECT_EQ(Inhalt(Daten), gesichert);
    EXPECT_EQ(Rows(Daten + "/KeloData.db", "SELECT Wert FROM Probe"), QStringList{"gesichert"});
    for (const char *rel : {"DEU/TCM-Theorie", "DEU/Kelo-Hilfe", "DEU/Templates"})
        EXPECT_GE(Anzahl(Daten, rel), Anzahl(Standarddaten, rel)) << rel;
    EXPECT_GT(Anzahl(Daten, "DEU/TCM-Theorie/Grundlagen"), 0);
    EXPECT_EQ(ReadFile(Daten + "/DEU/Templates/Patientenbrief (2).odt"), "Brief an Herrn Brandt");

    // Every archived document of the backup is back; the one filed later
    // stays; the archive's other version of the reminder is kept aside.
    auto archivJetzt = Inhalt(Archiv);
    EXPECT_TRUE(archivJetzt.contains("Rechnungen/2026/R-0003.pdf"));
    archivJetzt.remove("Rechnungen/2026/R-0003.pdf");
    EXPECT_EQ(archivJetzt, archivGesichert);
    const QStringList beiseite = QDir(Dir.filePath("Praxis")).entryList({"Archiv.vor-Wiederherstellung-*"}, QDir::Dirs);
    ASSERT_EQ(beiseite.size(), 1);
    EXPECT_EQ(ReadFile(Dir.filePath("Praxis/" + beiseite.first() + "/Rechnungen/2026/R-0002-Mahnung1.pdf")),
              "%PDF Mahnung, später neu gedruckt");
    EXPECT_FALSE(QFileInfo::exists(Daten + "/.kelo-archiv-neu"));
    EXPECT_TRUE(QFileInfo(alt).fileName().startsWith("Daten.vor-Wiederherstellung-"));
    EXPECT_FALSE(QFileInfo::exists(alt + "/DEU/Templates/Patientenbrief (2).odt")) << "the old folder is the old one";
}

TEST_F(DatensicherungPraxis, AfterTheDiskIsLostARestoreOnANewInstallationBringsBackEverything)
{
    const auto gesichert = Inhalt(Daten);
    const auto archivGesichert = Inhalt(Archiv);
    const QString datei = Sichern(Daten, Ziel, Schnell(Kennwort));
    ASSERT_TRUE(QDir(Daten).removeRecursively());
    ASSERT_TRUE(QDir(Archiv).removeRecursively());

    // The new installation's first start makes a fresh data folder.
    ASSERT_EQ(ErsterStart::PrepareDataFolder(Daten, Standarddaten), ErsterStart::TErgebnis::Kopiert);
    Wiederherstellen(datei, Kennwort, Daten, {}, Standarddaten);
    EXPECT_EQ(Inhalt(Daten), gesichert);
    EXPECT_EQ(Inhalt(Archiv), archivGesichert);
}

// ------------------------------------------------------------ kill during a restore

// A child restores two backups of the practice in turn and is killed at
// random moments. After the clean-up at the next start the data folder is
// one of the two whole, pages, templates and letters included; the archive
// holds that backup's documents and keeps the others'; the folders kept
// beside hold only whole states.
TEST_F(DatensicherungPraxis, AKillDuringARestoreLosesNeitherPagesNorLettersNorArchivedDocuments)
{
    const QString a = Sichern(Daten, Ziel, Schnell(Kennwort));
    const auto inhaltA = Inhalt(Daten);
    const auto archivA = Inhalt(Archiv);
    const auto listeA = Verzeichnis(Daten);
    Exec(Daten + "/KeloData.db", "UPDATE Probe SET Wert='B'");
    WriteFile(Daten + "/DEU/Templates/Patientenbrief (3).odt", "Brief an Frau Claasen");
    QFile::remove(Daten + "/DEU/Templates/Patientenbrief (1).odt");
    WriteFile(Archiv + "/Rechnungen/2026/R-0001.pdf", "%PDF Rechnung 1, B-Fassung");
    WriteFile(Archiv + "/Rechnungen/2026/R-0004.pdf", "%PDF Rechnung 4");
    TSicherungsOptionen o = Schnell(Kennwort);
    o.Zeitpunkt = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    const QString b = Sichern(Daten, Ziel, o);
    const auto inhaltB = Inhalt(Daten);
    const auto archivB = Inhalt(Archiv);
    ASSERT_NE(inhaltA, inhaltB);
    const auto listeB = Verzeichnis(Daten);

    std::mt19937 zufall(20260315);
    std::uniform_int_distribution<int> pauseMikrosekunden(0, 600000);
    const int runden = KillRunden(4);
    int sahA = 0, sahB = 0, archivNachgeholt = 0, alteOrdner = 0, archivBeiseite = 0;
    for (int kill = 0; kill < runden; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess child;
        child.start(QStringLiteral(RESTORE_KILL_CHILD), {a, b, Kennwort, Daten, Standarddaten});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(60000));
        QThread::usleep(static_cast<unsigned long>(pauseMikrosekunden(zufall)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();

        archivNachgeholt += QFileInfo::exists(Daten + "/.kelo-archiv-neu");
        WiederherstellungAufraeumen(Daten);
        const auto jetzt = Inhalt(Daten);
        ASSERT_TRUE(jetzt == inhaltA || jetzt == inhaltB) << QStringList(jetzt.keys()).join(", ").toStdString();
        sahA += jetzt == inhaltA;
        sahB += jetzt == inhaltB;
        const auto &archivSoll = jetzt == inhaltA ? archivA : archivB;
        const auto archivJetzt = Inhalt(Archiv);
        for (auto it = archivSoll.begin(); it != archivSoll.end(); ++it)
            EXPECT_EQ(archivJetzt.value(it.key()), it.value()) << it.key().toStdString();
        for (auto it = archivJetzt.begin(); it != archivJetzt.end(); ++it)
            EXPECT_TRUE(it.value() == archivA.value(it.key()) || it.value() == archivB.value(it.key()))
                << it.key().toStdString();
        // Beside them: only whole old data folders (each with the files of A or
        // B, the newest read through) and the archive's own versions.
        const QStringList nachbarn =
            QDir(Dir.filePath("Praxis")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        const QStringList alteDaten = nachbarn.filter(QRegularExpression("^Daten\\.vor-Wiederherstellung-"));
        for (const QString &e : nachbarn) {
            const QString pfad = Dir.filePath("Praxis/" + e);
            if (e == "Daten" || e == "Archiv")
                continue;
            if (e.startsWith("Daten.vor-Wiederherstellung-")) {
                if (e == alteDaten.last()) {
                    const auto alt = Inhalt(pfad);
                    EXPECT_TRUE(alt == inhaltA || alt == inhaltB) << e.toStdString();
                } else {
                    const auto liste = Verzeichnis(pfad);
                    EXPECT_TRUE(liste == listeA || liste == listeB) << e.toStdString();
                }
                ++alteOrdner;
            } else if (e.startsWith("Archiv.vor-Wiederherstellung-")) {
                const auto beiseite = Inhalt(pfad);
                for (auto it = beiseite.begin(); it != beiseite.end(); ++it)
                    EXPECT_TRUE(it.value() == archivA.value(it.key()) || it.value() == archivB.value(it.key()))
                        << e.toStdString() << "/" << it.key().toStdString();
                ++archivBeiseite;
            } else {
                ADD_FAILURE() << "left beside the data folder: " << e.toStdString();
            }
            QDir(pfad).removeRecursively();
        }
    }
    EXPECT_GT(sahA + sahB, 0);
    std::cout << "[ Zaehlung ] " << runden << " Kills beim Wiederherstellen: " << sahA << "x Stand A, " << sahB
              << "x Stand B, jedes Mal vollständig; " << archivNachgeholt
              << "x das Einordnen ins Archiv beim Start nachgeholt; " << alteOrdner << " alte Datenordner und "
              << archivBeiseite << " beiseitegelegte Archivfassungen, alle ganz" << std::endl;
}

// A restore killed after the data folder changed places, while the
// archive's files were being put in place: the next start finishes it.
TEST(DatensicherungArchivNachholen, TheNextStartPutsTheRestoredDocumentsInPlace)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString daten = Dir.filePath("Daten");
    const QString archiv = Dir.filePath("Archiv");
    const QString neu = daten + "/.kelo-archiv-neu";
    WriteFile(daten + "/KeloData.db.txt", "wiederhergestellt");
    WriteFile(neu + "/Rechnungen/2026/R-0001.pdf", "gesichert 1");
    WriteFile(neu + "/Rechnungen/2026/R-0002.pdf", "gesichert 2");
    WriteFile(neu + "/Mahnungen/R-0002-Mahnung1.pdf", "gesicherte Mahnung");
    // In the archive: another version of R-0001, R-0002 already moved in
    // before the kill, a document filed after the backup, and a file where
    // the restored documents need a folder.
    WriteFile(archiv + "/Rechnungen/2026/R-0001.pdf", "später neu gedruckt");
    WriteFile(archiv + "/Rechnungen/2026/R-0002.pdf", "gesichert 2");
    WriteFile(archiv + "/Rechnungen/2026/R-0003.pdf", "nach der Sicherung");
    WriteFile(archiv + "/Mahnungen", "eine Datei im Weg");

    WiederherstellungAufraeumen(daten);
    EXPECT_FALSE(QFileInfo::exists(neu));
    EXPECT_EQ(ReadFile(daten + "/KeloData.db.txt"), "wiederhergestellt");
    EXPECT_EQ(ReadFile(archiv + "/Rechnungen/2026/R-0001.pdf"), "gesichert 1");
    EXPECT_EQ(ReadFile(archiv + "/Rechnungen/2026/R-0002.pdf"), "gesichert 2");
    EXPECT_EQ(ReadFile(archiv + "/Rechnungen/2026/R-0003.pdf"), "nach der Sicherung");
    EXPECT_EQ(ReadFile(archiv + "/Mahnungen/R-0002-Mahnung1.pdf"), "gesicherte Mahnung");
    const QStringList beiseite = QDir(Dir.path()).entryList({"Archiv.vor-Wiederherstellung-*"}, QDir::Dirs);
    ASSERT_EQ(beiseite.size(), 1);
    const QString b = Dir.filePath(beiseite.first());
    EXPECT_EQ(Inhalt(b), (QMap<QString, QByteArray>{
                             {"Mahnungen", QCryptographicHash::hash("eine Datei im Weg", QCryptographicHash::Sha256)},
                             {"Rechnungen/2026/R-0001.pdf",
                              QCryptographicHash::hash("später neu gedruckt", QCryptographicHash::Sha256)}}));
    // Done: a second start changes nothing.
    const auto vorher = Inhalt(Dir.path());
    WiederherstellungAufraeumen(daten);
    EXPECT_EQ(Inhalt(Dir.path()), vorher);
}

// ------------------------------------------------------------ backups of the older version

// An older version's backup held the databases and "Rechnungsarchiv/" in the
// data folder only; a restore of it must not take the rest away.
class DatensicherungAlteSicherung : public DatensicherungPraxis
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatensicherungPraxis::SetUp());
        WriteFile(Daten + "/Rechnungsarchiv/2025/R-0009.pdf", "%PDF nach der alten Sicherung");
        // The older state of the databases, as that backup held them.
        const QString stand = Dir.filePath("Stand");
        QDir().mkpath(stand + "/DEU");
        for (const char *db : {"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"})
            ASSERT_TRUE(QFile::copy(Daten + "/" + db, stand + "/" + db));
        QFile::setPermissions(stand + "/KeloData.db", QFile::ReadOwner | QFile::WriteOwner);
        Exec(stand + "/KeloData.db", "UPDATE Probe SET Wert='aus der alten Sicherung'");
        AlteDatenbank = Datenbankinhalt(stand + "/KeloData.db");
        Datei = Dir.filePath("KeloBackup-2025-12-01-1800.kelobak");
        WriteFile(Datei, UnverschluesselteDatei(1, {{"KeloData.db", ReadFile(stand + "/KeloData.db"), ""},
                                                    {"KeloPicture.db", ReadFile(stand + "/KeloPicture.db"), ""},
                                                    {"DEU/KeloLng.db", ReadFile(stand + "/DEU/KeloLng.db"), ""},
                                                    {"Rechnungsarchiv/2025/R-0008.pdf", "%PDF alte Rechnung", ""}}));
    }
    // The data folder without what the old backup held.
    QMap<QString, QByteArray> Uebrige(const QString &Ordner)
    {
        auto inhalt = Inhalt(Ordner);
        for (const QString &rel : inhalt.keys())
            if (rel.endsWith(".db") || rel.startsWith("Rechnungsarchiv/"))
                inhalt.remove(rel);
        return inhalt;
    }
    QString Datei;
    QByteArray AlteDatenbank;
};

TEST_F(DatensicherungAlteSicherung, KeepsThePagesTemplatesAndLettersItNeverHeld)
{
    const auto uebrige = Uebrige(Daten);
    const auto archiv = Inhalt(Archiv);
    const TManifest m = Pruefen(Datei, QString());
    EXPECT_FALSE(m.GanzerDatenordner);
    EXPECT_FALSE(m.MitArchiv);

    Wiederherstellen(Datei, QString(), Daten, {}, Standarddaten);
    EXPECT_EQ(Datenbankinhalt(Daten + "/KeloData.db"), AlteDatenbank);
    EXPECT_EQ(Uebrige(Daten), uebrige);
    for (const char *rel : {"DEU/TCM-Theorie", "DEU/Kelo-Hilfe", "DEU/Templates"})
        EXPECT_GE(Anzahl(Daten, rel), Anzahl(Standarddaten, rel)) << rel;
    EXPECT_EQ(ReadFile(Daten + "/DEU/Templates/Patientenbrief (1).odt"), "Brief an Frau Albers");
    // What it held completely is as it held it.
    EXPECT_EQ(QDir(Daten + "/Rechnungsarchiv/2025").entryList(QDir::Files), QStringList{"R-0008.pdf"});
    EXPECT_EQ(Inhalt(Archiv), archiv) << "the archive beside the data folder was not part of it";
}

// A data folder an earlier restore had already stripped of its pages gets
// them back from the delivered data.
TEST_F(DatensicherungAlteSicherung, MakesAgainTheDeliveredPagesTheDataFolderLost)
{
    for (const char *rel : {"DEU/TCM-Theorie", "DEU/Kelo-Hilfe"})
        ASSERT_TRUE(QDir(Daten + "/" + rel).removeRecursively());
    QFile::remove(Daten + "/DEU/Templates/Rundbrief.odt");
    const QByteArray eigenerBrief = ReadFile(Daten + "/DEU/Templates/Patientenbrief (1).odt");

    Wiederherstellen(Datei, QString(), Daten, {}, Standarddaten);
    for (const char *rel : {"DEU/TCM-Theorie", "DEU/Kelo-Hilfe"})
        EXPECT_EQ(Inhalt(Daten + "/" + rel), Inhalt(Standarddaten + "/" + rel)) << rel;
    EXPECT_EQ(ReadFile(Daten + "/DEU/Templates/Rundbrief.odt"), ReadFile(Standarddaten + "/DEU/Templates/Rundbrief.odt"));
    EXPECT_EQ(ReadFile(Daten + "/DEU/Templates/Patientenbrief (1).odt"), eigenerBrief);
    EXPECT_EQ(Datenbankinhalt(Daten + "/KeloData.db"), AlteDatenbank) << "the backup's database, not the delivered one";
}

// ------------------------------------------------------------ a relative data folder

TEST(DatensicherungRelativ, ABackupOfARelativeDataFolderIsWholeAndRestoresThere)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString vorher = QDir::currentPath();
    const auto zurueck = qScopeGuard([&] { QDir::setCurrent(vorher); });
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    MachePraxis("Praxis/Daten", 5);
    WriteFile("Praxis/Archiv/Rechnungen/2026/R-0001.pdf", "Rechnung");
    WriteFile("Praxis/Daten/DEU/Templates/Patientenbrief (1).odt", "Brief");
    const auto gesichert = Inhalt(Dir.filePath("Praxis/Daten"));

    const QString datei = Sichern("Praxis/Daten", "Sicherungen", Schnell(Kennwort));
    EXPECT_TRUE(QFileInfo(datei).isAbsolute()) << datei.toStdString();
    EXPECT_EQ(Pruefen(datei, Kennwort).Teile.size(), 6);
    Exec("Praxis/Daten/KeloData.db", "DELETE FROM Patienten");
    QFile::remove("Praxis/Archiv/Rechnungen/2026/R-0001.pdf");
    Wiederherstellen(datei, Kennwort, "Praxis/Daten");
    EXPECT_EQ(Inhalt(Dir.filePath("Praxis/Daten")), gesichert);
    EXPECT_EQ(ReadFile(Dir.filePath("Praxis/Archiv/Rechnungen/2026/R-0001.pdf")), "Rechnung");
}

} // namespace
