// Backup files of the practice data: what is restored equals what was saved,
// and a file that is not exactly as written (wrong password, any changed
// byte, cut short) is refused before anything in the data folder changes.
#include "tests/core/DatensicherungTestHilfen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QScopeGuard>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <ostream>
#include <random>
#include <gtest/gtest.h>
#include <thread>

using namespace Datensicherung;

namespace {

using namespace SicherungTest;

class DatensicherungBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        daten = dir.filePath("Daten");
        ziel = dir.filePath("Sicherungen");
        MachePraxis(daten);
    }
    QStringList Nachbarn() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QTemporaryDir dir;
    QString daten, ziel;
};

// ------------------------------------------------------------ round trip

class DatensicherungRundreise : public DatensicherungBase, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DatensicherungRundreise, RestoresExactlyTheSavedDataAndKeepsTheOldFolder)
{
    const QString pw = GetParam() ? Kennwort : QString();
    const QString file = Sichern(daten, ziel, Schnell(pw));
    EXPECT_EQ(QFileInfo(file).fileName().left(11), "KeloBackup-");
    EXPECT_TRUE(file.endsWith(".kelobak"));
    EXPECT_EQ(Verschluesselt(file), GetParam());
    const auto gesichert = Inhalt(daten);
    EXPECT_EQ(Pruefen(file, pw).Teile.size(), 4);

    // Change every kind of part after the backup.
    Exec(daten + "/KeloData.db", "UPDATE Patienten SET Nachname='geändert'; DELETE FROM Patienten WHERE PatientenID>10");
    Exec(daten + "/KeloPicture.db", "DELETE FROM Bilder");
    QFile::remove(daten + "/DEU/KeloLng.db");
    WriteFile(daten + "/Rechnungsarchiv/2026/R-0002.pdf", "neu");
    const auto geaendert = Inhalt(daten);

    const QString alt = Wiederherstellen(file, pw, daten);
    EXPECT_EQ(Inhalt(daten), gesichert);
    EXPECT_EQ(Rows(daten + "/KeloData.db", "SELECT COUNT(*) FROM Patienten WHERE Nachname LIKE 'Patient %'"),
              QStringList{"20"});
    EXPECT_TRUE(QFileInfo(alt).fileName().startsWith("Daten.vor-Wiederherstellung-")) << alt.toStdString();
    EXPECT_EQ(Inhalt(alt), geaendert);
    // Nothing half-done remains beside the data folder.
    EXPECT_EQ(Nachbarn().size(), 3) << Nachbarn().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(, DatensicherungRundreise, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "verschluesselt" : "unverschluesselt"; });

// ------------------------------------------------------------ snapshots in memory or in files

// Whether a database goes through memory or through a temporary file, the
// backup holds the same parts and restores the same data.
struct TSchnappschussFall
{
    const char *Name;
    std::int64_t Speichergrenze;
    bool Verschluesselt;
};

void PrintTo(const TSchnappschussFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class DatensicherungSchnappschuss : public DatensicherungBase, public ::testing::WithParamInterface<TSchnappschussFall>
{
};

TEST_P(DatensicherungSchnappschuss, RestoresTheSameDataWhicheverWayTheDatabasesWent)
{
    TSicherungsOptionen o = Schnell(GetParam().Verschluesselt ? Kennwort : QString());
    o.Speichergrenze = GetParam().Speichergrenze;
    const QString file = Sichern(daten, ziel, o);
    const auto gesichert = Inhalt(daten);
    const TManifest manifest = Pruefen(file, o.Kennwort);
    ASSERT_EQ(manifest.Teile.size(), 4);
    for (const TTeil &teil : manifest.Teile)
        EXPECT_EQ(teil.Groesse, QFileInfo(daten + "/" + teil.Name).size()) << teil.Name.toStdString();
    Exec(daten + "/KeloData.db", "DELETE FROM Patienten");
    Exec(daten + "/KeloPicture.db", "DELETE FROM Bilder");
    Wiederherstellen(file, o.Kennwort, daten);
    EXPECT_EQ(Inhalt(daten), gesichert);
    EXPECT_EQ(Rows(daten + "/KeloData.db", "PRAGMA integrity_check"), QStringList{"ok"});
    // No temporary snapshot is left beside the backup.
    EXPECT_EQ(QDir(ziel).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QFileInfo(file).fileName()});
}

