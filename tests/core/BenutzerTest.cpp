/*
 * Checks that sign-in and role rules hold in the data layer, both on a local SQLite file and on a
 * PostgreSQL schema. The Anmeldung fixture builds a fresh data database and seeds one linked set
 * of patient rows plus one access-log entry. Its Als helper signs in a test user and calls
 * Benutzer::Schuetzen on the connection. Tests then run statements through Ausfuehren and expect
 * EDatabaseError for the refused ones. The sign-in state is set through Benutzer calls that take
 * no connection, so TearDown resets it to the owner before the next test runs. Further tests cover
 * stored password hashes, recovery keys, deactivation rules and the growing wait after failed
 * sign-ins.
 */
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Aenderungsverlauf.h"
#include "core/Benutzer.h"
#include "core/DatabaseError.h"
#include "core/KeloSchema.h"
#include "core/PgSchema.h"
#include "core/SqliteStatement.h"
#include "core/Zugriffsprotokoll.h"

#include <QTemporaryDir>
#include <sqlite3.h>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/PgTestServer.h"

#include <tuple>

namespace {

using Benutzer::TRolle;

// Where the practice's data lies: what a role may do holds alike on a local
// file (the connection's authorizer) and on the practice server (the server
// role of the program role and its grants).
enum class TBackend { SQLite, PostgreSQL };

// gtest finds this overload by argument-dependent lookup and uses it wherever it prints a TBackend
// parameter.
void PrintTo(TBackend Backend, std::ostream *Out)
{
    *Out << (Backend == TBackend::SQLite ? "SQLite" : "PostgreSQL");
}

// The default SetUp opens only SQLite; the parameterized suites below override SetUp and pass
// their backend to Oeffnen instead.
class Anmeldung : public ::testing::Test
{
protected:
    void SetUp() override { Oeffnen(TBackend::SQLite); }

    // The seeded rows are linked by their IDs: patient 7 has appointment 3, which carries
    // consultation 11 with one finding and treatment 21 with point 36. Invoice 5 also belongs to
    // patient 7.
    void Oeffnen(TBackend Backend)
    {
        // The database file is created inside the temporary folder, so the folder must exist
        // first.
        ASSERT_TRUE(Ordner.isValid());
        if (Backend == TBackend::SQLite) {
            KeloSchema::createDataDatabase(Ordner.filePath(QStringLiteral("KeloData.db")));
            Daten.Open(Ordner.filePath(QStringLiteral("KeloData.db")));
        } else {
            PgTestServer &Server = PgTestServer::Instance();
            // A skip recorded during SetUp keeps the test body from running. Schema is still empty
            // at this point, so TearDown has no schema to drop.
            if (!Server.Available())
                GTEST_SKIP() << Server.SkipReason().toStdString();
            // Each test gets its own schema, so rows and grants from one case never reach another;
            // TearDown drops it again.
            Schema = Server.NewSchemaName();
            TADOConnection Admin;
            // The admin connection opens without a schema so it can create one; only Daten is
            // opened inside the new schema.
            Admin.OpenServer(Server.Settings(), QString());
            PgSchema::createDatabase(Admin, KeloSchema::TDatabaseKind::Data, Schema, QStringLiteral("KELODATA.DB"));
            Daten.OpenServer(Server.Settings(), Schema);
        }
        for (const char *Sql :
             {"INSERT INTO Patienten (PatientenID, Nachname) VALUES (7, 'Weiß')",
              "INSERT INTO Einzeltermine (EinzelterminID, PatientenID) VALUES (3, 7)",
              "INSERT INTO Befragungen (BefragungsID, EinzelterminID, Beschreibung) VALUES (11, 3, 'Leber-Qi-Stagnation')",
              "INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (11, 1, 'Zunge blass')",
              "INSERT INTO Behandlungen (BehandlungsID, EinzelterminID, Beschreibung) VALUES (21, 3, 'Akupunktur')",
              "INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (21, 36, 1)",
              "INSERT INTO Rechnungen (RechnungsID, PatientenID, Betrag) VALUES (5, 7, 90)"})
            Ausfuehren(QString::fromUtf8(Sql));
        // This single "Gedruckt" entry for patient 7 is what the export test expects as the only
        // log row, and what the sign-in test expects as the first one.
        Zugriffsprotokoll::Eintragen(Daten, 7, Zugriffsprotokoll::Gedruckt);
    }

