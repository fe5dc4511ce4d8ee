// Backup and restore of a practice on the practice server: the server's
// databases go into the same encrypted backup file, the backup says where
// they came from, and a restore replaces the server's practice or, when it
// fails, leaves it exactly as it was.
#include "core/ADOConnection.h"
#include "core/Datensicherung.h"
#include "core/KeloSchema.h"
#include "core/PgSession.h"
#include "core/Praxisumzug.h"
#include "core/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/PgTestServer.h"

namespace {

const QString Kennwort = QStringLiteral("Sieben Kraniche \u00FCber dem Fluss");

// A database of its own on the test server for each test: the practice's
// schemas have fixed names.
class ServerPraxis
{
public:
    bool Open(QString &skip)
    {
        PgTestServer &server = PgTestServer::Instance();
        if (!server.Available()) {
            skip = server.SkipReason();
            return false;
        }
        static int count = 0;
        FDatenbank = QStringLiteral("sicherung_%1_%2").arg(::getpid()).arg(++count);
        TPgSession admin;
        admin.open(server.Settings());
        admin.execScript(QStringLiteral("CREATE DATABASE ") + FDatenbank);
        settings = server.Settings(FDatenbank);
        connection.OpenServer(settings, QString());
        return true;
    }
    ~ServerPraxis()
    {
        connection.Close();
        if (FDatenbank.isEmpty())
            return;
        try {
            TPgSession admin;
            admin.open(PgTestServer::Instance().Settings());
            admin.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FDatenbank));
        } catch (...) {
        }
    }
    QStringList Patienten()
    {
        QStringList namen;
        for (const auto &row : connection.Server().exec(QStringLiteral("SELECT nachname FROM kelodata.patienten ORDER BY patientenid")).rows)
            namen << row[0].toString();
        return namen;
    }
    QStringList Schemas()
    {
        QStringList namen;
        for (const auto &row : connection.Server()
                                   .exec(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname LIKE 'kelo%' ORDER BY 1"))
                                   .rows)
            namen << row[0].toString();
        return namen;
    }

    TServerSettings settings;
    TADOConnection connection;

private:
    QString FDatenbank;
};

QString Praxisordner(const QString &ordner, const QStringList &patienten)
{
    KeloSchema::createDataDatabase(ordner + "/KeloData.db");
    KeloSchema::createPictureDatabase(ordner + "/KeloPicture.db");
    KeloSchema::createLanguageDatabase(ordner + "/DEU/KeloLng.db", 1031, QStringLiteral("Deutsch"));
    TADOConnection daten;
    daten.Open(ordner + "/KeloData.db");
    TSqliteStatement neu(daten.Handle(), "INSERT INTO Patienten (Nachname) VALUES (?)");
    for (const QString &name : patienten) {
        neu.bind(1, name);
        neu.execute();
    }
    QDir().mkpath(ordner + "/Vorlagen");
    QFile vorlage(ordner + "/Vorlagen/Brief.odt");
    vorlage.open(QIODevice::WriteOnly);
    vorlage.write("Vorlage der Praxis");
    return ordner;
}

QStringList PatientenDerDatei(const QString &datei)
{
    TADOConnection c;
    c.OpenReadOnly(datei);
    TSqliteStatement q(c.Handle(), "SELECT Nachname FROM Patienten ORDER BY PatientenID");
    QStringList namen;
    while (q.step())
        namen << q.column(0).toString();
    return namen;
}

Datensicherung::TSicherungsOptionen Optionen(const TServerSettings &server = {})
{
    Datensicherung::TSicherungsOptionen o;
    o.Kennwort = Kennwort;
    o.OpsLimit = Datensicherung::KennwortOpsLimitMinimum;
    o.MemLimit = Datensicherung::KennwortMemLimitMinimum;
    o.Server = server;
    return o;
}

TEST(DatensicherungServer, BacksUpTheServersDatabasesAndSaysWhereTheyCameFrom)
{
    ServerPraxis server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString ordner = Praxisordner(dir.filePath("Daten"), {"Adler"});
    Praxisumzug::PraxisZuServer(ordner, server.connection);
    // From now on the practice lives on the server; its local files age.
    server.connection.Server().exec(QStringLiteral("INSERT INTO kelodata.patienten (nachname) VALUES ('Nur auf dem Server')"));

    const QString datei = Datensicherung::Sichern(ordner, dir.filePath("Sicherungen"), Optionen(server.settings));
    const Datensicherung::TManifest manifest = Datensicherung::Pruefen(datei, Kennwort);
    EXPECT_TRUE(manifest.Verschluesselt);
    EXPECT_TRUE(manifest.VomPraxisserver());
    EXPECT_EQ(manifest.Herkunft, QStringLiteral("Praxisserver %1/%2").arg(server.settings.host, server.settings.database));

    const QString zurueck = dir.filePath("Zurueck");
    QDir().mkpath(zurueck);
    Datensicherung::Wiederherstellen(datei, Kennwort, zurueck);
    EXPECT_EQ(PatientenDerDatei(zurueck + "/KeloData.db"), QStringList({"Adler", "Nur auf dem Server"}));
    EXPECT_TRUE(QFile::exists(zurueck + "/Vorlagen/Brief.odt"));
    EXPECT_TRUE(QFile::exists(zurueck + "/DEU/KeloLng.db"));
    EXPECT_TRUE(QFile::exists(zurueck + "/KeloPicture.db"));
}

