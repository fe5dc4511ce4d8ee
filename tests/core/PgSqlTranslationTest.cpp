/*
 * Checks how the program's Jet-style statement text is rewritten for the PostgreSQL server, in two
 * ways. Parameterized cases compare the output of JetSql::translateForPostgres with exact expected
 * text, and two column tests decide which names sort as text and which as code. Further cases
 * expect EDatabaseError, and one checks numberParametersForPostgres on SQLite-dialect text. A last
 * suite fills a local file and a server schema with the same patient rows once, then requires each
 * sorted DISTINCT or UNION query to give identical rows in identical order on both; its cases skip
 * when no server is available.
 */
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/JetSql.h"
#include "core/KeloSchema.h"
#include "core/PgSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/PgTestServer.h"

// The program's statements as the practice server (PostgreSQL) receives them.
namespace {

// Pairs the Jet input with the server text expected for it; the check is plain string equality, so
// spacing counts too, such as the space before ")" in the subquery cases.
struct PgTranslation
{
    const char *jet;
    const char *postgres;
};

// Lets gtest name a failing case by its Jet text instead of printing the struct's bytes.
void PrintTo(const PgTranslation &t, std::ostream *os)
{
    *os << t.jet;
}

class PgJetTranslation : public ::testing::TestWithParam<PgTranslation>
{
};

TEST_P(PgJetTranslation, RewritesTheDialectForTheServer)
{
    // Names matched case-insensitively as text columns; an ORDER BY term on one of them becomes
    // kelo_textkey(...) COLLATE "C", for example [Text] becomes kelo_textkey("text").
    const JetSql::TextColumnTest isText = [](const QString &name) {
        return name.compare("Nachname", Qt::CaseInsensitive) == 0 || name.compare("Text", Qt::CaseInsensitive) == 0;
    };
    // Only Verweis counts as a code column and sorts by kelo_naturalkey; a column matching neither
    // test only gains NULLS FIRST or NULLS LAST.
    const JetSql::TextColumnTest isCode = [](const QString &name) { return name.compare("Verweis", Qt::CaseInsensitive) == 0; };
    // Compared as std::string so that a mismatch prints both full statements.
    EXPECT_EQ(JetSql::translateForPostgres(QString::fromUtf8(GetParam().jet), isText, isCode).sql.toStdString(),
              std::string(GetParam().postgres));
}

// Worked example from the first case: :Datum and :datum both become $1 and :Uhrzeit becomes $2, so
// parameter names match without regard to case and are numbered in order of first appearance.
// Lower(x) is wrapped in kelo_textkey even though it is not a listed column, while a positional
// term such as 2 only gains NULLS FIRST.
INSTANTIATE_TEST_SUITE_P(
    Rewrites, PgJetTranslation,
    ::testing::Values(
        // Parameters are numbered $N; a repeated name is one parameter.
        PgTranslation{"SELECT * FROM E WHERE E.A=:Datum AND E.B>:Uhrzeit OR E.A>:datum",
                      "SELECT * FROM E WHERE E.A=$1 AND E.B>$2 OR E.A>$1"},
        PgTranslation{"SELECT TOP 1 P.ID FROM P WHERE P.A=2", "SELECT P.ID FROM P WHERE P.A=2 LIMIT 1"},
        // Bracketed names are quoted in the lower case the server keeps.
        PgTranslation{"UPDATE Rechnungen SET Rechnungen.Betrag=:Betrag, [Rechnungen].[MwSt]=:MwSt WHERE [Rechnungen].RechnungsID=:ID",
                      "UPDATE Rechnungen SET Betrag=$1, \"mwst\"=$2 WHERE \"rechnungen\".RechnungsID=$3"},
        PgTranslation{"SELECT [Anzahl \"x\"] FROM T", "SELECT \"anzahl \"\"x\"\"\" FROM T"},
        // Jet's text literals, truth words and functions the server lacks.
        PgTranslation{"SELECT * FROM K WHERE V=\"A'B\" AND W=True AND X=False", "SELECT * FROM K WHERE V='A''B' AND W=-1 AND X=0"},
        PgTranslation{"SELECT * FROM R WHERE not IsNull(R.ID) AND IIf(IsNull(R.K),1,R.K)=:K",
                      "SELECT * FROM R WHERE not kelo_isnull(R.ID) AND kelo_iif(kelo_isnull(R.K),1,R.K)=$1"},
        PgTranslation{"SELECT x FROM T WHERE (Int(T.Flag / 2) mod 2) <> 0",
                      "SELECT x FROM T WHERE (kelo_int(T.Flag * 1.0::float8 / 2) % 2) <> 0"},
        PgTranslation{"SELECT Last(Rechnungen.Rechnungsnummer) AS L FROM Rechnungen",
                      "SELECT kelo_last(Rechnungen.Rechnungsnummer ORDER BY Rechnungen.ctid) AS L FROM Rechnungen"},
        PgTranslation{"SELECT Last(Nummer) FROM R", "SELECT kelo_last(Nummer ORDER BY ctid) FROM R"},
        // A truth value in a select list is -1 for true, as in Jet.
        PgTranslation{"SELECT TCMBegriffsID=30 AS FKHerz FROM A WHERE A.X In (30, 63)",
                      "SELECT -((TCMBegriffsID=30)::integer) AS FKHerz FROM A WHERE A.X In (30, 63)"},
        PgTranslation{"SELECT Abs(Count(B.ID) > 0) * 2 AS R FROM B", "SELECT Abs(-((Count(B.ID) > 0)::integer)) * 2 AS R FROM B"},
        // Text sorts by the key whose byte order is the JetText order, code
        // columns by the natural key; Null first in both directions as in SQLite.
        PgTranslation{"SELECT * FROM P ORDER BY P.Nachname, [P].[PatientenID] DESC, 2, [Text], Lower(x)",
                      "SELECT * FROM P ORDER BY kelo_textkey(P.Nachname) COLLATE \"C\" NULLS FIRST, \"p\".\"patientenid\" DESC NULLS LAST, "
                      "2 NULLS FIRST, kelo_textkey(\"text\") COLLATE \"C\" NULLS FIRST, kelo_textkey(Lower(x)) COLLATE \"C\" NULLS FIRST"},
        PgTranslation{"SELECT TOP 1 X FROM T ORDER BY T.Nachname DESC",
                      "SELECT X FROM T ORDER BY kelo_textkey(T.Nachname) COLLATE \"C\" DESC NULLS LAST LIMIT 1"},
        PgTranslation{"SELECT * FROM K ORDER BY K.Verweis ASC, K.ID",
                      "SELECT * FROM K ORDER BY kelo_naturalkey(K.Verweis) COLLATE \"C\" ASC NULLS FIRST, K.ID NULLS FIRST"},
        // The server sorts a DISTINCT or compound query only by its select
        // list: a keyed term sorts it from outside, by its output column.
        PgTranslation{"SELECT DISTINCT P.Nachname FROM P ORDER BY P.Nachname",
                      "SELECT * FROM (SELECT DISTINCT P.Nachname FROM P ) AS kelo_sortiert ORDER BY kelo_textkey(\"nachname\") "
                      "COLLATE \"C\" NULLS FIRST"},
        PgTranslation{"SELECT DISTINCT P.Nachname AS N, P.ID FROM P ORDER BY P.Nachname DESC, P.ID",
                      "SELECT * FROM (SELECT DISTINCT P.Nachname AS N, P.ID FROM P ) AS kelo_sortiert ORDER BY kelo_textkey(\"n\") "
                      "COLLATE \"C\" DESC NULLS LAST, \"id\" NULLS FIRST"},
        PgTranslation{"SELECT Nachname FROM A UNION SELECT Text FROM B ORDER BY Nachname",
                      "SELECT * FROM (SELECT Nachname FROM A UNION SELECT Text FROM B ) AS kelo_sortiert ORDER BY "
                      "kelo_textkey(\"nachname\") COLLATE \"C\" NULLS FIRST"},
        PgTranslation{"SELECT DISTINCT TOP 2 K.Verweis FROM K ORDER BY K.Verweis",
                      "SELECT * FROM (SELECT DISTINCT K.Verweis FROM K ) AS kelo_sortiert ORDER BY kelo_naturalkey(\"verweis\") "
                      "COLLATE \"C\" NULLS FIRST LIMIT 2"},
        PgTranslation{"SELECT X FROM T WHERE T.ID IN (SELECT DISTINCT U.Nachname FROM U ORDER BY U.Nachname)",
                      "SELECT X FROM T WHERE T.ID IN (SELECT * FROM (SELECT DISTINCT U.Nachname FROM U ) AS kelo_sortiert ORDER BY "
                      "kelo_textkey(\"nachname\") COLLATE \"C\" NULLS FIRST)"},
        // Numbers and columns without a key need no subquery.
        PgTranslation{"SELECT DISTINCT T.ID, T.Nachname FROM T ORDER BY T.ID", "SELECT DISTINCT T.ID, T.Nachname FROM T ORDER BY T.ID NULLS FIRST"},
        PgTranslation{"SELECT A FROM T UNION ALL SELECT B FROM U ORDER BY 1, 2", "SELECT A FROM T UNION ALL SELECT B FROM U ORDER BY 1 NULLS FIRST, 2 NULLS FIRST"},
        // Text inside literals and comments is left alone.
        PgTranslation{"SELECT 'a / b Mod :x' FROM T -- TOP 1 :y", "SELECT 'a / b Mod :x' FROM T -- TOP 1 :y"}),
    KeloTest::PrintedName());

// Each of these three statements is refused with EDatabaseError instead of being rewritten; the
// calls pass only the text, with no column tests.
TEST(PgJetTranslation, RefusesWhatItRefusesForSqlite)
{
    // An unnamed expression of a DISTINCT list cannot be named from outside.
    EXPECT_THROW(JetSql::translateForPostgres("SELECT DISTINCT Lower(x) FROM T ORDER BY Lower(x) || 'a'"), EDatabaseError);
    // Jet's & joining of double-quoted strings is among the refused forms.
    EXPECT_THROW(JetSql::translateForPostgres("SELECT Nachname & \", \" & Vorname FROM Patienten"), EDatabaseError);
    // A FROM clause that names another database file with IN is refused as well.
    EXPECT_THROW(JetSql::translateForPostgres("SELECT * FROM Befunde IN \"C:\\x.mdb\""), EDatabaseError);
}

TEST(PgJetTranslation, SqliteDialectTextGetsServerParametersAndLowerCaseQuotedNames)
{
    // SQLite-dialect text keeps its operators (the "/" is not turned into the float division the
    // Jet cases show), but its double-quoted names are lowercased and :X and :x share $1.
    const JetSql::Statement s = JetSql::numberParametersForPostgres("SELECT \"Nachname\" / 2 FROM \"T\" WHERE x=:X AND y=:x");
    EXPECT_EQ(s.sql.toStdString(), "SELECT \"nachname\" / 2 FROM \"t\" WHERE x=$1 AND y=$1");
    // The parameter list holds one entry per distinct name, spelled as it first occurs.
    EXPECT_EQ(s.parameterNames, QStringList({"X"}));
}

// A sorted DISTINCT or compound query runs on the server and gives exactly
// the rows, in exactly the order, the local file gives.
struct SortedQueryCase
{
    // Label for the case in the test name.
    const char *name;
    // Statement run unchanged on both connections, so the server side goes through translation
    // while the local file is the reference.
    const char *jet;
};

void PrintTo(const SortedQueryCase &c, std::ostream *os)
{
    *os << c.name;
}

// All state is static and built once per suite: one local file and one server schema, both holding
// the same eight patients.
class SortedDistinctAndUnion : public ::testing::TestWithParam<SortedQueryCase>
{
protected:
    // The local table comes from the program's own schema definition. When no server is available,
    // the server connection stays unconnected; the insert loop then passes it by, and every test
    // skips.
    static void SetUpTestSuite()
    {
        local = new TADOConnection;
        server = new TADOConnection;
        folder = new QTemporaryDir;
        local->Open(folder->filePath("KeloData.db"), true);
        const KeloSchema::TTableDef *patients = KeloSchema::findTable(KeloSchema::TDatabaseKind::Data, "Patienten");
        local->ExecuteScript(KeloSchema::createTableStatement(*patients));
        PgTestServer &pg = PgTestServer::Instance();
        if (pg.Available()) {
            schema = new QString(pg.NewSchemaWithTables({QStringLiteral("Patienten")}));
            server->OpenServer(pg.Settings(), *schema);
        }
        // Umlauts, ß and accents order differently in a plain byte sort.
        // (No two values differ in case only: which of them a DISTINCT
        // keeps is the engine's choice.)
        const char *rows[][3] = {{"\u00D6zt\u00FCrk", "Jana", "Basel"},   {"Oz", "\u00C4nne", "Brugg"},
                                 {"Stra\u00DFer", "Ben", "Bern"},         {"Strasser", "Benno", "Z\u00FCrich"},
                                 {"Muller", "Anna", "\u00C9vian"},        {"M\u00FCller", "Anna", "Evian"},
                                 {"Mueller", "Zoe", "Basel"},             {"Abel", "", "Bern"}};
        // The same parameterized insert runs on both connections, so the stored values match
        // exactly.
        for (TADOConnection *c : {local, server}) {
            if (!c->Connected())
                continue;
            for (const auto &row : rows) {
                TADOQuery insert(c);
                insert.SetSQL("INSERT INTO Patienten (Nachname, Vorname, Wohnort) VALUES (:N, :V, :W)");
                insert.ParamByName("N").SetValue(QString::fromUtf8(row[0]));
                // An empty first name is stored as Null, which gives Abel a Null Vorname; this
                // feeds the NullFirst case and the Is Not Null filter of the union case.
                insert.ParamByName("V").SetValue(*row[1] ? QVariant(QString::fromUtf8(row[1])) : QVariant());
                insert.ParamByName("W").SetValue(QString::fromUtf8(row[2]));
                insert.ExecSQL();
            }
        }
    }

