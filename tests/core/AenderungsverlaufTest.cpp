/*
 * Tests the change history (Aenderungsverlauf) and the access log (Zugriffsprotokoll) on both a
 * local SQLite file and a PostgreSQL schema. The Verlauf fixture opens a practice database seeded
 * with one patient, appointment, interview and treatment. Parameterised fixtures combine the
 * backend with a kind of clinical entry, a forbidden write, or a time-zone setting. The tests
 * check ordered versions carrying user and time, the absence of versions for unchanged or
 * rolled-back content, and byte-exact lists. They also check append-only tables, workstation-local
 * timestamps, and that older files and schemas gain the history once at connect. PostgreSQL cases
 * skip when no test server is available.
 */
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Aenderungsverlauf.h"
#include "core/DatabaseError.h"
#include "core/KeloSchema.h"
#include "core/PgSchema.h"
#include "core/PgSession.h"
#include "core/Praxisserver.h"
#include "core/Zugriffsprotokoll.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>
#include <tuple>

#include "DatenModulFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/PgTestServer.h"

namespace {

// Binds Werte to the statement's parameters by position, so their count and order must match the
// placeholders. Returns what ExecSQL gives back, used below as the number of rows hit.
qint64 Sql(TADOConnection &Verbindung, const QString &Text, const QVariantList &Werte = {})
{
    TADOQuery Abfrage(&Verbindung);
    Abfrage.SetSQL(Text);
    for (int i = 0; i < Werte.size(); ++i)
        Abfrage.Parameters()[i].SetValue(Werte.at(i));
    return Abfrage.ExecSQL();
}

// The history and the access log are kept alike in a local file and on the
// practice server (triggers of the schema there).
enum class TBackend { SQLite, PostgreSQL };

// Prints the backend by name in test names and failure messages.
void PrintTo(TBackend Backend, std::ostream *Out)
{
    *Out << (Backend == TBackend::SQLite ? "SQLite" : "PostgreSQL");
}

// One generator shared by every instantiation that runs on both backends.
const auto BeideBackends = ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL);

// SetUp is left to subclasses, so a test that must set the time zone first can call Oeffnen
// itself.
class Verlauf : public ::testing::Test
{
protected:
    // A practice database with a patient, an appointment, an interview and a
    // treatment; skips the test where the server is not installed.
    void Oeffnen(TBackend Backend)
    {
        ASSERT_TRUE(Ordner.isValid());
        // The file gets the full practice schema before it is opened.
        if (Backend == TBackend::SQLite) {
            Pfad = Ordner.filePath(QStringLiteral("KeloData.db"));
            KeloSchema::createDataDatabase(Pfad);
            Daten.Open(Pfad);
        } else {
            PgTestServer &Server = PgTestServer::Instance();
            // GTEST_SKIP only returns from Oeffnen. From SetUp that still keeps the test body from
            // running, but a body that calls Oeffnen itself must check IsSkipped.
            if (!Server.Available())
                GTEST_SKIP() << Server.SkipReason().toStdString();
            // A fresh schema per test, dropped again in TearDown.
            Schema = Server.NewSchemaName();
            TADOConnection Admin;
            Admin.OpenServer(Server.Settings(), QString());
            PgSchema::createDatabase(Admin, KeloSchema::TDatabaseKind::Data, Schema, QStringLiteral("KELODATA.DB"));
            Daten.OpenServer(Server.Settings(), Schema);
        }
        // The seeded keys (patient 7, appointment 3, interview 11, treatment 21) are the ones the
        // entry kinds and tests below refer to.
        Sql(Daten, QStringLiteral("INSERT INTO Patienten (PatientenID, Nachname, Wohnort) VALUES (7, 'Weiß', 'Freiburg')"));
        Sql(Daten, QStringLiteral("INSERT INTO Einzeltermine (EinzelterminID, PatientenID) VALUES (3, 7)"));
        Sql(Daten, QStringLiteral("INSERT INTO Befragungen (BefragungsID, EinzelterminID, Beschreibung) VALUES (11, 3, 'Erstbefragung')"));
        Sql(Daten, QStringLiteral("INSERT INTO Behandlungen (BehandlungsID, EinzelterminID, Beschreibung) VALUES (21, 3, 'Akupunktur')"));
    }

    void TearDown() override
    {
        // The user set through SetzeBenutzer outlives the test, so it is put back to the default
        // before the next test runs.
        Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Praxisinhaber"));
        Daten.Close();
        // Schema is set only on the PostgreSQL path, so only there is a schema dropped.
        if (!Schema.isEmpty()) {
            TADOConnection Admin;
            Admin.OpenServer(PgTestServer::Instance().Settings(), QString());
            Admin.ExecuteScript(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(Schema));
        }
    }

