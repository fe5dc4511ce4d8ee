// An encrypted backup puts nothing of the practice on the backup medium but
// the encrypted file: snapshots that do not fit in memory wait in a private
// folder on the local disk, which goes on every way out; what a killed
// backup leaves there and on the medium goes at the next start.
#include "tests/core/DatensicherungTestHilfen.h"

#include "core/DatensicherungAutomatik.h"
#include "core/DatensicherungDateien.h"
#include "core/KeloPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <atomic>
#include <iostream>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace Datensicherung;
using namespace SicherungTest;

namespace {

const QList<QByteArray> Marken{"Klartext-Marke-Patientin", "Klartext-Marke-Rechnung", "Klartext-Marke-Brief"};

// A practice whose every kind of file carries a text that must never be
// found in the clear on the medium; the archive lies beside the data folder.
void MacheMarkiertePraxis(const QString &Daten)
{
    MachePraxis(Daten, 30);
    Exec(Daten + "/KeloData.db", "INSERT INTO Patienten (Nachname) VALUES ('Klartext-Marke-Patientin')");
    // Large enough to be a part of its own above a small memory limit.
    Exec(Daten + "/KeloPicture.db", "INSERT INTO Bilder (Bild) VALUES (randomblob(300000))");
    WriteFile(KeloPaths::archiveFolder(Daten) + "/Rechnungen/2026/R-0001.pdf",
              "%PDF-1.4 Klartext-Marke-Rechnung " + QByteArray(70000, 'x'));
    WriteFile(Daten + "/DEU/Templates/Patientenbrief (1).odt", "Klartext-Marke-Brief");
}

// Every entry below Folder, hidden ones too, relative.
QStringList Eintraege(const QString &Folder)
{
    QStringList out;
    QDirIterator it(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(Folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

int Modus(const QString &Pfad)
{
    struct stat s {};
    if (::stat(QFile::encodeName(Pfad).constData(), &s) != 0)
        return -1;
    return int(s.st_mode & 0777);
}

// ------------------------------------------------------------ nothing in the clear on the medium

struct TGrenzFall
{
    const char *Name;
    std::int64_t Speichergrenze;
    bool SchnappschuesseAufDerPlatte;  // some part must go through the work folder
};

void PrintTo(const TGrenzFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class KlartextPraxis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Daten = Dir.filePath("Praxis/Daten");
        Medium = Dir.filePath("USB-Stick/Sicherungen");
        Arbeit = Dir.filePath("Lokal/tmp");
        MacheMarkiertePraxis(Daten);
    }
    QTemporaryDir Dir;
    QString Daten, Medium, Arbeit;
};

class DatensicherungKlartext : public KlartextPraxis, public ::testing::WithParamInterface<TGrenzFall>
{
};

// The snapshot files in the one work folder below Arbeit.
int Schnappschuesse(const QString &Arbeit)
{
    int n = 0;
    for (const QString &o : QDir(Arbeit).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        for (const QString &f : QDir(Arbeit + "/" + o).entryList(QDir::Files | QDir::Hidden))
            n += f != ".sperre" && f != "ziel";
    return n;
}

TEST_P(DatensicherungKlartext, AnEncryptedBackupWritesNothingButTheEncryptedFileToTheMedium)
{
    TSicherungsOptionen o = Schnell(Kennwort);
    o.Speichergrenze = GetParam().Speichergrenze;
    o.Arbeitsordner = Arbeit;
    o.Zeitpunkt = QDateTime(QDate(2026, 3, 14), QTime(18, 30));
    QStringList aufDemMedium, klartext, arbeitsordner;
    int schnappschuesse = 0;
    int modus = -1;
    o.Fortschritt = [&](std::int64_t, std::int64_t) {
        for (const QString &e : Eintraege(Medium))
            if (!aufDemMedium.contains(e))
                aufDemMedium << e;
        klartext << DateienMitKlartext(Medium, Marken);
        arbeitsordner = QDir(Arbeit).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        if (arbeitsordner.size() == 1) {
            modus = Modus(Arbeit + "/" + arbeitsordner.first());
            schnappschuesse = std::max(schnappschuesse, Schnappschuesse(Arbeit));
        }
        return true;
    };
    const QString datei = Sichern(Daten, Medium, o);

    EXPECT_TRUE(klartext.isEmpty()) << klartext.join(", ").toStdString();
    EXPECT_EQ(aufDemMedium, QStringList{"KeloBackup-2026-03-14-1830.kelobak.unfertig"}) << "while it was written";
    ASSERT_EQ(arbeitsordner.size(), 1);
    EXPECT_TRUE(arbeitsordner.first().startsWith("kelo-sicherung-"));
    EXPECT_EQ(modus, 0700) << "readable by the user alone";
    if (GetParam().SchnappschuesseAufDerPlatte) {
        EXPECT_GT(schnappschuesse, 0) << "the snapshots above the memory limit went somewhere else";
    } else {
        EXPECT_EQ(schnappschuesse, 0);
    }
    // Done: the backup file alone, and the work folder is gone.
    EXPECT_EQ(Eintraege(Medium), QStringList{"KeloBackup-2026-03-14-1830.kelobak"});
    EXPECT_TRUE(DateienMitKlartext(Medium, Marken).isEmpty());
    EXPECT_EQ(Eintraege(Arbeit), QStringList{});
    // And it is a whole backup.
    const auto gesichert = Inhalt(Daten);
    const auto archiv = Inhalt(KeloPaths::archiveFolder(Daten));
    const QString zurueck = Dir.filePath("Zurueck/Daten");
    Wiederherstellen(datei, Kennwort, zurueck);
    EXPECT_EQ(Inhalt(zurueck), gesichert);
    EXPECT_EQ(Inhalt(Dir.filePath("Zurueck/Archiv")), archiv);
}

INSTANTIATE_TEST_SUITE_P(, DatensicherungKlartext,
                         ::testing::Values(TGrenzFall{"alles_ueber_die_Platte", 0, true},
                                           TGrenzFall{"nur_Kleines_im_Speicher", 100000, true},
                                           TGrenzFall{"alles_im_Speicher", -1, false}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// ------------------------------------------------------------ every way out

enum class TAusgang { Abbruch, Ausnahme, Fehler };

void PrintTo(TAusgang A, std::ostream *Out)
{
    *Out << (A == TAusgang::Abbruch ? "Abbruch" : A == TAusgang::Ausnahme ? "Ausnahme" : "Fehler");
}

class DatensicherungAusgang : public KlartextPraxis, public ::testing::WithParamInterface<TAusgang>
{
};

TEST_P(DatensicherungAusgang, TheWorkFolderGoesWithTheSnapshots)
{
    TSicherungsOptionen o = Schnell(Kennwort);
    o.Speichergrenze = 0;
    o.Arbeitsordner = Arbeit;
    o.Zeitpunkt = QDateTime(QDate(2026, 3, 14), QTime(18, 30));
    int aufrufe = 0;
    bool schnappschuesseDa = false;
    o.Fortschritt = [&](std::int64_t, std::int64_t) {
        schnappschuesseDa = schnappschuesseDa || Schnappschuesse(Arbeit) > 0;
        if (++aufrufe < 2)
            return true;
        if (GetParam() == TAusgang::Ausnahme)
            throw std::runtime_error("mitten in der Sicherung");
        return GetParam() != TAusgang::Abbruch;
    };
    if (GetParam() == TAusgang::Fehler) {
        // Something in the way of the backup file: it fails after the snapshots.
        QDir().mkpath(Medium + "/KeloBackup-2026-03-14-1830.kelobak.unfertig");
        o.Fortschritt = {};
        EXPECT_THROW(Sichern(Daten, Medium, o), ESicherungsFehler);
        EXPECT_EQ(Eintraege(Arbeit), QStringList{});
        EXPECT_EQ(Eintraege(Medium), QStringList{"KeloBackup-2026-03-14-1830.kelobak.unfertig"});
        return;
    }
    if (GetParam() == TAusgang::Ausnahme) {
        EXPECT_THROW(Sichern(Daten, Medium, o), std::runtime_error);
    } else {
        EXPECT_THROW(Sichern(Daten, Medium, o), ESicherungsFehler);
    }
    EXPECT_TRUE(schnappschuesseDa);
    EXPECT_EQ(Eintraege(Arbeit), QStringList{});
    EXPECT_EQ(Eintraege(Medium), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(, DatensicherungAusgang,
                         ::testing::Values(TAusgang::Abbruch, TAusgang::Ausnahme, TAusgang::Fehler),
                         [](const auto &Info) {
                             std::ostringstream Name;
                             PrintTo(Info.param, &Name);
                             return Name.str();
                         });

// ------------------------------------------------------------ leftovers at start

// Holds the lock of a work folder as a backup that still runs does.
struct TLaufendeSicherung
{
    int Fd = -1;
    explicit TLaufendeSicherung(const QString &Ordner)
    {
        Fd = ::open(QFile::encodeName(Ordner + "/.sperre").constData(), O_RDWR | O_CREAT, 0600);
        EXPECT_EQ(::flock(Fd, LOCK_EX | LOCK_NB), 0);
    }
    ~TLaufendeSicherung() { ::close(Fd); }
};

TEST(DatensicherungAufraeumenBeimStart, RemovesWhatKilledBackupsLeftAndLeavesARunningOneAlone)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString medium = Dir.filePath("USB-Stick");
    const QString anderesMedium = Dir.filePath("Netzlaufwerk");
    const QString arbeit = Dir.filePath("tmp");
    // A killed backup: its work folder with a snapshot, the file it left on the medium.
    WriteFile(arbeit + "/kelo-sicherung-tot001/.sperre", "");
    WriteFile(arbeit + "/kelo-sicherung-tot001/0", "Klartext-Marke-Patientin");
    WriteFile(arbeit + "/kelo-sicherung-tot001/ziel", (anderesMedium + "/KeloBackup-2026-03-13-1800.kelobak.unfertig").toUtf8());
    WriteFile(anderesMedium + "/KeloBackup-2026-03-13-1800.kelobak.unfertig", "halb verschlüsselt");
    // A work folder made but never locked: empty.
    QDir().mkpath(arbeit + "/kelo-sicherung-leer01");
    // Work folders being made, before they take their name: one left an hour
    // ago by a run killed at that moment, one of a backup starting now.
    WriteFile(arbeit + "/.kelo-sicherung-neu-alt001/.sperre", "");
    WriteFile(arbeit + "/.kelo-sicherung-neu-jung01/.sperre", "");
    const struct timeval vorZweiStunden[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(arbeit + "/.kelo-sicherung-neu-alt001").constData(), vorZweiStunden), 0);
    // A backup that runs: its lock is held.
    WriteFile(arbeit + "/kelo-sicherung-lebt01/0", "Klartext-Marke-Patientin");
    WriteFile(arbeit + "/kelo-sicherung-lebt01/ziel", (medium + "/KeloBackup-2026-03-14-1830.kelobak.unfertig").toUtf8());
    TLaufendeSicherung laeuft(arbeit + "/kelo-sicherung-lebt01");
    WriteFile(medium + "/KeloBackup-2026-03-14-1830.kelobak.unfertig", "wird gerade geschrieben");
    // On the medium: an older version's snapshot folder in the clear and an
    // unfinished file nobody writes any more.
    WriteFile(medium + "/.kelobak-Ab12Cd/0", "Klartext-Marke-Patientin");
    WriteFile(medium + "/KeloBackup-2026-03-01-0900.kelobak.unfertig", "abgebrochen");
    // Not ours to touch.
    WriteFile(medium + "/KeloBackup-2026-03-01-0800.kelobak", "fertig");
    WriteFile(medium + "/Notizen.txt", "fremd");
    WriteFile(medium + "/.kelobak-Notizen/x", "fremd");
    WriteFile(arbeit + "/andere-datei", "fremd");

    SicherungAufraeumen({medium}, arbeit);

    EXPECT_EQ(QDir(arbeit).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{".kelo-sicherung-neu-jung01", "andere-datei", "kelo-sicherung-lebt01"}));
    EXPECT_EQ(QDir(medium).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{".kelobak-Notizen", "KeloBackup-2026-03-01-0800.kelobak",
                           "KeloBackup-2026-03-14-1830.kelobak.unfertig", "Notizen.txt"}));
    EXPECT_EQ(QDir(anderesMedium).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{})
        << "the killed backup named its unfinished file";
}

// Every backup starts with the clean-up of the shared work folder base, so
// the clean-up of one backup (another workstation's program, a second
// window) runs while the next one makes its work folder. Whatever moment the
// clean-up looks, the new folder is taken for its own and the backup starts.
TEST(DatensicherungAufraeumenBeimStart, AWorkFolderBeingMadeIsNotTakenByAnotherBackupsCleanUp)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString arbeit = Dir.filePath("tmp");
    std::atomic<bool> stop{false};
    std::atomic<int> aufraeumen{0};
    std::thread andere([&] {
        while (!stop) {
            SicherungAufraeumen({}, arbeit);
            ++aufraeumen;
        }
    });
    const auto halt = qScopeGuard([&] {
        stop = true;
        andere.join();
    });
    QStringList fehler;
    int angelegt = 0;
    for (int i = 0; i < 3000 && fehler.size() < 5; ++i) {
        try {
            Dateien::TArbeitsordner ordner(arbeit);
            ordner.NotiereZiel(Dir.filePath("Medium/KeloBackup.kelobak.unfertig"));
            ++angelegt;
        } catch (const ESicherungsFehler &e) {
            fehler << e.Meldung();
        }
    }
    EXPECT_TRUE(fehler.isEmpty()) << fehler.join(u'\n').toStdString();
    EXPECT_GT(aufraeumen, 0);
    std::cout << "[ Zaehlung ] " << angelegt << " Arbeitsordner angelegt neben " << aufraeumen << " Aufräumläufen"
              << std::endl;
}

TEST(DatensicherungAufraeumenBeimStart, LooksInTheFolderTheSettingsName)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString ini = Dir.filePath("Kelo.ini");
    const QString medium = Dir.filePath("USB-Stick");
    TAutoEinstellungen e;
    e.Ordner = medium;
    SchreibeAutoEinstellungen(ini, e);
    WriteFile(medium + "/.kelobak-Xy34Zq/0", "Klartext-Marke-Patientin");
    WriteFile(medium + "/KeloBackup-2026-03-01-0900.kelobak.unfertig", "abgebrochen");
    WriteFile(medium + "/KeloBackup-2026-03-01-0800.kelobak", "fertig");
    AufraeumenBeimStart(ini);
    EXPECT_EQ(QDir(medium).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"KeloBackup-2026-03-01-0800.kelobak"});
    // Without settings there is nothing to look at, and nothing fails.
    AufraeumenBeimStart(Dir.filePath("fehlt.ini"));
}

// ------------------------------------------------------------ kill during a backup

// A child writes backups one after another and is killed at random moments,
// with its snapshots in memory or in its work folder. Whatever moment it
// dies, the medium holds nothing in the clear; after the clean-up at the
// next start only whole backups are left, the work folder is empty, and the
// practice is as it was.
class DatensicherungKill : public KlartextPraxis, public ::testing::WithParamInterface<TGrenzFall>
{
};

TEST_P(DatensicherungKill, AKillDuringABackupLeavesNothingInTheClearAndLosesNothing)
{
    const auto daten = Inhalt(Daten);
    const auto archiv = Inhalt(KeloPaths::archiveFolder(Daten));
    std::mt19937 zufall(20260314);
    std::uniform_int_distribution<int> pauseMikrosekunden(0, 250000);
    static const QRegularExpression ganz("^KeloBackup-\\d{4}-\\d{2}-\\d{2}-\\d{4}\\.kelobak$");
    const int runden = KillRunden(4);
    int arbeitsordnerUebrig = 0, schnappschuesseUebrig = 0, unfertigUebrig = 0, klartextGefunden = 0,
        ganzeSicherungen = 0;
    for (int kill = 0; kill < runden; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess child;
        child.start(QStringLiteral(BACKUP_KILL_CHILD),
                    {Daten, Medium, Arbeit, QString::number(GetParam().Speichergrenze), Kennwort});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(60000));
        QThread::usleep(static_cast<unsigned long>(pauseMikrosekunden(zufall)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();

        const QStringList klartext = DateienMitKlartext(Medium, Marken);
        EXPECT_TRUE(klartext.isEmpty()) << klartext.join(", ").toStdString();
        klartextGefunden += int(klartext.size());
        arbeitsordnerUebrig += int(QDir(Arbeit).entryList({"kelo-sicherung-*"}, QDir::Dirs).size());
        schnappschuesseUebrig += Schnappschuesse(Arbeit);
        unfertigUebrig += int(QDir(Medium).entryList({"*.unfertig"}, QDir::Files).size());

        SicherungAufraeumen({Medium}, Arbeit);
        // Killed while its work folder was being made, a backup leaves a young
        // folder with at most an empty lock file: nothing of the practice.
        QStringList arbeitUebrig = Eintraege(Arbeit);
        arbeitUebrig.removeIf([&](const QString &e) {
            return e.startsWith(".kelo-sicherung-neu-")
                && (!e.contains('/') || (e.endsWith("/.sperre") && QFileInfo(Arbeit + "/" + e).size() == 0));
        });
        EXPECT_EQ(arbeitUebrig, QStringList{});
        for (const QString &e : Eintraege(Medium)) {
            EXPECT_TRUE(ganz.match(e).hasMatch()) << e.toStdString();
            EXPECT_NO_THROW(Pruefen(Medium + "/" + e, Kennwort)) << e.toStdString();
            ++ganzeSicherungen;
        }
        EXPECT_EQ(Inhalt(Daten), daten);
        EXPECT_EQ(Inhalt(KeloPaths::archiveFolder(Daten)), archiv);
    }
    std::cout << "[ Zaehlung ] " << runden << " Kills (" << GetParam().Name << "): " << arbeitsordnerUebrig
              << " Arbeitsordner (mit " << schnappschuesseUebrig << " Schnappschüssen auf der lokalen Platte) und "
              << unfertigUebrig << " unfertige Dateien hinterlassen und beim Start entfernt, "
              << klartextGefunden << " Dateien mit Klartext auf dem Medium, " << ganzeSicherungen
              << " ganze Sicherungen geprüft" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(, DatensicherungKill,
                         ::testing::Values(TGrenzFall{"im_Speicher", -1, false},
                                           TGrenzFall{"ueber_die_Platte", 0, true}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