INSTANTIATE_TEST_SUITE_P(
    , DatensicherungSchnappschuss,
    ::testing::Values(TSchnappschussFall{"alle_im_Speicher", -1, true},
                      TSchnappschussFall{"alle_ueber_Dateien", 0, true},
                      TSchnappschussFall{"nur_die_kleinen_im_Speicher", 60000, true},
                      TSchnappschussFall{"nur_die_kleinen_im_Speicher_unverschluesselt", 60000, false}),
    [](const auto &info) { return std::string(info.param.Name); });

// ------------------------------------------------------------ archive files changing meanwhile

// An invoice archive file rewritten after it was read (while the backup file
// is being written) is kept as it was read: the bytes summed for the manifest
// are the bytes in the file, so the backup passes its own check and restores
// one whole version of the invoice.
class DatensicherungArchivAenderung : public DatensicherungBase,
                                      public ::testing::WithParamInterface<TSchnappschussFall>
{
};

TEST_P(DatensicherungArchivAenderung, KeepsTheFileAsItWasRead)
{
    const QString rechnung = daten + "/Rechnungsarchiv/2026/R-0001.pdf";
    const QByteArray gelesen = ReadFile(rechnung);
    TSicherungsOptionen o = Schnell(GetParam().Verschluesselt ? Kennwort : QString());
    o.Speichergrenze = GetParam().Speichergrenze;
    bool geaendert = false;
    o.Fortschritt = [&](std::int64_t, std::int64_t) {
        if (!geaendert) {
            WriteFile(rechnung, QByteArray("%PDF-1.4 Rechnung 1, storniert\n").repeated(70));
            geaendert = true;
        }
        return true;
    };
    const QString file = Sichern(daten, ziel, o);
    ASSERT_TRUE(geaendert);
    ASSERT_NE(ReadFile(rechnung), gelesen);
    const TManifest manifest = Pruefen(file, o.Kennwort);
    const QString wiederhergestellt = dir.filePath("Wiederhergestellt");
    Wiederherstellen(file, o.Kennwort, wiederhergestellt);
    EXPECT_EQ(ReadFile(wiederhergestellt + "/Rechnungsarchiv/2026/R-0001.pdf"), gelesen);
    for (const TTeil &teil : manifest.Teile)
        if (teil.Name.startsWith("Rechnungsarchiv/")) {
            EXPECT_EQ(teil.Groesse, gelesen.size());
        }
}

INSTANTIATE_TEST_SUITE_P(
    , DatensicherungArchivAenderung,
    ::testing::Values(TSchnappschussFall{"im_Speicher_verschluesselt", -1, true},
                      TSchnappschussFall{"im_Speicher_unverschluesselt", -1, false},
                      TSchnappschussFall{"ueber_Dateien_verschluesselt", 0, true},
                      TSchnappschussFall{"ueber_Dateien_unverschluesselt", 0, false}),
    [](const auto &info) { return std::string(info.param.Name); });

// ------------------------------------------------------------ parts larger than one block

// Parts are read in blocks and summed beside the reading: a part spanning
// several blocks comes back whole, and a byte changed deep inside it is
// found by the part's checksum.
class DatensicherungGrosseTeile : public DatensicherungBase, public ::testing::WithParamInterface<bool>
{
protected:
    QByteArray Zufall(int Groesse)
    {
        std::mt19937 zufall(29);
        QByteArray b(Groesse, Qt::Uninitialized);
        for (char &c : b)
            c = char(zufall());
        return b;
    }
};