    QTemporaryDir Ordner;
    QString Pfad;
    QString Schema;
    TADOConnection Daten;
};

class AufBeiden : public Verlauf, public ::testing::WithParamInterface<TBackend>
{
protected:
    // Opens the backend given as this test's parameter before the body runs.
    void SetUp() override { Oeffnen(GetParam()); }
};

// One kind of clinical entry: how it is made, changed and deleted, and the
// content column its versions keep.
struct TEintragsart
{
    // Name of the case, the table, and the key values passed to Versionen.
    const char *Name;
    const char *Tabelle;
    QVariantList Schluessel;
    // The column whose content each version is compared on, and the statements that write it. An
    // empty Anlegen means the row already exists from Oeffnen, so version 1 is written by Aendern.
    const char *Spalte;
    const char *Anlegen;   // :Wert
    const char *Aendern;   // :Wert
    const char *Loeschen;
    bool Zahl = false;     // a number column: versions 1, 2, 3 (the server takes no text there)
};

void PrintTo(const TEintragsart &Art, std::ostream *Out)
{
    *Out << Art.Name;
}

// Runs each entry kind on each backend.
class Eintragsart : public Verlauf, public ::testing::WithParamInterface<std::tuple<TBackend, TEintragsart>>
{
protected:
    void SetUp() override { Oeffnen(std::get<0>(GetParam())); }
};

