// The data module on the practice server: what a look at the server finds,
// a new practice made there, the module connected to its schemas, and a
// server that fails leaving the workstation as it was.
#include "core/ADODaten.h"
#include "core/Absturzbericht.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/PgSchema.h"
#include "core/Praxisserver.h"
#include "core/StdRegistry.h"
#include "tests/core/DatenModulFixture.h"
#include "tests/support/ServerPraxis.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Standarddaten = QStringLiteral(KELO_STANDARDDATEN_DIR);

// --- what "Verbindung prüfen" finds ------------------------------------------------------------

struct TPruefFall
{
    // Name of the case, used both as the test name and by PrintTo.
    const char *Name;
    // Prepares the database; returns the settings to check.
    std::function<TServerSettings(const TServerSettings &Leer)> Vorbereiten;
    // Expected result of Praxisserver::Pruefen for this case.
    Praxisserver::TPruefErgebnis Ergebnis;
    const char *Meldungsteil;  // what the German message must name
};

// Makes GoogleTest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const TPruefFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

// Runs SQL through a session of its own, so it needs no open module or connection.
void Ausfuehren(const TServerSettings &Server, const QString &Sql)
{
    TPgSession Session;
    Session.open(Server);
    Session.execScript(Sql);
}

// Creates one program schema of the given kind with the given identification, through a connection
// opened without a schema name.
void SchemaAnlegen(const TServerSettings &Server, KeloSchema::TDatabaseKind Art, const QString &Schema,
                   const QString &Kennung)
{
    TADOConnection Verbindung;
    Verbindung.OpenServer(Server, QString());
    PgSchema::createDatabase(Verbindung, Art, Schema, Kennung);
}

class PraxisserverPruefenTest : public ::testing::TestWithParam<TPruefFall>
{
};

// Every case gets a new database from the shared test server, so no case sees schemas left by
// another.
TEST_P(PraxisserverPruefenTest, SaysInGermanWhatTheServerHolds)
{
    PgTestServer &Test = PgTestServer::Instance();
    if (!Test.Available())
        GTEST_SKIP() << Test.SkipReason().toStdString();
    const TPruefFall &Fall = GetParam();
    const TServerSettings Server = Fall.Vorbereiten(Test.Settings(Test.NewDatabase()));
    const Praxisserver::TPruefung Pruefung = Praxisserver::Pruefen(Server);
    EXPECT_EQ(Pruefung.Ergebnis, Fall.Ergebnis) << Pruefung.Meldung.toStdString();
    EXPECT_TRUE(Pruefung.Meldung.contains(QString::fromUtf8(Fall.Meldungsteil))) << Pruefung.Meldung.toStdString();
}

using K = KeloSchema::TDatabaseKind;
using E = Praxisserver::TPruefErgebnis;

// Creates all three schemas, each with its matching identification, and returns the settings
// unchanged so it can serve as a Vorbereiten step.
TServerSettings Vollstaendig(const TServerSettings &S)
{
    SchemaAnlegen(S, K::Data, QStringLiteral("kelodata"), QStringLiteral("KELODATA.DB"));
    SchemaAnlegen(S, K::Picture, QStringLiteral("kelopicture"), QStringLiteral("KELOPICTURE.DB"));
    SchemaAnlegen(S, K::Language, QStringLiteral("kelolng_deu"), QStringLiteral("KELOLNG.DB"));
    return S;
}