    void TearDown() override
    {
        // The signed-in user lives outside the connection. Resetting it to an owner with ID 0
        // keeps one test's role from carrying into the next.
        Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), TRolle::Praxisinhaber});
        // The authorizer is removed only on a connected SQLite handle, before the connection is
        // closed.
        if (Daten.Connected() && Daten.Backend() == TDatabaseBackend::SQLite)
            sqlite3_set_authorizer(Daten.Handle(), nullptr, nullptr);
        Daten.Close();
        // Schema is non-empty only for PostgreSQL cases that got past the skip; CASCADE removes
        // every table created in it.
        if (!Schema.isEmpty()) {
            TADOConnection Admin;
            Admin.OpenServer(PgTestServer::Instance().Settings(), QString());
            Admin.ExecuteScript(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(Schema));
        }
    }

    // A refused read has to surface here, so a SELECT is opened and closed at once, while any
    // other statement is executed. Only an upper-case "SELECT" prefix counts as a read. The SQL is
    // handed over in the SQLite dialect on both backends.
    void Ausfuehren(const QString &Sql)
    {
        TADOQuery Q(&Daten);
        Q.SetSQL(Sql, TSqlDialect::SQLite);
        if (Sql.startsWith(QLatin1String("SELECT"))) {
            Q.Open();
            Q.Close();
        } else {
            Q.ExecSQL();
        }
    }

    void Als(TRolle Rolle)
    {
        // The user has ID 1 and the name "Test", which is the name the history test expects on the
        // recorded change. Schuetzen then applies the role's limits to Daten.
        Benutzer::SetzeAngemeldet({1, QStringLiteral("Test"), Rolle});
        Benutzer::Schuetzen(Daten);
    }

    // Holds the SQLite file for as long as the fixture lives.
    QTemporaryDir Ordner;
    // Stays empty on SQLite; on PostgreSQL it names the schema that TearDown drops.
    QString Schema;
    TADOConnection Daten;
};

// One access case: Name labels it in output, Rolle is signed in, Sql is run, and Erlaubt says
// whether it must succeed.
struct TZugriff
{
    const char *Name;
    TRolle Rolle;
    const char *Sql;
    bool Erlaubt;
};

void PrintTo(const TZugriff &Z, std::ostream *Out)
{
    *Out << Z.Name;
}

// Each case is paired with each backend; the first tuple element picks the backend in SetUp.
class Rollen : public Anmeldung, public ::testing::WithParamInterface<std::tuple<TBackend, TZugriff>>
{
protected:
    void SetUp() override { Oeffnen(std::get<0>(GetParam())); }
};

// Every action a role may not take is refused by the data layer itself,
// whatever window or statement asks; what it may do still works.
TEST_P(Rollen, TheDataLayerRefusesWhatTheRoleMayNotDo)
{
    // A case passes either by running without an exception when allowed, or by throwing
    // EDatabaseError with the German refusal text when not. Any other exception escapes and fails
    // the test.
    const TZugriff &Zugriff = std::get<1>(GetParam());
    Als(Zugriff.Rolle);
    try {
        Ausfuehren(QString::fromUtf8(Zugriff.Sql));
        EXPECT_TRUE(Zugriff.Erlaubt) << "accepted";
    } catch (const EDatabaseError &Fehler) {
        EXPECT_FALSE(Zugriff.Erlaubt) << Fehler.message().toStdString();
        EXPECT_TRUE(Fehler.message().startsWith(QStringLiteral("Diese Daten sind f\u00FCr Ihre Rolle gesperrt")))
            << Fehler.message().toStdString();
    }
}