TEST_P(DatensicherungGrosseTeile, ComeBackWholeAndADeepChangeIsFound)
{
    const QString pw = GetParam() ? Kennwort : QString();
    const QByteArray gross = Zufall(5 * 1024 * 1024 / 2 + 123);
    WriteFile(daten + "/Rechnungsarchiv/2026/R-0002.pdf", gross);
    Exec(daten + "/KeloPicture.db", "INSERT INTO Bilder (Bild) VALUES (randomblob(1500000))");
    const QString file = Sichern(daten, ziel, Schnell(pw));
    const auto gesichert = Inhalt(daten);
    const QString wiederhergestellt = dir.filePath("Wiederhergestellt");
    Wiederherstellen(file, pw, wiederhergestellt);
    EXPECT_EQ(Inhalt(wiederhergestellt), gesichert);

    // Unencrypted the bytes lie in the file as they are: change one in the
    // third block of the large part.
    QByteArray bytes = ReadFile(file);
    const QByteArray stelle = gross.mid(2 * 1024 * 1024 + 4567, 32);
    const qsizetype pos = bytes.indexOf(stelle);
    if (GetParam()) {
        EXPECT_LT(pos, 0) << "the encrypted file shows its plain text";
        return;
    }
    ASSERT_GT(pos, 0);
    bytes[pos + 5] = char(bytes[pos + 5] ^ 0x10);
    const QString kaputt = dir.filePath("kaputt.kelobak");
    WriteFile(kaputt, bytes);
    try {
        Pruefen(kaputt, pw);
        ADD_FAILURE() << "accepted a changed part";
    } catch (const ESicherungsFehler &e) {
        EXPECT_TRUE(e.Meldung().contains("„Rechnungsarchiv/2026/R-0002.pdf“ stimmt nicht")) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(, DatensicherungGrosseTeile, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "verschluesselt" : "unverschluesselt"; });

// ------------------------------------------------------------ concurrent writer

TEST_F(DatensicherungBase, ABackupTakenWhileAnotherConnectionWritesHoldsOneCommittedState)
{
    std::atomic<bool> stop{false};
    std::atomic<int> runden{0};
    std::thread writer([&] {
        TADOConnection c;
        c.Open(daten + "/KeloData.db");
        for (int i = 0; !stop; ++i) {
            // Both tables grow together; a torn copy would differ.
            c.BeginTrans();
            c.ExecuteScript(QStringLiteral("INSERT INTO A VALUES (%1)").arg(i));
            c.ExecuteScript(QStringLiteral("INSERT INTO B VALUES (%1)").arg(i));
            c.CommitTrans();
            ++runden;
        }
    });
    while (runden < 3)
        std::this_thread::yield();
    QStringList files;
    // The writer stops and is joined on every way out, so a failing backup
    // is reported as such instead of ending the test program.
    const auto halt = qScopeGuard([&] {
        stop = true;
        if (writer.joinable())
            writer.join();
    });
    for (int i = 0; i < 4; ++i) {
        TSicherungsOptionen o = Schnell(Kennwort);
        o.Zeitpunkt = QDateTime(QDate(2026, 1, 1 + i), QTime(12, 0));
        files << Sichern(daten, ziel, o);
    }
    stop = true;
    writer.join();
    for (const QString &file : files) {
        const QString ziel2 = dir.filePath("Prüfung");
        Wiederherstellen(file, Kennwort, ziel2);
        const QString db = ziel2 + "/KeloData.db";
        EXPECT_EQ(Rows(db, "PRAGMA integrity_check"), QStringList{"ok"});
        EXPECT_EQ(Rows(db, "SELECT COUNT(*) FROM A"), Rows(db, "SELECT COUNT(*) FROM B"));
        EXPECT_EQ(Rows(db, "SELECT COUNT(*) FROM A EXCEPT SELECT COUNT(*) FROM B"), QStringList{});
    }
}

// ------------------------------------------------------------ refusals

TEST_F(DatensicherungBase, AWrongPasswordIsRefusedAndChangesNothing)
{
    const QString file = Sichern(daten, ziel, Schnell(Kennwort));
    const auto vorher = Inhalt(daten);
    const QStringList nachbarn = Nachbarn();
    for (const QString &falsch : {QStringLiteral("zwölf Kraniche über dem Fluss"), QStringLiteral("x")}) {
        try {
            Wiederherstellen(file, falsch, daten);
            ADD_FAILURE() << "accepted a wrong password";
        } catch (const ESicherungsFehler &e) {
            EXPECT_TRUE(e.Meldung().contains("Kennwort ist falsch")) << e.what();
        }
    }
    EXPECT_THROW(Wiederherstellen(file, QString(), daten), ESicherungsFehler);
    EXPECT_EQ(Inhalt(daten), vorher);
    EXPECT_EQ(Nachbarn(), nachbarn);
}

TEST_F(DatensicherungBase, ACancelledBackupLeavesNoFile)
{
    TSicherungsOptionen o = Schnell(Kennwort);
    int aufrufe = 0;
    o.Fortschritt = [&](std::int64_t done, std::int64_t total) {
        EXPECT_LE(done, total);
        return ++aufrufe < 2;
    };
    EXPECT_THROW(Sichern(daten, ziel, o), ESicherungsFehler);
    EXPECT_EQ(QDir(ziel).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
}

// A damaged database is not backed up: the backup would replace the last
// sound one in the rotation. An older backup stays as it was.
TEST_F(DatensicherungBase, ADamagedDatabaseIsNotBackedUpAndTheLastSoundBackupStays)
{
    const QString alt = Sichern(daten, ziel, Schnell(QString()));
    const QString praxis = daten + "/KeloData.db";
    {
        TADOConnection c;
        c.Open(praxis);
        c.BeginTrans();
        for (int i = 0; i < 3000; ++i)
            c.ExecuteScript(QStringLiteral("INSERT INTO Patienten (Nachname) VALUES ('Nachname %1 mit etwas Text')").arg(i));
        c.CommitTrans();
    }
    {
        // A page of the table's data near the end, as a failing disk leaves it.
        QFile f(praxis);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 8 * 4096);
        ASSERT_TRUE(f.seek(f.size() - 3 * 4096));
        f.write(QByteArray(4096, char(0x5A)));
    }
    try {
        Sichern(daten, ziel, Schnell(QString()));
        FAIL() << "a damaged database was backed up";
    } catch (const ESicherungsFehler &e) {
        EXPECT_TRUE(e.Meldung().contains(QStringLiteral("beschädigt"))) << e.Meldung().toStdString();
        EXPECT_TRUE(e.Meldung().contains(QDir::toNativeSeparators(praxis))) << e.Meldung().toStdString();
        EXPECT_TRUE(e.Meldung().contains(QStringLiteral("Wiederherstellen"))) << e.Meldung().toStdString();
    }
    EXPECT_EQ(QDir(ziel).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QFileInfo(alt).fileName()});
}