INSTANTIATE_TEST_SUITE_P(
    Praxisserver, PraxisserverPruefenTest,
    ::testing::Values(
        TPruefFall{"ServerNotReachable",
                   [](const TServerSettings &S) {
                       TServerSettings Weg = S;
                       // A path as host selects a socket folder where no server listens, so the
                       // server cannot be reached.
                       Weg.host = QStringLiteral("/tmp/kelo-kein-server-hier");
                       return Weg;
                   },
                   E::Fehler, "nicht erreichbar"},
        TPruefFall{"DatabaseMissing",
                   [](const TServerSettings &S) {
                       TServerSettings Weg = S;
                       Weg.database = QStringLiteral("gibt_es_nicht");
                       return Weg;
                   },
                   E::Fehler, "nicht vorhanden"},
        TPruefFall{"EmptyDatabaseHoldsNoPracticeYet", [](const TServerSettings &S) { return S; }, E::OhnePraxis,
                   "noch keine Praxis"},
        TPruefFall{"CompletePracticeIsReady", Vollstaendig, E::Bereit, "bereit"},
        TPruefFall{"PracticeWithoutPicturesIsIncomplete",
                   [](const TServerSettings &S) {
                       Vollstaendig(S);
                       Ausfuehren(S, QStringLiteral("DROP SCHEMA kelopicture CASCADE"));
                       return S;
                   },
                   E::Fehler, "Bilder"},
        TPruefFall{"PracticeWithoutLanguageIsIncomplete",
                   [](const TServerSettings &S) {
                       Vollstaendig(S);
                       Ausfuehren(S, QStringLiteral("DROP SCHEMA kelolng_deu CASCADE"));
                       return S;
                   },
                   E::Fehler, "Sprachdaten"},
        TPruefFall{"OtherVersionIsRefused",
                   [](const TServerSettings &S) {
                       Vollstaendig(S);
                       // Only the version row of the data schema changes; the schemas themselves
                       // stay complete.
                       Ausfuehren(S, QStringLiteral("UPDATE kelodata.ebosysdb SET version='2.0'"));
                       return S;
                   },
                   E::Fehler, "falsche Version"},
        TPruefFall{"PicturesUnderTheDataNameAreRefused",
                   [](const TServerSettings &S) {
                       // The data schema carries the pictures' identification, so the check must
                       // name kelodata as the wrong schema.
                       SchemaAnlegen(S, K::Data, QStringLiteral("kelodata"), QStringLiteral("KELOPICTURE.DB"));
                       SchemaAnlegen(S, K::Picture, QStringLiteral("kelopicture"), QStringLiteral("KELOPICTURE.DB"));
                       SchemaAnlegen(S, K::Language, QStringLiteral("kelolng_deu"), QStringLiteral("KELOLNG.DB"));
                       return S;
                   },
                   E::Fehler, "kelodata"},
        TPruefFall{"ForeignSchemaWithoutIdentificationIsRefused",
                   [](const TServerSettings &S) {
                       Vollstaendig(S);
                       // Without its ebosysdb table, the picture schema no longer identifies
                       // itself as a program database.
                       Ausfuehren(S, QStringLiteral("DROP TABLE kelopicture.ebosysdb"));
                       return S;
                   },
                   E::Fehler, "keine Datenbank von KeloProfessional"}),
    [](const ::testing::TestParamInfo<TPruefFall> &Info) { return std::string(Info.param.Name); });

// --- a practice on the server, the data module connected to it --------------------------------

class PraxisserverModulTest : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        // The base fixture sets up first, so a skip still leaves it in a state its teardown can
        // handle.
        DatenModulFixture::SetUp();
        PgTestServer &Test = PgTestServer::Instance();
        if (!Test.Available())
            GTEST_SKIP() << Test.SkipReason().toStdString();
        // Each test gets an empty database of its own on the test server.
        Server = Test.Settings(Test.NewDatabase());
    }

    // Writes settings that point the data module at Server. openModule or ConnectDBs, called
    // afterwards, read them.
    void AufServerStellen()
    {
        Praxisserver::TEinstellungen E;
        E.Quelle = Praxisserver::TDatenquelle::Praxisserver;
        E.Server = Server;
        Praxisserver::Schreiben(settingsFile, E);
    }

    TServerSettings Server;
};

TEST_F(PraxisserverModulTest, ANewPracticeOnTheServerStartsLikeANewLocalOne)
{
    QStringList Schritte;
    Praxisserver::PraxisAnlegen(Server, Standarddaten, [&](const QString &S) { Schritte << S; });
    // PraxisAnlegen reports the data, the pictures and the German language, in that order.
    EXPECT_EQ(Schritte, (QStringList{"Praxisdaten", "Bilder", "Sprache DEU"}));
    EXPECT_EQ(Praxisserver::Pruefen(Server).Ergebnis, E::Bereit);

    AufServerStellen();
    TADODatenModule &Daten = openModule();
    ASSERT_TRUE(Daten.Connected()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Daten.OnServer());
    EXPECT_EQ(Daten.ADOCKeloDaten().Schema(), QStringLiteral("kelodata"));
    EXPECT_EQ(Daten.ADOCKeloBilder().Schema(), QStringLiteral("kelopicture"));
    EXPECT_EQ(Daten.ADOCKeloLng().Schema(), QStringLiteral("kelolng_deu"));
    // The language is the delivered German one, its folder the workstation's.
    ASSERT_EQ(Daten.LanguageIndex().LangIDs().size(), 1u);
    EXPECT_EQ(Daten.ConnectedLanguageID(), Daten.LanguageIndex().LangIDs().front());
    // The language folder on the workstation is still dataFolder plus DEU/, even though the texts
    // come from the server.
    EXPECT_EQ(Daten.GetLanguagePath(), dataFolder + QStringLiteral("DEU/"));
    // ResourceText returning the bare id "72" would mean no text was found for it.
    EXPECT_NE(Daten.ResourceText(QStringLiteral("72")), QStringLiteral("72")) << "texts come from the server";

    // As delivered: options and reference data, no patients; the same
    // number of option rows as the delivered file.
    TADOConnection Datei;
    Datei.OpenReadOnly(Standarddaten + QStringLiteral("/KeloData.db"));
    // Each table's row count on the server must equal its count in the delivered file. Patienten
    // and Rechnungen are included, so they are copied as they were delivered.
    for (const char *Tabelle : {"Optionen", "Optionsgliederung", "Patienten", "Rechnungen"}) {
        TADOQuery Q(&Datei);
        Q.SetSQL(QStringLiteral("SELECT Count(*) FROM %1").arg(QLatin1String(Tabelle)));
        Q.Open();
        EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM %1").arg(QLatin1String(Tabelle))).toLongLong(),
                  Q.Fields(0)->AsInteger())
            << Tabelle;
    }
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Patienten")).toLongLong(), 0);

    // A new patient gets the next key after what was copied, and a place in the stored order.
    execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"),
             {QStringLiteral("Äbel"), QStringLiteral("Jörg")});
    // 'Äbel' was inserted and the query asks for 'ÄBEL', so the comparison ignores case, umlauts
    // included.
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Patienten WHERE Nachname='ÄBEL'")).toLongLong(), 1)
        << "names compare without case as in the files";
}