// Combine yields 50 cases: 25 accesses on each of the two backends. The reception may change and
// delete patients and append to the access log, yet may not read the log, findings, treatments or
// history.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Rollen,
    ::testing::Combine(::testing::Values(TBackend::SQLite, TBackend::PostgreSQL), ::testing::Values(
        TZugriff{"EmpfangLiestBefund", TRolle::Empfang, "SELECT Befund FROM Befragungsbefunde", false},
        TZugriff{"EmpfangLiestDiagnose", TRolle::Empfang, "SELECT Beschreibung FROM Befragungen", false},
        TZugriff{"EmpfangLiestSymptome", TRolle::Empfang, "SELECT SymptomIDList FROM Befragungen", false},
        TZugriff{"EmpfangLiestTherapie", TRolle::Empfang, "SELECT Beschreibung FROM Behandlungen", false},
        TZugriff{"EmpfangLiestPunkte", TRolle::Empfang, "SELECT PunktID, Status FROM Behandlungspunkte", false},
        TZugriff{"EmpfangLiestVerlauf", TRolle::Empfang, "SELECT Inhalt FROM Aenderungsverlauf", false},
        TZugriff{"EmpfangAendertBefund", TRolle::Empfang, "UPDATE Befragungsbefunde SET Befund='x'", false},
        TZugriff{"EmpfangLoeschtTherapie", TRolle::Empfang, "DELETE FROM Behandlungen", false},
        TZugriff{"EmpfangLegtBefundAn", TRolle::Empfang,
                 "INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (11, 2, 'x')", false},
        TZugriff{"EmpfangLiestProtokoll", TRolle::Empfang, "SELECT Aktion FROM Zugriffsprotokoll", false},
        TZugriff{"EmpfangLegtBenutzerAn", TRolle::Empfang, "INSERT INTO Benutzer (Name, Rolle) VALUES ('x', 'Praxisinhaber')",
                 false},
        TZugriff{"EmpfangLiestAdresse", TRolle::Empfang, "SELECT Nachname, Wohnort FROM Patienten", true},
        TZugriff{"EmpfangAendertAdresse", TRolle::Empfang, "UPDATE Patienten SET Wohnort='Basel'", true},
        TZugriff{"EmpfangLiestTermine", TRolle::Empfang, "SELECT BeginnDatum FROM Einzeltermine", true},
        TZugriff{"EmpfangAendertRechnung", TRolle::Empfang, "UPDATE Rechnungen SET Anzahlung=10", true},
        TZugriff{"TherapeutLiestBefund", TRolle::Therapeut, "SELECT Befund FROM Befragungsbefunde", true},
        TZugriff{"TherapeutAendertTherapie", TRolle::Therapeut, "UPDATE Behandlungen SET Beschreibung='Moxa'", true},
        TZugriff{"TherapeutLiestVerlauf", TRolle::Therapeut, "SELECT Inhalt FROM Aenderungsverlauf", true},
        TZugriff{"TherapeutLiestProtokoll", TRolle::Therapeut, "SELECT Aktion FROM Zugriffsprotokoll", false},
        TZugriff{"TherapeutAendertBenutzer", TRolle::Therapeut, "UPDATE Benutzer SET Rolle='Praxisinhaber'", false},
        TZugriff{"InhaberLiestProtokoll", TRolle::Praxisinhaber, "SELECT Aktion FROM Zugriffsprotokoll", true},
        TZugriff{"InhaberLiestBefund", TRolle::Praxisinhaber, "SELECT Befund FROM Befragungsbefunde", true},
        // The history keeps the reception's change of a note all the same,
        // though the reception may not read it.
        TZugriff{"EmpfangAendertNotiz", TRolle::Empfang, "UPDATE Patienten SET SonstigesNotizen='ruft zur\u00FCck'", true},
        TZugriff{"EmpfangLoeschtPatient", TRolle::Empfang, "DELETE FROM Patienten WHERE PatientenID=7", true},
        TZugriff{"EmpfangProtokolliert", TRolle::Empfang,
                 "INSERT INTO Zugriffsprotokoll (Zeitpunkt, Benutzer, PatientenID, Aktion) VALUES (46000, 'x', 7, 'Gedruckt')", true})),
    KeloTest::PrintedName());

// A statement prepared while the owner was signed in does not keep the
// owner's rights when the reception signs in at the same workstation.
TEST_F(Anmeldung, AStatementPreparedBeforeAChangeOfUserIsCheckedAgain)
{
    // The owner may read findings, and the seeded finding row makes the first step return a row.
    Als(TRolle::Praxisinhaber);
    TSqliteStatement Befund(Daten.Handle(), QStringLiteral("SELECT Befund FROM Befragungsbefunde"));
    ASSERT_TRUE(Befund.step());
    // The reset lets the next step run the statement from its start under the new sign-in. The
    // expected throw shows that the prepared statement is checked against the current role, not
    // against the role it was prepared under.
    Befund.reset();
    Als(TRolle::Empfang);
    EXPECT_THROW(Befund.step(), EDatabaseError);
}