TEST(DatensicherungServer, ABackupOfLocalFilesSaysSo)
{
    QTemporaryDir dir;
    const QString ordner = Praxisordner(dir.filePath("Daten"), {"Adler"});
    const QString datei = Datensicherung::Sichern(ordner, dir.filePath("Sicherungen"), Optionen());
    const Datensicherung::TManifest manifest = Datensicherung::Pruefen(datei, Kennwort);
    EXPECT_EQ(manifest.Herkunft, QStringLiteral("Lokale Dateien"));
    EXPECT_FALSE(manifest.VomPraxisserver());
}

TEST(DatensicherungServer, ARestoreReplacesThePracticeOnTheServer)
{
    ServerPraxis server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString ordner = Praxisordner(dir.filePath("Daten"), {"Adler", "Bauer"});
    Praxisumzug::PraxisZuServer(ordner, server.connection);
    const QString datei = Datensicherung::Sichern(ordner, dir.filePath("Sicherungen"), Optionen(server.settings));
    server.connection.Server().exec(QStringLiteral("INSERT INTO kelodata.patienten (nachname) VALUES ('Nach der Sicherung')"));

    Datensicherung::WiederherstellenAufServer(datei, Kennwort, ordner, server.settings);
    EXPECT_EQ(server.Patienten(), QStringList({"Adler", "Bauer"}));
    EXPECT_EQ(server.Schemas(), QStringList({"kelo", "kelodata", "kelolng_deu", "kelopicture"})) << "old schemas stayed";
    // The keys given out before the restore are not given out again.
    const TPgResult neu = server.connection.Server().exec(
        QStringLiteral("INSERT INTO kelodata.patienten (nachname) VALUES ('Neu') RETURNING patientenid"));
    EXPECT_GE(neu.rows[0][0].toLongLong(), 3);
}

TEST(DatensicherungServer, AFailedRestoreLeavesTheServersPracticeAsItWas)
{
    ServerPraxis server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString ordner = Praxisordner(dir.filePath("Daten"), {"Adler", "Bauer"});
    Praxisumzug::PraxisZuServer(ordner, server.connection);
    server.connection.Server().exec(QStringLiteral("INSERT INTO kelodata.patienten (nachname) VALUES ('Nach der Sicherung')"));
    const auto vorher = Praxisumzug::Pruefsummen(server.connection, "kelodata", KeloSchema::TDatabaseKind::Data);

    // A backup the server cannot take: a column it does not know.
    const QString fremd = Praxisordner(dir.filePath("Fremd"), {"Zander"});
    {
        TADOConnection daten;
        daten.Open(fremd + "/KeloData.db");
        daten.ExecuteScript("ALTER TABLE Patienten ADD COLUMN Lieblingsfarbe TEXT");
    }
    const QString datei = Datensicherung::Sichern(fremd, dir.filePath("Sicherungen"), Optionen());
    EXPECT_THROW(Datensicherung::WiederherstellenAufServer(datei, Kennwort, ordner, server.settings), Datensicherung::ESicherungsFehler);

    EXPECT_EQ(server.Patienten(), QStringList({"Adler", "Bauer", "Nach der Sicherung"}));
    EXPECT_EQ(server.Schemas(), QStringList({"kelo", "kelodata", "kelolng_deu", "kelopicture"}));
    const auto nachher = Praxisumzug::Pruefsummen(server.connection, "kelodata", KeloSchema::TDatabaseKind::Data);
    for (size_t i = 0; i < vorher.size(); ++i)
        EXPECT_EQ(vorher[i].PruefsummeQuelle, nachher[i].PruefsummeQuelle) << vorher[i].Tabelle.toStdString();
    // Nor was the data folder exchanged.
    EXPECT_EQ(PatientenDerDatei(ordner + "/KeloData.db"), QStringList({"Adler", "Bauer"}));
}

} // namespace