// Changed, changed again, deleted: each earlier content is there, in order,
// with the user and the time of the step that replaced it.
TEST_P(Eintragsart, KeepsEveryEarlierVersionWithUserAndTimeInOrder)
{
    const TEintragsart &Art = std::get<1>(GetParam());
    // Version n is "Fassung n", or the bare number for a number column: Fassung(2) is "Fassung 2"
    // or "2".
    auto Fassung = [&Art](int n) { return Art.Zahl ? QString::number(n) : QStringLiteral("Fassung %1").arg(n); };
    // An empty Anlegen leaves the first content to the update statement.
    if (*Art.Anlegen)
        Sql(Daten, QString::fromUtf8(Art.Anlegen), {Fassung(1)});
    else
        Sql(Daten, QString::fromUtf8(Art.Aendern), {Fassung(1)});
    // Versions already present before the three steps, for example one from setting version 1 by
    // update. The new ones are counted after these.
    const auto Vorher = Aenderungsverlauf::Versionen(Daten, QString::fromLatin1(Art.Tabelle), Art.Schluessel);
    // Two seconds of slack either side of the steps for the comparison of time stamps.
    const QDateTime Beginn = QDateTime::currentDateTime().addSecs(-2);

    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Anna"));
    Sql(Daten, QString::fromUtf8(Art.Aendern), {Fassung(2)});
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Ben"));
    Sql(Daten, QString::fromUtf8(Art.Aendern), {Fassung(3)});
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Clara"));
    // The delete must hit exactly one row.
    EXPECT_EQ(Sql(Daten, QString::fromUtf8(Art.Loeschen)), 1);
    const QDateTime Ende = QDateTime::currentDateTime().addSecs(2);

    const auto Versionen = Aenderungsverlauf::Versionen(Daten, QString::fromLatin1(Art.Tabelle), Art.Schluessel);
    // Two changes and one deletion give exactly three new versions.
    ASSERT_EQ(Versionen.size(), Vorher.size() + 3);
    const struct
    {
        const char *Aktion, *Benutzer;
        int Inhalt;
    } Erwartet[] = {{"Ge\u00E4ndert", "Anna", 1}, {"Ge\u00E4ndert", "Ben", 2}, {"Gel\u00F6scht", "Clara", 3}};
    for (size_t i = 0; i < 3; ++i) {
        const auto &V = Versionen[Vorher.size() + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(V.Aktion, QString::fromUtf8(Erwartet[i].Aktion));
        EXPECT_EQ(V.Benutzer, QString::fromUtf8(Erwartet[i].Benutzer));
        // As the bytes the column held: the server keeps the symptom list as bytes.
        EXPECT_EQ(Aenderungsverlauf::Bytes(V.Inhalt.value(QString::fromLatin1(Art.Spalte))), Fassung(Erwartet[i].Inhalt).toUtf8());
        EXPECT_GE(V.Zeitpunkt, Beginn);
        EXPECT_LE(V.Zeitpunkt, Ende);
        // VerlaufID strictly rises with each step, while the time only must not go back, since two
        // steps may share a second.
        if (i > 0) {
            EXPECT_GT(V.VerlaufID, Versionen[Vorher.size() + i - 1].VerlaufID);
            EXPECT_GE(V.Zeitpunkt, Versionen[Vorher.size() + i - 1].Zeitpunkt);
        }
    }
}

// Two backends times seven entry kinds give fourteen tests.
INSTANTIATE_TEST_SUITE_P(
    Arten, Eintragsart,
    ::testing::Combine(BeideBackends, ::testing::Values(
        TEintragsart{"Befundtext", "Befragungsbefunde", {11, 4}, "Befund",
                     "INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (11, 4, :Wert)",
                     "UPDATE Befragungsbefunde SET Befund=:Wert WHERE BefragungsID=11 AND RubrikID=4",
                     "DELETE FROM Befragungsbefunde WHERE BefragungsID=11 AND RubrikID=4"},
        TEintragsart{"SymptomeDerBefragung", "Befragungen", {11}, "SymptomIDList", "",
                     "UPDATE Befragungen SET SymptomIDList=:Wert WHERE BefragungsID=11",
                     "DELETE FROM Befragungen WHERE BefragungsID=11"},
        TEintragsart{"Diagnose", "Befragungen", {11}, "Beschreibung", "",
                     "UPDATE Befragungen SET Beschreibung=:Wert WHERE BefragungsID=11",
                     "DELETE FROM Befragungen WHERE BefragungsID=11"},
        TEintragsart{"Therapie", "Behandlungen", {21}, "Beschreibung", "",
                     "UPDATE Behandlungen SET Beschreibung=:Wert WHERE BehandlungsID=21",
                     "DELETE FROM Behandlungen WHERE BehandlungsID=21"},
        TEintragsart{"Therapietext", "Behandlungsinformationen", {21, 2}, "Information",
                     "INSERT INTO Behandlungsinformationen (BehandlungsID, RubrikID, Information) VALUES (21, 2, :Wert)",
                     "UPDATE Behandlungsinformationen SET Information=:Wert WHERE BehandlungsID=21 AND RubrikID=2",
                     "DELETE FROM Behandlungsinformationen WHERE BehandlungsID=21 AND RubrikID=2"},
        TEintragsart{"PunktUndTechnik", "Behandlungspunkte", {21, 36}, "Status",
                     "INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (21, 36, :Wert)",
                     "UPDATE Behandlungspunkte SET Status=:Wert WHERE BehandlungsID=21 AND PunktID=36",
                     "DELETE FROM Behandlungspunkte WHERE BehandlungsID=21 AND PunktID=36", true},
        TEintragsart{"Notiz", "Patienten", {7}, "SonstigesNotizen", "",
                     "UPDATE Patienten SET SonstigesNotizen=:Wert WHERE PatientenID=7",
                     "DELETE FROM Patienten WHERE PatientenID=7"})),
    KeloTest::PrintedName());

TEST_P(AufBeiden, OnlyAChangeOfTheKeptContentIsAVersionEvenIfOnlyItsCaseChanges)
{
    // A second finding under key (11, 1), separate from the (11, 4) used by the entry kinds.
    Sql(Daten, QStringLiteral("INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (11, 1, 'zunge blass')"));
    // Saved unchanged, and the patient's address: no version.
    Sql(Daten, QStringLiteral("UPDATE Befragungsbefunde SET Befund='zunge blass' WHERE BefragungsID=11"));
    Sql(Daten, QStringLiteral("UPDATE Patienten SET Wohnort='Basel' WHERE PatientenID=7"));
    // Neither the unchanged save nor the address change left a version.
    EXPECT_TRUE(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Befragungsbefunde"), {11, 1}).empty());
    EXPECT_TRUE(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Patienten"), {7}).empty());
    // The text columns compare without case, the history does not.
    Sql(Daten, QStringLiteral("UPDATE Befragungsbefunde SET Befund='Zunge blass' WHERE BefragungsID=11"));
    const auto Versionen = Aenderungsverlauf::Versionen(Daten, QStringLiteral("Befragungsbefunde"), {11, 1});
    // Exactly one version, holding the lower-case text that was replaced.
    ASSERT_EQ(Versionen.size(), 1u);
    EXPECT_EQ(Versionen[0].Inhalt.value(QStringLiteral("Befund")).toString(), QStringLiteral("zunge blass"));
}

// An earlier version stored some ID lists as UTF-16 bytes, which JSON
// cannot hold: they are kept all the same, and read back byte for byte.
TEST_P(AufBeiden, AnIDListStoredAsBytesIsKeptByteForByte)
{
    // On the server the list column is made bytea if it is not already. Its two history triggers
    // are dropped before the column type changes and set up again by Einrichten.
    if (GetParam() == TBackend::PostgreSQL) {
        // A server schema may keep the list as bytes too: the history set up
        // on it keeps them as the files do.
        const TPgResult Typ = Daten.Server().exec(QStringLiteral("SELECT data_type FROM information_schema.columns WHERE "
                                                                 "table_schema=$1 AND table_name='befragungen' AND "
                                                                 "column_name='symptomidlist'"),
                                                  {Schema});
        ASSERT_EQ(Typ.rows.size(), 1u);
        if (Typ.rows[0][0].toString() != QLatin1String("bytea")) {
            Daten.ExecuteScript(QStringLiteral("DROP TRIGGER \"Verlauf|Befragungen|Aenderung\" ON befragungen; "
                                               "DROP TRIGGER \"Verlauf|Befragungen|Loeschung\" ON befragungen; "
                                               "ALTER TABLE befragungen ALTER COLUMN symptomidlist TYPE bytea "
                                               "USING convert_to(symptomidlist::text, 'UTF8')"));
            Aenderungsverlauf::Einrichten(Daten);
        }
    }
    // "1\r2\r" in UTF-16LE. The length 8 is given because the embedded zero bytes would otherwise
    // end the literal.
    const QByteArray Utf16("1\0\r\0" "2\0\r\0", 8);
    TADOQuery Setzen(&Daten);
    Setzen.SetSQL(QStringLiteral("UPDATE Befragungen SET SymptomIDList=:L WHERE BefragungsID=11"));
    // Bound as a QByteArray so the column receives bytes rather than text.
    Setzen.ParamByName(QStringLiteral("L")).SetValue(Utf16);
    Setzen.ExecSQL();
    // This second change is what stores the byte content in a version.
    Sql(Daten, QStringLiteral("UPDATE Befragungen SET SymptomIDList='3\r' WHERE BefragungsID=11"));
    const auto Versionen = Aenderungsverlauf::Versionen(Daten, QStringLiteral("Befragungen"), {11});
    // The first version is from the byte update, which replaced an empty list; the second holds
    // the UTF-16 bytes.
    ASSERT_EQ(Versionen.size(), 2u);
    EXPECT_TRUE(Versionen[0].Inhalt.value(QStringLiteral("SymptomIDList")).isNull());
    EXPECT_EQ(Aenderungsverlauf::Bytes(Versionen[1].Inhalt.value(QStringLiteral("SymptomIDList"))), Utf16);
    // A version keeps the whole row, so the untouched Beschreibung is there as well.
    EXPECT_EQ(Aenderungsverlauf::Bytes(Versionen[1].Inhalt.value(QStringLiteral("Beschreibung"))), QByteArray("Erstbefragung"));
}

TEST_P(AufBeiden, AChangeRolledBackLeavesNoVersion)
{
    // Inside the transaction the version is visible; after rollback it is gone with the change.
    Daten.BeginTrans();
    Sql(Daten, QStringLiteral("UPDATE Behandlungen SET Beschreibung='Moxa' WHERE BehandlungsID=21"));
    EXPECT_EQ(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Behandlungen"), {21}).size(), 1u);
    Daten.RollbackTrans();
    EXPECT_TRUE(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Behandlungen"), {21}).empty());
}

TEST_P(AufBeiden, TheAccessLogNamesUserTimeAndPatientAndListsOnePatientsEntries)
{
    // Two seconds of slack for the time comparison.
    const QDateTime Beginn = QDateTime::currentDateTime().addSecs(-2);
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Anna"));
    // Patient 0 stands for an entry without a patient, here a login with no Angabe.
    Zugriffsprotokoll::Eintragen(Daten, 0, Zugriffsprotokoll::Angemeldet);
    Zugriffsprotokoll::Eintragen(Daten, 7, Zugriffsprotokoll::Geoeffnet, QStringLiteral("Diagnose"));
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Ben"));
    Zugriffsprotokoll::Eintragen(Daten, 8, Zugriffsprotokoll::Gedruckt, QStringLiteral("Therapiebogen"));
    Zugriffsprotokoll::Eintragen(Daten, 7, Zugriffsprotokoll::Exportiert, QStringLiteral("Datenauskunft"));

    // Without a patient ID all four entries come back in the order written; with 7, only that
    // patient's two.
    const auto Alle = Zugriffsprotokoll::Eintraege(Daten);
    ASSERT_EQ(Alle.size(), 4u);
    EXPECT_EQ(Alle[0].PatientenID, 0);
    EXPECT_EQ(Alle[0].Aktion, QStringLiteral("Angemeldet"));
    EXPECT_TRUE(Alle[0].Angabe.isEmpty());
    const auto Sieben = Zugriffsprotokoll::Eintraege(Daten, 7);
    ASSERT_EQ(Sieben.size(), 2u);
    EXPECT_EQ(Sieben[0].Benutzer, QStringLiteral("Anna"));
    EXPECT_EQ(Sieben[0].Angabe, QStringLiteral("Diagnose"));
    EXPECT_EQ(Sieben[1].Benutzer, QStringLiteral("Ben"));
    EXPECT_EQ(Sieben[1].Aktion, QStringLiteral("Exportiert"));
    for (const auto &E : Alle) {
        EXPECT_GE(E.Zeitpunkt, Beginn);
        EXPECT_LE(E.Zeitpunkt, QDateTime::currentDateTime().addSecs(2));
    }
}

// One forbidden write: the statement and a part of the error message it must raise.
struct TSchreibversuch
{
    const char *Name;
    const char *Sql;
    const char *Meldung;
};

void PrintTo(const TSchreibversuch &Versuch, std::ostream *Out)
{
    *Out << Versuch.Name;
}

class NurAnfuegen : public Verlauf, public ::testing::WithParamInterface<std::tuple<TBackend, TSchreibversuch>>
{
protected:
    void SetUp() override { Oeffnen(std::get<0>(GetParam())); }
};

// Neither a window nor a hand-written statement changes what was logged.
TEST_P(NurAnfuegen, TheHistoryAndTheAccessLogRefuseEveryChange)
{
    // Gives both tables a row, so the forbidden update or delete has something it could hit.
    Sql(Daten, QStringLiteral("UPDATE Behandlungen SET Beschreibung='Moxa' WHERE BehandlungsID=21"));
    Sql(Daten, QStringLiteral("INSERT INTO Zugriffsprotokoll (Zeitpunkt, Benutzer, PatientenID, Aktion) "
                              "VALUES (46000, 'Anna', 7, 'Akte ge\u00F6ffnet')"));
    // Joins every field of both tables with '|' and ends each table with '#'. Equal strings before
    // and after the attempt show that no row changed.
    auto Zeilen = [this] {
        QString Alles;
        for (const char *Text : {"SELECT VerlaufID, Tabelle, Schluessel, Aktion, Benutzer, Zeitpunkt, Inhalt FROM "
                                 "Aenderungsverlauf ORDER BY VerlaufID",
                                 "SELECT ProtokollID, Zeitpunkt, Benutzer, PatientenID, Aktion, Angabe FROM "
                                 "Zugriffsprotokoll ORDER BY ProtokollID"}) {
            TADOQuery Lesen(&Daten);
            Lesen.SetSQL(QString::fromLatin1(Text), TSqlDialect::SQLite);
            Lesen.Open();
            for (; !Lesen.Eof(); Lesen.Next())
                for (int i = 0; i < Lesen.FieldCount(); ++i)
                    Alles += Lesen.Fields(i)->AsString() + QLatin1Char('|');
            Alles += QLatin1Char('#');
        }
        return Alles;
    };
    const QString Vorher = Zeilen();
    // The statement must throw EDatabaseError; if it returns, the test fails with "accepted".
    try {
        Sql(Daten, QString::fromUtf8(std::get<1>(GetParam()).Sql));
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError &Fehler) {
        EXPECT_TRUE(Fehler.message().contains(QString::fromUtf8(std::get<1>(GetParam()).Meldung))) << Fehler.message().toStdString();
    }
    EXPECT_EQ(Zeilen(), Vorher);
}

// Two backends times four attempts give eight tests.
INSTANTIATE_TEST_SUITE_P(
    Versuche, NurAnfuegen,
    ::testing::Combine(BeideBackends, ::testing::Values(
        TSchreibversuch{"VerlaufAendern", "UPDATE Aenderungsverlauf SET Inhalt='{}'", "\u00C4nderungsverlauf kann nur erg\u00E4nzt"},
        TSchreibversuch{"VerlaufLoeschen", "DELETE FROM Aenderungsverlauf", "\u00C4nderungsverlauf kann nur erg\u00E4nzt"},
        TSchreibversuch{"ProtokollAendern", "UPDATE Zugriffsprotokoll SET Benutzer='Ben'", "Zugriffsprotokoll kann nur erg\u00E4nzt"},
        TSchreibversuch{"ProtokollLoeschen", "DELETE FROM Zugriffsprotokoll WHERE PatientenID=7",
                        "Zugriffsprotokoll kann nur erg\u00E4nzt"})),
    KeloTest::PrintedName());

INSTANTIATE_TEST_SUITE_P(Backends, AufBeiden, BeideBackends, KeloTest::PrintedName());

// The workstation's time zone for the length of a test; the earlier one
// comes back after it.
class TZeitzone
{
public:
    // Saves TZ and whether it was set, then sets the zone. tzset makes the C library take the new
    // TZ at once.
    explicit TZeitzone(const char *Zone)
        : FVorher(qgetenv("TZ")), FGesetzt(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", Zone);
        tzset();
    }
    ~TZeitzone()
    {
        // An unset TZ is unset again rather than set to an empty value, which the C library may
        // read differently.
        if (FGesetzt)
            qputenv("TZ", FVorher);
        else
            qunsetenv("TZ");
        tzset();
    }
    // No copies, so the earlier zone is restored exactly once.
    TZeitzone(const TZeitzone &) = delete;
    TZeitzone &operator=(const TZeitzone &) = delete;

private:
    // The TZ value before the test, and whether TZ was set at all.
    QByteArray FVorher;
    bool FGesetzt;
};

// Where a version's time stamp is written: in the file, or on a server
// whose session has the given time zone (the server's, not the practice's).
struct TZeitort
{
    const char *Name;
    TBackend Backend;
    // The session time zone for the server, or nullptr for the file, where none is set.
    const char *ServerZone;
};

void PrintTo(const TZeitort &Ort, std::ostream *Out)
{
    *Out << Ort.Name;
}

// No SetUp of its own: the body sets the workstation zone before it opens the database.
class Zeitstempel : public Verlauf, public ::testing::WithParamInterface<TZeitort>
{
};

// A version's time is the workstation's local time in the one format of
// every date (a Jet day number), on the server as in the file, whatever
// time zone the server's session has. The workstation is set to a zone
// that is neither the server's nor UTC (India, +5:30).
TEST_P(Zeitstempel, IsTheWorkstationsLocalTimeWhateverTheServersZone)
{
    // Set before Oeffnen so the connection already sees the workstation's zone.
    const TZeitzone Arbeitsplatz("Asia/Kolkata");
    Oeffnen(GetParam().Backend);
    // Needed because the skip inside Oeffnen only returned from Oeffnen.
    if (IsSkipped())
        return;
    // The false argument of set_config keeps the zone for the whole session, not only the current
    // transaction.
    if (GetParam().ServerZone)
        Daten.Server().exec(QStringLiteral("SELECT set_config('TimeZone', $1, false)"),
                            {QString::fromLatin1(GetParam().ServerZone)});
    // Set up again after the session zone changed, as the program does at connect.
    Aenderungsverlauf::Einrichten(Daten);
    const QDateTime Vorher = QDateTime::currentDateTime();
    Sql(Daten, QStringLiteral("UPDATE Behandlungen SET Beschreibung='Moxa' WHERE BehandlungsID=21"));
    const QDateTime Nachher = QDateTime::currentDateTime();
    const auto Versionen = Aenderungsverlauf::Versionen(Daten, QStringLiteral("Behandlungen"), {21});
    ASSERT_EQ(Versionen.size(), 1u);
    // A second either side for the day number's rounding.
    EXPECT_GE(Versionen[0].Zeitpunkt, Vorher.addSecs(-1)) << Versionen[0].Zeitpunkt.toString(Qt::ISODate).toStdString();
    EXPECT_LE(Versionen[0].Zeitpunkt, Nachher.addSecs(1)) << Versionen[0].Zeitpunkt.toString(Qt::ISODate).toStdString();
}

// The file plus three server session zones: UTC, behind it, and ahead of it.
INSTANTIATE_TEST_SUITE_P(Orte, Zeitstempel,
                         ::testing::Values(TZeitort{"Datei", TBackend::SQLite, nullptr},
                                           TZeitort{"ServerInUTC", TBackend::PostgreSQL, "UTC"},
                                           TZeitort{"ServerInNewYork", TBackend::PostgreSQL, "America/New_York"},
                                           TZeitort{"ServerInTokio", TBackend::PostgreSQL, "Asia/Tokyo"}),
                         KeloTest::PrintedName());

// A workstation zone the server does not know costs the time stamp its
// zone, never the change itself.
TEST_F(Verlauf, AZoneTheServerDoesNotKnowStillKeepsTheVersion)
{
    // Only the server path matters here, since the zone is handed over as a server session
    // setting.
    Oeffnen(TBackend::PostgreSQL);
    if (IsSkipped())
        return;
    Aenderungsverlauf::Einrichten(Daten);
    // An unknown zone in the session setting the history reads: the update must still succeed.
    PgSessionSettings::set(QStringLiteral("kelo.zeitzone"), QStringLiteral("Mars/Olympus_Mons"));
    EXPECT_NO_THROW(Sql(Daten, QStringLiteral("UPDATE Behandlungen SET Beschreibung='Moxa' WHERE BehandlungsID=21")));
    // Set back to the workstation's zone before the version is read.
    PgSessionSettings::set(QStringLiteral("kelo.zeitzone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    EXPECT_EQ(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Behandlungen"), {21}).size(), 1u);
}

// A schema whose history took the server's zone gets the workstation's
// when the program connects.
TEST_F(Verlauf, AnEarlierHistoryIsReplacedAtConnect)
{
    Oeffnen(TBackend::PostgreSQL);
    if (IsSkipped())
        return;
    // The function as it was, without the workstation's zone (our own test schema's name).
    Daten.Server().execScript(QStringLiteral("CREATE OR REPLACE FUNCTION %1.kelo_verlauf_behandlungen() RETURNS trigger "
                                             "LANGUAGE plpgsql AS $f$ BEGIN RETURN NULL; END $f$")
                                  .arg(Schema));
    // The outdated function makes the history count as not set up until Einrichten replaces it.
    EXPECT_FALSE(Aenderungsverlauf::Eingerichtet(Daten));
    Aenderungsverlauf::Einrichten(Daten);
    EXPECT_TRUE(Aenderungsverlauf::Eingerichtet(Daten));
    Sql(Daten, QStringLiteral("UPDATE Behandlungen SET Beschreibung='Moxa' WHERE BehandlungsID=21"));
    EXPECT_EQ(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Behandlungen"), {21}).size(), 1u);
}

// A practice file of an earlier version gains the history when the program
// connects to it, and only once.
TEST_F(DatenModulFixture, AnOlderPracticeFileGainsTheHistoryAtConnect)
{
    // dataFolder comes from the fixture, which opens its module from there.
    const QString Pfad = dataFolder + QStringLiteral("KeloData.db");
    {
        TADOConnection Alt;
        Alt.Open(Pfad);
        TADOQuery Trigger(&Alt);
        // Lists every trigger of the file, then drops them and both tables, so the file looks as
        // if it was made before the history.
        Trigger.SetSQL(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'"), TSqlDialect::SQLite);
        Trigger.Open();
        QStringList Namen;
        for (; !Trigger.Eof(); Trigger.Next())
            Namen << Trigger.FieldByName(QStringLiteral("name"))->AsString();
        Trigger.Close();
        ASSERT_FALSE(Namen.isEmpty());
        for (const QString &Name : Namen)
            Alt.ExecuteScript(QStringLiteral("DROP TRIGGER \"%1\"").arg(Name));
        Alt.ExecuteScript(QStringLiteral("DROP TABLE Aenderungsverlauf; DROP TABLE Zugriffsprotokoll"));
        ASSERT_FALSE(Aenderungsverlauf::Eingerichtet(Alt));
    }
    // The first start adds the history; the second must find it, fail nothing and report nothing.
    // Each start uses its own treatment ID (1, then 2) so each counts just one version.
    for (int Start = 1; Start <= 2; ++Start) {
        SCOPED_TRACE(Start);
        TADODatenModule &Modul = openModule();
        ASSERT_TRUE(Modul.Connected());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        // Releases the module before the file is opened again on its own.
        module.reset();
        TADOConnection Pruefen;
        Pruefen.Open(Pfad);
        EXPECT_TRUE(Aenderungsverlauf::Eingerichtet(Pruefen));
        // The insert makes no version; only the following update does, so exactly one is expected.
        Sql(Pruefen, QStringLiteral("INSERT INTO Behandlungen (BehandlungsID, Beschreibung) VALUES (%1, 'a')").arg(Start));
        Sql(Pruefen, QStringLiteral("UPDATE Behandlungen SET Beschreibung='b' WHERE BehandlungsID=%1").arg(Start));
        EXPECT_EQ(Aenderungsverlauf::Versionen(Pruefen, QStringLiteral("Behandlungen"), {Start}).size(), 1u);
    }
}

// A server schema made before the history gains it when the program sets it
// up at connect, and only once; the table emptied at once is refused too.
TEST(VerlaufAufDemServer, AnOlderSchemaGainsTheHistoryOnceAndItCannotBeEmptied)
{
    PgTestServer &Server = PgTestServer::Instance();
    if (!Server.Available())
        GTEST_SKIP() << Server.SkipReason().toStdString();
    const QString Schema = Server.NewSchemaName();
    TADOConnection Admin;
    Admin.OpenServer(Server.Settings(), QString());
    PgSchema::createDatabase(Admin, KeloSchema::TDatabaseKind::Data, Schema, QStringLiteral("KELODATA.DB"));
    TADOConnection Daten;
    Daten.OpenServer(Server.Settings(), Schema);
    // A freshly made schema already has the history, before it is removed below.
    ASSERT_TRUE(Aenderungsverlauf::Eingerichtet(Daten));
    // Removes both tables and one history trigger, as in a schema made before the history.
    Daten.ExecuteScript(QStringLiteral("DROP TABLE aenderungsverlauf; DROP TABLE zugriffsprotokoll; "
                                       "DROP TRIGGER \"Verlauf|Behandlungen|Aenderung\" ON behandlungen"));
    ASSERT_FALSE(Aenderungsverlauf::Eingerichtet(Daten));
    for (int Start = 1; Start <= 2; ++Start) {
        SCOPED_TRACE(Start);
        // Twice in a row: the second call must not fail on what the first set up.
        EXPECT_NO_THROW(Aenderungsverlauf::Einrichten(Daten));
        EXPECT_TRUE(Aenderungsverlauf::Eingerichtet(Daten));
        Sql(Daten, QStringLiteral("INSERT INTO Behandlungen (BehandlungsID, Beschreibung) VALUES (%1, 'a')").arg(Start));
        Sql(Daten, QStringLiteral("UPDATE Behandlungen SET Beschreibung='b' WHERE BehandlungsID=%1").arg(Start));
        EXPECT_EQ(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Behandlungen"), {Start}).size(), 1u);
    }
    for (const char *Tabelle : {"Aenderungsverlauf", "Zugriffsprotokoll"}) {
        SCOPED_TRACE(Tabelle);
        // PostgreSQL row triggers do not fire on TRUNCATE, so emptying the table is a separate
        // case that must be refused too.
        EXPECT_THROW(Daten.ExecuteScript(QStringLiteral("TRUNCATE ") + QString::fromLatin1(Tabelle)), EDatabaseError);
    }
    // The version from the first start is still there after the refused TRUNCATE.
    EXPECT_EQ(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Behandlungen"), {1}).size(), 1u);
    Daten.Close();
    Admin.ExecuteScript(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(Schema));
}

// A practice on the server made before the history gains it when the data
// module connects to it, before any window can change an entry.
TEST_F(DatenModulFixture, AnOlderServerPracticeGainsTheHistoryAtConnect)
{
    PgTestServer &Test = PgTestServer::Instance();
    if (!Test.Available())
        GTEST_SKIP() << Test.SkipReason().toStdString();
    // A new database of its own on the test server, with a full practice created in it.
    const TServerSettings Server = Test.Settings(Test.NewDatabase());
    // The progress callback does nothing.
    Praxisserver::PraxisAnlegen(Server, QStringLiteral(KELO_STANDARDDATEN_DIR), [](const QString &) {});
    {
        TADOConnection Alt;
        Alt.OpenServer(Server, QStringLiteral("kelodata"));
        // The history table and one trigger are removed so the practice counts as older.
        Alt.ExecuteScript(QStringLiteral("DROP TABLE aenderungsverlauf; DROP TRIGGER \"Verlauf|Behandlungen|Aenderung\" ON behandlungen"));
        ASSERT_FALSE(Aenderungsverlauf::Eingerichtet(Alt));
    }
    // The settings file points the data module at the server, so openModule connects there rather
    // than to a file.
    Praxisserver::TEinstellungen E;
    E.Quelle = Praxisserver::TDatenquelle::Praxisserver;
    E.Server = Server;
    Praxisserver::Schreiben(settingsFile, E);
    TADODatenModule &Modul = openModule();
    ASSERT_TRUE(Modul.Connected()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    // The module's practice connection must already have the history before any entry is written
    // through it.
    EXPECT_TRUE(Aenderungsverlauf::Eingerichtet(Modul.ADOCKeloDaten()));
    Sql(Modul.ADOCKeloDaten(), QStringLiteral("INSERT INTO Behandlungen (BehandlungsID, Beschreibung) VALUES (1, 'a')"));
    Sql(Modul.ADOCKeloDaten(), QStringLiteral("UPDATE Behandlungen SET Beschreibung='b' WHERE BehandlungsID=1"));
    // Insert then update through the module's connection: one version, just as on the file.
    EXPECT_EQ(Aenderungsverlauf::Versionen(Modul.ADOCKeloDaten(), QStringLiteral("Behandlungen"), {1}).size(), 1u);
}

} // namespace