TEST_F(PraxisserverModulTest, APracticeIsNeverCreatedOverAnother)
{
    Praxisserver::PraxisAnlegen(Server, Standarddaten);
    // The patient row marks the first practice, so the count below shows that the second attempt
    // changed nothing.
    Ausfuehren(Server, QStringLiteral("INSERT INTO kelodata.patienten (nachname) VALUES ('Bleibt')"));
    try {
        Praxisserver::PraxisAnlegen(Server, Standarddaten);
        FAIL() << "a second practice was made over the first";
    } catch (const EDatabaseError &Error) {
        EXPECT_TRUE(Error.message().contains(QStringLiteral("bereits eine Praxis"))) << Error.message().toStdString();
    }
    TPgSession Session;
    Session.open(Server);
    EXPECT_EQ(Session.exec(QStringLiteral("SELECT count(*) FROM kelodata.patienten")).rows[0][0].toLongLong(), 1);
}

TEST_F(PraxisserverModulTest, AFailedCopyLeavesTheDatabaseEmpty)
{
    // A language file that is not one: the whole practice is refused, the
    // data and pictures copied before it are rolled back.
    QDir(dir.path()).mkpath(QStringLiteral("Geliefert/DEU"));
    // The data and picture files are real copies; only the language file is replaced by 8192 bytes
    // of 'x'.
    const QString Geliefert = dir.filePath(QStringLiteral("Geliefert"));
    for (const char *Name : {"KeloData.db", "KeloPicture.db"})
        ASSERT_TRUE(QFile::copy(Standarddaten + QLatin1Char('/') + QLatin1String(Name), Geliefert + QLatin1Char('/') + QLatin1String(Name)));
    QFile Kaputt(Geliefert + QStringLiteral("/DEU/KeloLng.db"));
    ASSERT_TRUE(Kaputt.open(QIODevice::WriteOnly));
    Kaputt.write(QByteArray(8192, 'x'));
    Kaputt.close();
    EXPECT_THROW(Praxisserver::PraxisAnlegen(Server, Geliefert), EDatabaseError);
    // The data and pictures copied before the language failed were rolled back, so the database
    // again holds no practice.
    EXPECT_EQ(Praxisserver::Pruefen(Server).Ergebnis, E::OhnePraxis);
}

// The module starts on the local files, then the settings are switched to a database that holds no
// practice.
TEST_F(PraxisserverModulTest, AServerThatFailsKeepsTheFilesConnected)
{
    TADODatenModule &Daten = openModule();
    ASSERT_TRUE(Daten.Connected());
    const QString Datei = Daten.ADOCKeloDaten().FileName();
    AufServerStellen();  // a database without a practice
    messages.clear();
    // ConnectDBs returns true because the module stays connected to the local file it had.
    EXPECT_TRUE(Daten.ConnectDBs()) << "the workstation stays on what it had";
    EXPECT_FALSE(Daten.OnServer());
    EXPECT_EQ(Daten.ADOCKeloDaten().FileName(), Datei);
    // Exactly one message must name both the cause and the fact that the old connection stays.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("noch keine Praxis"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("bisherige Verbindung bleibt"))) << messages[0].toStdString();
}

TEST_F(PraxisserverModulTest, AtStartAServerThatFailsLeavesTheProgramUnconnected)
{
    // With this host the server cannot be reached, and at start there is no earlier connection to
    // keep.
    Server.host = QStringLiteral("/tmp/kelo-kein-server-hier");
    AufServerStellen();
    TADODatenModule &Daten = openModule();
    EXPECT_FALSE(Daten.Connected());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].contains(QStringLiteral("nicht erreichbar"))) << messages[0].toStdString();
}

TEST_F(PraxisserverModulTest, TheCheckOfTheDatabasesReadsTheServersSchemas)
{
    Praxisserver::PraxisAnlegen(Server, Standarddaten);
    AufServerStellen();
    TADODatenModule &Daten = openModule();
    ASSERT_TRUE(Daten.Connected());
    // Each line names the schema and Praxisserver, so the check reads from the server and not from
    // local files.
    const QStringList Zeilen = Absturzbericht::DatenbankenPruefen({&Daten.ADOCKeloDaten(), &Daten.ADOCKeloBilder(), &Daten.ADOCKeloLng()});
    EXPECT_EQ(Zeilen, (QStringList{"kelodata (Praxisserver): in Ordnung", "kelopicture (Praxisserver): in Ordnung",
                                   "kelolng_deu (Praxisserver): in Ordnung"}));
}

} // namespace