// One small backup per mode, damaged at sample positions across the header,
// the manifest at the start of the stream and the chunks of the parts.
struct TSchaden
{
    bool Verschluesselt;
    const char *Name;
    double Anteil;  // of the file size, or
    int Offset;     // a fixed offset (negative: from the end)
};

void PrintTo(const TSchaden &s, std::ostream *os)
{
    *os << (s.Verschluesselt ? "verschluesselt " : "unverschluesselt ") << s.Name;
}

class DatensicherungSchaden : public ::testing::TestWithParam<TSchaden>
{
protected:
    static void SetUpTestSuite()
    {
        quelle = new QTemporaryDir;
        MachePraxis(quelle->filePath("Daten"), 3);
        // Several chunks: the picture database is larger than one chunk.
        verschluesselt = Sichern(quelle->filePath("Daten"), quelle->filePath("S1"), Schnell(Kennwort));
        unverschluesselt = Sichern(quelle->filePath("Daten"), quelle->filePath("S2"), Schnell(QString()));
    }
    static void TearDownTestSuite() { delete quelle; }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        daten = dir.filePath("Daten");
        MachePraxis(daten, 7);
        vorher = Inhalt(daten);
        const QString src = GetParam().Verschluesselt ? verschluesselt : unverschluesselt;
        bytes = ReadFile(src);
        ASSERT_TRUE(Pruefen(src, pw()).Teile.size() == 4);
    }
    QString pw() const { return GetParam().Verschluesselt ? Kennwort : QString(); }
    qint64 Position() const
    {
        const TSchaden s = GetParam();
        if (s.Offset < 0)
            return bytes.size() + s.Offset;
        if (s.Offset > 0)
            return s.Offset;
        return qint64(s.Anteil * double(bytes.size()));
    }
    void ExpectRefusedAndNothingChanged(const QByteArray &damaged)
    {
        const QString file = dir.filePath("kaputt.kelobak");
        WriteFile(file, damaged);
        EXPECT_THROW(Pruefen(file, pw()), ESicherungsFehler);
        try {
            Wiederherstellen(file, pw(), daten);
            ADD_FAILURE() << "a damaged file was restored";
        } catch (const ESicherungsFehler &e) {
            EXPECT_FALSE(e.Meldung().isEmpty());
        }
        EXPECT_EQ(Inhalt(daten), vorher);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{"Daten", "kaputt.kelobak"}));
    }

    static inline QTemporaryDir *quelle = nullptr;
    static inline QString verschluesselt, unverschluesselt;
    QTemporaryDir dir;
    QString daten;
    QMap<QString, QByteArray> vorher;
    QByteArray bytes;
};