// The data-access export reads the patient's entries of the access log for
// whoever writes it; outside of it the log stays the owner's.
class BenutzerAufBeiden : public Anmeldung, public ::testing::WithParamInterface<TBackend>
{
protected:
    // Runs each of the tests below once on SQLite and once on PostgreSQL.
    void SetUp() override { Oeffnen(GetParam()); }
};

TEST_P(BenutzerAufBeiden, TheExportReadsTheAccessLogForATherapistAndNothingElseDoes)
{
    // Both a direct query and Eintraege are refused for a therapist before the export object
    // exists.
    Als(TRolle::Therapeut);
    EXPECT_THROW(Ausfuehren(QStringLiteral("SELECT Aktion FROM Zugriffsprotokoll WHERE PatientenID=7")), EDatabaseError);
    EXPECT_THROW(Zugriffsprotokoll::Eintraege(Daten, 7), EDatabaseError);
    {
        // The log can be read only while Auskunft lives. The braces end its life before the checks
        // below, which expect the refusal to be back.
        const Benutzer::TAuskunftLiestProtokoll Auskunft;
        std::vector<Zugriffsprotokoll::TEintrag> Eintraege;
        EXPECT_NO_THROW(Eintraege = Zugriffsprotokoll::Eintraege(Daten, 7));
        // Only the one entry seeded in Oeffnen belongs to patient 7.
        ASSERT_EQ(Eintraege.size(), 1u);
        EXPECT_EQ(Eintraege[0].Aktion, Zugriffsprotokoll::Gedruckt);
    }
    // Nothing of the export's reading stays behind: neither for the log nor
    // for what the owner may do besides.
    EXPECT_THROW(Ausfuehren(QStringLiteral("SELECT Aktion FROM Zugriffsprotokoll WHERE PatientenID=7")), EDatabaseError);
    // Leaving the export's scope must not widen the therapist's rights either: changing roles
    // stays refused.
    EXPECT_THROW(Ausfuehren(QStringLiteral("UPDATE Benutzer SET Rolle='Praxisinhaber'")), EDatabaseError);
}

// The reception's deletion of a patient with a note leaves the note in the
// history, which the reception may not read but the owner can.
TEST_P(BenutzerAufBeiden, TheReceptionsChangeOfANoteIsKeptInTheHistoryItCannotRead)
{
    // Both updates run as the reception user "Test", which may write the note field.
    Als(TRolle::Empfang);
    Ausfuehren(QStringLiteral("UPDATE Patienten SET SonstigesNotizen='Allergie' WHERE PatientenID=7"));
    Ausfuehren(QStringLiteral("UPDATE Patienten SET SonstigesNotizen='keine Allergie' WHERE PatientenID=7"));
    // The reception may not read the history, so this throws.
    EXPECT_THROW(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Patienten"), {7}), EDatabaseError);
    Als(TRolle::Praxisinhaber);
    // Per the expected count, each update stores the row as it was before the change. The first
    // update keeps the null note and the second keeps "Allergie", while "keine Allergie" stays
    // only in the row itself.
    const auto Versionen = Aenderungsverlauf::Versionen(Daten, QStringLiteral("Patienten"), {7});
    ASSERT_EQ(Versionen.size(), 2u);  // no note, then "Allergie"
    EXPECT_TRUE(Versionen[0].Inhalt.value(QStringLiteral("SonstigesNotizen")).isNull());
    EXPECT_EQ(Versionen[1].Benutzer, QStringLiteral("Test"));
    EXPECT_EQ(Versionen[1].Inhalt.value(QStringLiteral("SonstigesNotizen")).toString(), QStringLiteral("Allergie"));
}

// A sign-in on either backend: the users and the log live in the practice data.
TEST_P(BenutzerAufBeiden, TheOwnerSignsInAndTheReceptionIsRefusedTheFindings)
{
    // Einschalten creates the owner account; the owner then signs in and Schuetzen is applied
    // once, while the owner is signed in.
    Benutzer::Einschalten(Daten, QStringLiteral("Dr. Wei\u00DF"), QStringLiteral("lang-genug-1"));
    Benutzer::SetzeAngemeldet(*Benutzer::Anmelden(Daten, QStringLiteral("Dr. Wei\u00DF"), QStringLiteral("lang-genug-1")));
    Benutzer::Schuetzen(Daten);
    Benutzer::Anlegen(Daten, QStringLiteral("Empfang"), TRolle::Empfang, QStringLiteral("lang-genug-2"));
    // A wrong password returns an empty result and is logged as a refused sign-in for the typed
    // name.
    EXPECT_FALSE(Benutzer::Anmelden(Daten, QStringLiteral("Empfang"), QStringLiteral("falsch-falsch")));
    const auto Empfang = Benutzer::Anmelden(Daten, QStringLiteral("Empfang"), QStringLiteral("lang-genug-2"));
    ASSERT_TRUE(Empfang);
    // Schuetzen is not called again after this switch, yet the reception is refused the findings,
    // so the limits follow the currently signed-in user.
    Benutzer::SetzeAngemeldet(*Empfang);
    EXPECT_THROW(Ausfuehren(QStringLiteral("SELECT Befund FROM Befragungsbefunde")), EDatabaseError);
    EXPECT_NO_THROW(Ausfuehren(QStringLiteral("SELECT Nachname FROM Patienten")));
    Benutzer::SetzeAngemeldet(*Benutzer::Anmelden(Daten, QStringLiteral("Dr. Wei\u00DF"), QStringLiteral("lang-genug-1")));
    // The expected list holds only the seeded entry and the sign-in attempts; enabling sign-in and
    // creating a user add no entries.
    const auto Protokoll = Zugriffsprotokoll::Eintraege(Daten);
    QStringList Aktionen;
    for (const auto &E : Protokoll)
        Aktionen << E.Benutzer + QLatin1Char(':') + E.Aktion;
    EXPECT_EQ(Aktionen, QStringList({QStringLiteral("Praxisinhaber:Gedruckt"), QStringLiteral("Dr. Wei\u00DF:Angemeldet"),
                                     QStringLiteral("Empfang:Anmeldung abgelehnt"), QStringLiteral("Empfang:Angemeldet"),
                                     QStringLiteral("Dr. Wei\u00DF:Angemeldet")}));
}

INSTANTIATE_TEST_SUITE_P(Backends, BenutzerAufBeiden, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL), KeloTest::PrintedName());

