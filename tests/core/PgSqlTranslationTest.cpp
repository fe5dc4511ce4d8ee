#include "core/DatabaseError.h"
#include "core/JetSql.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

// The program's statements as the practice server (PostgreSQL) receives them.
namespace {

struct PgTranslation
{
    const char *jet;
    const char *postgres;
};

void PrintTo(const PgTranslation &t, std::ostream *os)
{
    *os << t.jet;
}

class PgJetTranslation : public ::testing::TestWithParam<PgTranslation>
{
};

TEST_P(PgJetTranslation, RewritesTheDialectForTheServer)
{
    const JetSql::TextColumnTest isText = [](const QString &name) {
        return name.compare("Nachname", Qt::CaseInsensitive) == 0 || name.compare("Text", Qt::CaseInsensitive) == 0;
    };
    const JetSql::TextColumnTest isCode = [](const QString &name) { return name.compare("Verweis", Qt::CaseInsensitive) == 0; };
    EXPECT_EQ(JetSql::translateForPostgres(QString::fromUtf8(GetParam().jet), isText, isCode).sql.toStdString(),
              std::string(GetParam().postgres));
}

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
        // Text inside literals and comments is left alone.
        PgTranslation{"SELECT 'a / b Mod :x' FROM T -- TOP 1 :y", "SELECT 'a / b Mod :x' FROM T -- TOP 1 :y"}),
    KeloTest::PrintedName());

TEST(PgJetTranslation, RefusesWhatItRefusesForSqlite)
{
    EXPECT_THROW(JetSql::translateForPostgres("SELECT Nachname & \", \" & Vorname FROM Patienten"), EDatabaseError);
    EXPECT_THROW(JetSql::translateForPostgres("SELECT * FROM Befunde IN \"C:\\x.mdb\""), EDatabaseError);
}

TEST(PgJetTranslation, SqliteDialectTextGetsServerParametersAndLowerCaseQuotedNames)
{
    const JetSql::Statement s = JetSql::numberParametersForPostgres("SELECT \"Nachname\" / 2 FROM \"T\" WHERE x=:X AND y=:x");
    EXPECT_EQ(s.sql.toStdString(), "SELECT \"nachname\" / 2 FROM \"t\" WHERE x=$1 AND y=$1");
    EXPECT_EQ(s.parameterNames, QStringList({"X"}));
}

} // namespace