TEST_P(DatensicherungSchaden, EveryFlippedByteIsRefused)
{
    const qint64 pos = Position();
    ASSERT_LT(pos, bytes.size());
    for (const char maske : {char(0x01), char(0x80)}) {
        QByteArray damaged = bytes;
        damaged[pos] = char(damaged[pos] ^ maske);
        ExpectRefusedAndNothingChanged(damaged);
    }
}

TEST_P(DatensicherungSchaden, AFileCutShortAtThisPointIsRefused)
{
    const qint64 pos = Position();
    ExpectRefusedAndNothingChanged(bytes.left(pos));
}

std::vector<TSchaden> Schaeden()
{
    const TSchaden proModus[] = {
        {false, "Magie", 0, 1},
        {false, "Version", 0, 8},
        {false, "Kennzeichen", 0, 12},
        {false, "Salz", 0, 20},
        {false, "Rechenlimit", 0, 32},
        {false, "Speicherlimit", 0, 42},
        {false, "Stromkopf", 0, 60},
        {false, "KopfEnde", 0, 71},
        {false, "ErsteSatzlaenge", 0, 72},
        {false, "Manifestlaenge", 0, 76},
        {false, "Manifest", 0, 120},
        {false, "ManifestPruefsumme", 0, 300},
        {false, "Stueck10Prozent", 0.10, 0},
        {false, "Stueck35Prozent", 0.35, 0},
        {false, "Stueck60Prozent", 0.60, 0},
        {false, "Stueck85Prozent", 0.85, 0},
        {false, "LetzterSatz", 0, -40},
        {false, "LetztesByte", 0, -1},
    };
    std::vector<TSchaden> out;
    for (const bool v : {true, false})
        for (TSchaden s : proModus) {
            s.Verschluesselt = v;
            out.push_back(s);
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(, DatensicherungSchaden, ::testing::ValuesIn(Schaeden()), [](const auto &info) {
    return std::string(info.param.Verschluesselt ? "verschluesselt_" : "unverschluesselt_") + info.param.Name;
});

// ------------------------------------------------------------ kill during restore

// A child restores two backups in turn and is killed at random moments; after
// the clean-up at the next start the data folder is always one of the two
// practices complete, never a mixture or nothing, and the older folders are
// kept whole beside it.
TEST_F(DatensicherungBase, AKillDuringARestoreLeavesTheOldOrTheNewFolderComplete)
{
    const QString a = Sichern(daten, ziel, Schnell(Kennwort));
    const auto inhaltA = Inhalt(daten);
    Exec(daten + "/KeloData.db", "DELETE FROM Patienten WHERE PatientenID>5");
    WriteFile(daten + "/Rechnungsarchiv/2026/R-0002.pdf", "zweite Rechnung");
    TSicherungsOptionen o = Schnell(Kennwort);
    o.Zeitpunkt = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    const QString b = Sichern(daten, ziel, o);
    const auto inhaltB = Inhalt(daten);
    ASSERT_NE(inhaltA, inhaltB);

    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> pauseMicroseconds(0, 150000);
    int sahA = 0, sahB = 0;
    for (int kill = 0; kill < 16; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess child;
        child.start(QStringLiteral(RESTORE_KILL_CHILD), {a, b, Kennwort, daten});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(60000));
        QThread::usleep(static_cast<unsigned long>(pauseMicroseconds(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();

        WiederherstellungAufraeumen(daten);
        const auto jetzt = Inhalt(daten);
        EXPECT_TRUE(jetzt == inhaltA || jetzt == inhaltB) << QStringList(jetzt.keys()).join(", ").toStdString();
        sahA += jetzt == inhaltA;
        sahB += jetzt == inhaltB;
        // Every kept folder is one of the two practices, whole.
        for (const QString &o : QDir(dir.path()).entryList({"Daten.*"}, QDir::Dirs)) {
            EXPECT_TRUE(o.startsWith("Daten.vor-Wiederherstellung-")) << o.toStdString();
            const auto alt = Inhalt(dir.filePath(o));
            EXPECT_TRUE(alt == inhaltA || alt == inhaltB) << o.toStdString();
            QDir(dir.filePath(o)).removeRecursively();
        }
    }
    EXPECT_GT(sahA + sahB, 0);
}

// Every state a crash can leave beside the data folder, laid out by hand, and
// what the clean-up at the next start makes of it.
struct TAbsturzFall
{
    const char *Name;
    bool DatenDa;          // the data folder exists (with the old practice)
    bool DatenNeuMarkiert; // the data folder is the new one, still marked
    const char *Nachbar;   // the folder a restore left beside it
    bool NachbarMarkiert;  // it holds the marker of a finished, unswapped restore
    const char *Erwartet;  // "alt", "neu": what the data folder holds afterwards
    const char *Bleibt;    // the folder beside it afterwards, or ""
};

void PrintTo(const TAbsturzFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class DatensicherungAufraeumen : public ::testing::TestWithParam<TAbsturzFall>
{
};

TEST_P(DatensicherungAufraeumen, LeavesOneCompleteDataFolder)
{
    const TAbsturzFall &Fall = GetParam();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Daten = Dir.filePath("Daten");
    auto Mache = [](const QString &Ordner, const QByteArray &Inhalt, bool Markiert) {
        WriteFile(Ordner + "/KeloData.db.txt", Inhalt);
        if (Markiert)
            WriteFile(Ordner + "/.kelo-wiederherstellung", "");
    };
    if (Fall.DatenDa)
        Mache(Daten, Fall.DatenNeuMarkiert ? "neu" : "alt", Fall.DatenNeuMarkiert);
    const QString Nachbar = Dir.filePath(QString::fromUtf8(Fall.Nachbar));
    // A marked neighbour is the new data; an unmarked finished one the old.
    Mache(Nachbar, Fall.NachbarMarkiert ? "neu" : (QString(Fall.Nachbar).contains("unfertig") ? "halb" : "alt"),
          Fall.NachbarMarkiert);

    WiederherstellungAufraeumen(Daten + "/");
    EXPECT_EQ(ReadFile(Daten + "/KeloData.db.txt"), QByteArray(Fall.Erwartet));
    EXPECT_FALSE(QFileInfo::exists(Daten + "/.kelo-wiederherstellung"));
    QStringList Erwartet{"Daten"};
    if (*Fall.Bleibt)
        Erwartet << QString::fromUtf8(Fall.Bleibt);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), Erwartet);
    if (*Fall.Bleibt) {
        EXPECT_EQ(ReadFile(Dir.filePath(QString::fromUtf8(Fall.Bleibt)) + "/KeloData.db.txt"), QByteArray("alt"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    , DatensicherungAufraeumen,
    ::testing::Values(
        // Killed while writing the parts: the half folder goes.
        TAbsturzFall{"BeimSchreiben", true, false, "Daten.wiederherstellung-unfertig-1", false, "alt", ""},
        // Checked and finished but not swapped: the old data stays in use.
        TAbsturzFall{"VorDemTausch", true, false, "Daten.wiederherstellung-fertig-1", true, "alt", ""},
        // Swapped, the old folder not yet renamed: it is kept under its name.
        TAbsturzFall{"NachDemTausch", true, true, "Daten.wiederherstellung-fertig-1", false, "neu",
                     "Daten.vor-Wiederherstellung-1"},
        // Without an exchanging rename: between moving the old away and the new in.
        TAbsturzFall{"ZwischenZweiUmbenennungen", false, false, "Daten.wiederherstellung-fertig-1", true, "neu", ""}),
    [](const auto &Info) { return std::string(Info.param.Name); });

// ------------------------------------------------------------ rotation

TEST(DatensicherungRotation, KeepsTheNewestBackupsAndNothingElseIsTouched)
{
    QTemporaryDir dir;
    const QStringList backups = {"KeloBackup-2025-12-31-2359.kelobak", "KeloBackup-2026-01-02-0800.kelobak",
                                 "KeloBackup-2026-01-02-1700.kelobak", "KeloBackup-2026-02-01-0900.kelobak",
                                 "KeloBackup-2026-10-01-0900.kelobak"};
    const QStringList fremd = {"KeloBackup-2020-01-01-0000.kelobak.unfertig", "Notizen.txt",
                               "KeloBackup-alt.kelobak"};
    for (const QString &f : backups + fremd)
        WriteFile(dir.filePath(f), "x");
    const QStringList geloescht = Rotieren(dir.path(), 3);
    EXPECT_EQ(geloescht, (QStringList{dir.filePath(backups[0]), dir.filePath(backups[1])}));
    QStringList erwartet = backups.mid(2) + fremd;
    erwartet.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), erwartet);
    EXPECT_EQ(Rotieren(dir.path(), 3), QStringList{});
}

} // namespace