    // The session on the schema is closed before a separate admin connection drops the schema. The
    // drop runs only when schema was set, which happens only when the server was available.
    static void TearDownTestSuite()
    {
        server->Close();
        if (schema) {
            TADOConnection admin;
            admin.OpenServer(PgTestServer::Instance().Settings(), QString());
            admin.ExecuteScript(QStringLiteral("DROP SCHEMA ") + *schema + QStringLiteral(" CASCADE"));
        }
        delete server;
        delete local;
        delete folder;
        // schema may still be null here; deleting a null pointer does nothing.
        delete schema;
    }

    // Returns each row as its fields joined by '|', with Null printed as <Null> so that a Null and
    // an empty text never compare equal.
    static QStringList Rows(TADOConnection &c, const QString &sql)
    {
        TADOQuery query(&c);
        // No dialect is passed here, the same as for the inserts.
        query.SetSQL(sql);
        query.Open();
        QStringList rows;
        for (; !query.Eof(); query.Next()) {
            QStringList fields;
            for (int i = 0; i < query.FieldCount(); ++i)
                fields << (query.Fields(i)->IsNull() ? QStringLiteral("<Null>") : query.Fields(i)->AsString());
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Inline static members give the suite a single shared instance of each, reachable from the
    // static setup and from every case.
    static inline TADOConnection *local = nullptr;
    static inline TADOConnection *server = nullptr;
    static inline QTemporaryDir *folder = nullptr;
    static inline QString *schema = nullptr;
};

TEST_P(SortedDistinctAndUnion, GivesTheRowsInTheOrderOfTheLocalFile)
{
    // Leaves the case unrun, with the server's reason, instead of failing when no server was
    // reached during setup.
    if (!server->Connected())
        GTEST_SKIP() << PgTestServer::Instance().SkipReason().toStdString();
    const QString sql = QString::fromUtf8(GetParam().jet);
    // The local file's answer is the reference; the server must match it row for row and in the
    // same order.
    const QStringList expected = Rows(*local, sql);
    // With fewer than two rows the comparison could not detect a wrong order, so such a case
    // counts as badly written.
    ASSERT_GE(expected.size(), 2) << "the case must sort something";
    EXPECT_EQ(Rows(*server, sql), expected);
}

// Worked example: in UnionAllKeepsDuplicates, Bern is the Wohnort of both Straßer and Abel, and
// the second branch adds Abel's again, so Bern must appear three times on both sides.
INSTANTIATE_TEST_SUITE_P(
    Queries, SortedDistinctAndUnion,
    ::testing::Values(
        SortedQueryCase{"DistinctByQualifiedColumn", "SELECT DISTINCT Patienten.Nachname FROM Patienten ORDER BY Patienten.Nachname"},
        SortedQueryCase{"DistinctByAliasedColumnDescending",
                        "SELECT DISTINCT P.Nachname AS Name, P.Wohnort FROM Patienten AS P ORDER BY P.Nachname DESC, P.Wohnort"},
        SortedQueryCase{"DistinctWithNullFirst", "SELECT DISTINCT Vorname FROM Patienten ORDER BY Vorname"},
        SortedQueryCase{"DistinctTop", "SELECT DISTINCT TOP 3 Wohnort FROM Patienten ORDER BY Wohnort DESC"},
        SortedQueryCase{"UnionOfTwoColumns",
                        "SELECT Nachname FROM Patienten WHERE Wohnort=\"Bern\" UNION SELECT Vorname FROM Patienten "
                        "WHERE Vorname Is Not Null ORDER BY Nachname"},
        SortedQueryCase{"UnionAllKeepsDuplicates",
                        "SELECT Wohnort FROM Patienten UNION ALL SELECT Wohnort FROM Patienten WHERE Nachname=\"Abel\" ORDER BY Wohnort"}),
    KeloTest::PrintedName());

} // namespace
