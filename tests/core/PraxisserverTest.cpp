/*
 * Tests the practice server settings and its password file. Schreiben and Lesen store and reload
 * the data source choice and server details in an ini file that never contains the password.
 * KennwortSpeichern writes a pgpass-style file with owner-only rights, replaces the line for the
 * same server and user, escapes separators, and refuses line breaks. A failed OpenServer leaves
 * the existing connection in use.
 */
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Praxisserver.h"
#include "core/StdRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/PgTestServer.h"

namespace {

// These settings have no passFile, so tests that need one set it afterwards.
TServerSettings Server(const QString &host, const QString &user)
{
    TServerSettings s;
    s.host = host;
    s.port = 5432;
    s.database = QStringLiteral("kelo");
    s.user = user;
    return s;
}

TEST(PraxisserverEinstellungen, TheChoiceAndTheServerComeBackAndNoPasswordIsInTheSettings)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("KeloProfessional.ini");
    Praxisserver::TEinstellungen e;
    e.Quelle = Praxisserver::TDatenquelle::Praxisserver;
    e.Server = Server("praxis-server.local", "empfang");
    e.Server.port = 5433;
    e.Server.passFile = dir.filePath("praxisserver.pgpass");
    Praxisserver::Schreiben(ini, e);
    Praxisserver::KennwortSpeichern(e.Server.passFile, e.Server, "Geheim-4711");

    const Praxisserver::TEinstellungen read = Praxisserver::Lesen(ini);
    EXPECT_EQ(read.Quelle, Praxisserver::TDatenquelle::Praxisserver);
    EXPECT_EQ(read.Server.host, "praxis-server.local");
    EXPECT_EQ(read.Server.port, 5433);
    EXPECT_EQ(read.Server.user, "empfang");
    EXPECT_EQ(read.Server.passFile, e.Server.passFile);
    QFile settings(ini);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // The stored text is decoded with TStdRegistry::decode before the search, so an encoded copy
    // of the password would be found too.
    EXPECT_FALSE(TStdRegistry::decode(settings.readAll()).contains("Geheim-4711"));
}

TEST(PraxisserverEinstellungen, WithoutSettingsTheLocalFilesAreTheSource)
{
    QTemporaryDir dir;
    // A missing ini file selects the local files as the data source.
    EXPECT_EQ(Praxisserver::Lesen(dir.filePath("fehlt.ini")).Quelle, Praxisserver::TDatenquelle::LokaleDateien);
}

TEST(PraxisserverKennwort, OnlyTheOwnerMayReadThePasswordFile)
{
    QTemporaryDir dir;
    // The sub folder does not exist yet, so KennwortSpeichern has to create it.
    const QString file = dir.filePath("sub/praxisserver.pgpass");
    Praxisserver::KennwortSpeichern(file, Server("srv", "empfang"), "a");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits: the owner may read and write, nobody else
    // may do anything.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A replaced file is made anew with the same rights.
    ::chmod(QFile::encodeName(file).constData(), 0644);
    Praxisserver::KennwortSpeichern(file, Server("srv", "empfang"), "b");
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PraxisserverKennwort, ReplacesTheEntryOfThisServerAndKeepsTheOthersEscaped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("praxisserver.pgpass");
    Praxisserver::KennwortSpeichern(file, Server("srv", "empfang"), "alt");
    Praxisserver::KennwortSpeichern(file, Server("srv", "raum:1"), "a\\b:c");
    Praxisserver::KennwortSpeichern(file, Server("srv", "empfang"), "neu");
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    // Each line reads host:port:database:user:password. The old empfang line is removed and its
    // new line appended at the end. Separators are escaped: user raum:1 becomes raum\:1 and
    // password a\b:c becomes a\\b\:c.
    EXPECT_EQ(QString::fromUtf8(read.readAll()), "srv:5432:kelo:raum\\:1:a\\\\b\\:c\nsrv:5432:kelo:empfang:neu\n");
}

TEST(PraxisserverKennwort, RefusesALineBreakThatWouldForgeAnotherEntry)
{
    QTemporaryDir dir;
    // Written as is, the text after the line break would become an entry that matches every host,
    // port, database and user.
    EXPECT_THROW(Praxisserver::KennwortSpeichern(dir.filePath("p"), Server("srv", "u"), "x\n*:*:*:*:y"), EDatabaseError);
}

// Both failures, an unknown database and a missing schema, must leave the first connection open to
// kelo_test.
TEST(PraxisserverVerbindung, AServerThatRefusesLeavesTheOldConnectionWorking)
{
    PgTestServer &server = PgTestServer::Instance();
    if (!server.Available())
        GTEST_SKIP() << server.SkipReason().toStdString();
    TADOConnection connection;
    connection.OpenServer(server.Settings(), QString());
    TServerSettings wrong = server.Settings("gibt_es_nicht");
    EXPECT_THROW(connection.OpenServer(wrong, QString()), EDatabaseError);
    EXPECT_THROW(connection.OpenServer(server.Settings(), "schema_fehlt"), EDatabaseError);
    ASSERT_TRUE(connection.Connected());
    TADOQuery query(&connection);
    query.SetSQL("SELECT current_database()", TSqlDialect::SQLite);
    query.Open();
    EXPECT_EQ(query.Fields(0)->AsString(), "kelo_test");
}

} // namespace