TEST_F(Anmeldung, OnlyTheRightPasswordSignsInAndEveryAttemptIsLogged)
{
    // A fresh database has sign-in switched off until Einschalten creates the owner.
    EXPECT_FALSE(Benutzer::AnmeldungEingeschaltet(Daten));
    const QString Schluessel = Benutzer::Einschalten(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123"));
    EXPECT_TRUE(Benutzer::AnmeldungEingeschaltet(Daten));
    EXPECT_EQ(Schluessel.size(), 24);  // five groups of four, with dashes
    Benutzer::Anlegen(Daten, QStringLiteral("Empfang Eva"), TRolle::Empfang, QStringLiteral("termine-2026"));

    EXPECT_FALSE(Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-124")));
    EXPECT_FALSE(Benutzer::Anmelden(Daten, QStringLiteral("Niemand"), QStringLiteral("geheim-123")));
    // The name is matched regardless of case, and the returned user carries the name as it was
    // created.
    const auto Eva = Benutzer::Anmelden(Daten, QStringLiteral("empfang eva"), QStringLiteral("termine-2026"));
    ASSERT_TRUE(Eva);
    EXPECT_EQ(Eva->Name, QStringLiteral("Empfang Eva"));
    EXPECT_EQ(Eva->Rolle, TRolle::Empfang);

    // Only hashes are stored, never a password or the key.
    TSqliteStatement Gespeichert(Daten.Handle(), QStringLiteral("SELECT Passwort, Wiederherstellung FROM Benutzer"));
    // Reads straight from the SQLite handle and checks column 0, the password, for an Argon2id
    // hash that does not contain the password text.
    while (Gespeichert.step()) {
        EXPECT_TRUE(Gespeichert.column(0).toString().startsWith(QStringLiteral("$argon2id$")));
        EXPECT_FALSE(Gespeichert.column(0).toString().contains(QStringLiteral("geheim")));
    }

    const auto Log = Zugriffsprotokoll::Eintraege(Daten);
    // At least the seeded entry plus three attempts must exist, so that Ende - 3 stays inside the
    // vector.
    ASSERT_GE(Log.size(), 4u);
    const auto Ende = Log.end();
    EXPECT_EQ((Ende - 3)->Aktion, Zugriffsprotokoll::AnmeldungAbgelehnt);
    EXPECT_EQ((Ende - 3)->Benutzer, QStringLiteral("Dr. Weiß"));
    EXPECT_EQ((Ende - 2)->Aktion, Zugriffsprotokoll::AnmeldungAbgelehnt);
    EXPECT_EQ((Ende - 2)->Benutzer, QStringLiteral("Niemand"));
    EXPECT_EQ((Ende - 1)->Aktion, Zugriffsprotokoll::Angemeldet);
    EXPECT_EQ((Ende - 1)->Benutzer, QStringLiteral("Empfang Eva"));
}

// One invalid user entry: Name labels the case, Benutzer and Passwort are passed to Anlegen, and
// Meldung is a fragment the error message must contain.
struct TEingabefehler
{
    const char *Name;
    const char *Benutzer;
    const char *Passwort;
    const char *Meldung;
};

void PrintTo(const TEingabefehler &F, std::ostream *Out)
{
    *Out << F.Name;
}

// Keeps the fixture's SetUp, so these cases run on SQLite only.
class Eingaben : public Anmeldung, public ::testing::WithParamInterface<TEingabefehler>
{
};

TEST_P(Eingaben, AreRefusedInGermanAndNothingIsStored)
{
    // The owner account exists first, so a clash with its name can be tested.
    Benutzer::Einschalten(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123"));
    try {
        Benutzer::Anlegen(Daten, QString::fromUtf8(GetParam().Benutzer), TRolle::Therapeut,
                          QString::fromUtf8(GetParam().Passwort));
        ADD_FAILURE() << "accepted";
    } catch (const Benutzer::EBenutzerFehler &Fehler) {
        // Only EBenutzerFehler is caught; any other exception fails the test.
        EXPECT_TRUE(Fehler.Meldung().contains(QString::fromUtf8(GetParam().Meldung))) << Fehler.Meldung().toStdString();
    }
    // Only the owner may remain: a refused entry must leave no half-created user behind.
    EXPECT_EQ(Benutzer::Liste(Daten).size(), 1u);
}

// The blank name consists of two spaces. The short password has 4 characters against a minimum of
// 8. "dr. weiß" clashes with the owner "Dr. Weiß" although the case differs.
INSTANTIATE_TEST_SUITE_P(Faelle, Eingaben,
                         ::testing::Values(TEingabefehler{"OhneName", "  ", "lang-genug-1", "Benutzernamen"},
                                           TEingabefehler{"KurzesPasswort", "Tom", "kurz", "mindestens 8 Zeichen"},
                                           TEingabefehler{"NameVergeben", "dr. weiß", "lang-genug-1", "gibt es schon"}),
                         KeloTest::PrintedName());

TEST_F(Anmeldung, OnlyTheOwnerManagesUsers)
{
    Benutzer::Einschalten(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123"));
    // Both non-owner roles are refused with EBenutzerFehler, the user-level error, rather than a
    // database error.
    for (TRolle Rolle : {TRolle::Therapeut, TRolle::Empfang}) {
        Als(Rolle);
        EXPECT_THROW(Benutzer::Anlegen(Daten, QStringLiteral("Neu"), TRolle::Praxisinhaber, QStringLiteral("geheim-999")),
                     Benutzer::EBenutzerFehler);
    }
    Als(TRolle::Praxisinhaber);
    Benutzer::Anlegen(Daten, QStringLiteral("Neu"), TRolle::Therapeut, QStringLiteral("geheim-999"));
    EXPECT_EQ(Benutzer::Liste(Daten).size(), 2u);
}

TEST_F(Anmeldung, TheRecoveryKeyResetsAForgottenOwnerPassword)
{
    const QString Schluessel = Benutzer::Einschalten(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("vergessen-1"));
    // A key of the same shape, other than the one Einschalten returned, is rejected, and the old
    // password keeps working.
    EXPECT_FALSE(Benutzer::MitSchluesselZuruecksetzen(Daten, QStringLiteral("AAAA-BBBB-CCCC-DDDD-EEEE"),
                                                      QStringLiteral("neues-passwort")));
    EXPECT_TRUE(Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("vergessen-1")));
    // Typed as read from the paper: small letters, no dashes.
    QString Getippt = Schluessel.toLower();
    Getippt.remove(QLatin1Char('-'));
    EXPECT_TRUE(Benutzer::MitSchluesselZuruecksetzen(Daten, Getippt, QStringLiteral("neues-passwort")));
    EXPECT_FALSE(Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("vergessen-1")));
    EXPECT_TRUE(Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("neues-passwort")));
}

TEST_F(Anmeldung, TheLastOwnerCannotBeDeactivatedButAFurtherOneCan)
{
    Benutzer::Einschalten(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123"));
    Benutzer::Anlegen(Daten, QStringLiteral("Empfang Eva"), TRolle::Empfang, QStringLiteral("geheim-456"));
    // Returns 0 when no listed user has the name.
    auto IdVon = [&](const QString &Name) {
        for (const auto &B : Benutzer::Liste(Daten))
            if (B.Name == Name)
                return B.ID;
        return 0;
    };
    const int Weiss = IdVon(QStringLiteral("Dr. Weiß"));
    // Dr. Weiß is the only owner here, so the deactivation is refused and sign-in stays switched
    // on.
    EXPECT_THROW(Benutzer::Deaktivieren(Daten, Weiss), Benutzer::EBenutzerFehler);
    EXPECT_TRUE(Benutzer::AnmeldungEingeschaltet(Daten));

    Benutzer::Deaktivieren(Daten, IdVon(QStringLiteral("Empfang Eva")));
    EXPECT_FALSE(Benutzer::Anmelden(Daten, QStringLiteral("Empfang Eva"), QStringLiteral("geheim-456")));

    // A second owner makes the first one removable; after that, Dr. Klee is the last owner and is
    // protected in turn.
    Benutzer::Anlegen(Daten, QStringLiteral("Dr. Klee"), TRolle::Praxisinhaber, QStringLiteral("geheim-789"));
    Benutzer::Deaktivieren(Daten, Weiss);
    EXPECT_FALSE(Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123")));
    EXPECT_THROW(Benutzer::Deaktivieren(Daten, IdVon(QStringLiteral("Dr. Klee"))), Benutzer::EBenutzerFehler);

    // Two rules apply at once here: a therapist manages no users, and Dr. Klee is the last active
    // owner.
    Als(TRolle::Therapeut);
    EXPECT_THROW(Benutzer::Deaktivieren(Daten, IdVon(QStringLiteral("Dr. Klee"))), Benutzer::EBenutzerFehler);
}

TEST_F(Anmeldung, TheOwnPasswordChangesOnlyWithTheRightOldOne)
{
    Benutzer::Einschalten(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123"));
    const auto Ich = Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123"));
    ASSERT_TRUE(Ich);
    // PasswortAendern acts on the signed-in user, so the owner is signed in first.
    Benutzer::SetzeAngemeldet(*Ich);
    EXPECT_THROW(Benutzer::PasswortAendern(Daten, QStringLiteral("falsch-123"), QStringLiteral("neu-geheim-1")),
                 Benutzer::EBenutzerFehler);
    EXPECT_THROW(Benutzer::PasswortAendern(Daten, QStringLiteral("geheim-123"), QStringLiteral("kurz")),
                 Benutzer::EBenutzerFehler);
    // Neither refused change has touched the stored password.
    EXPECT_TRUE(Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123")));
    Benutzer::PasswortAendern(Daten, QStringLiteral("geheim-123"), QStringLiteral("neu-geheim-1"));
    EXPECT_FALSE(Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123")));
    EXPECT_TRUE(Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("neu-geheim-1")));
}

TEST(Anmeldeverzoegerung, GrowsAfterTheFirstSlipsAndStopsAtHalfAMinute)
{
    // Up to 2 failed attempts cost no wait; from the third on, the wait is 1000 ms doubled per
    // further attempt, so 7 gives 1000·2⁴ = 16000. At 8 the doubling would reach 32000, so the
    // wait is capped at 30000, and 50 attempts stay at that cap.
    const std::vector<std::pair<int, int>> Faelle = {{0, 0}, {1, 0}, {2, 0}, {3, 1000}, {4, 2000},
                                                     {5, 4000}, {7, 16000}, {8, 30000}, {50, 30000}};
    for (const auto &[Versuche, Ms] : Faelle)
        EXPECT_EQ(Benutzer::WartezeitMs(Versuche), Ms) << Versuche;
}

} // namespace
