/*
 * Checks JetSql::translate, which rewrites Jet-dialect SQL into SQLite. It turns TOP into LIMIT,
 * adds COLLATE JetText to ORDER BY terms, makes division real, maps Mod, True/False and IsNull,
 * drops table prefixes in SET, and numbers named parameters as ?n. It also negates truth values in
 * select lists to -1. Text in literals, brackets and comments is left as it is. Statements it
 * cannot translate faithfully throw EDatabaseError. numberParameters is checked separately: it
 * numbers parameters and changes nothing else.
 */
#include "core/DatabaseError.h"
#include "core/JetSql.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

namespace {

// One case: the Jet input and the exact SQLite text it must become.
struct Translation
{
    const char *jet;
    const char *sqlite;
};

// gtest prints a failing parameter through this, so a failure shows only the Jet input.
void PrintTo(const Translation &t, std::ostream *os)
{
    *os << t.jet;
}

class JetTranslation : public ::testing::TestWithParam<Translation>
{
};

// Only the sql field of the result is compared; parameter names are checked in their own tests.
TEST_P(JetTranslation, RewritesTheMechanicalDifferences)
{
    EXPECT_EQ(JetSql::translate(QString::fromUtf8(GetParam().jet)).sql.toStdString(), std::string(GetParam().sqlite));
}

INSTANTIATE_TEST_SUITE_P(
    Rewrites, JetTranslation,
    ::testing::Values(
        Translation{"SELECT TOP 1 P.ID FROM P WHERE P.A=2", "SELECT P.ID FROM P WHERE P.A=2 LIMIT 1"},
        Translation{"SELECT DISTINCT TOP 1 S.ID FROM S ORDER BY 1;", "SELECT DISTINCT S.ID FROM S ORDER BY 1 COLLATE JetText LIMIT 1;"},
        Translation{"SELECT * FROM R ORDER BY R.Datum DESC, Lower(R.Text), R.ID COLLATE BINARY",
                    "SELECT * FROM R ORDER BY R.Datum COLLATE JetText DESC, Lower(R.Text) COLLATE JetText, R.ID COLLATE BINARY"},
        Translation{"SELECT x FROM T WHERE (Int(T.Flag / 1) mod 2) <> 0",
                    "SELECT x FROM T WHERE (Int(T.Flag * 1.0 / 1) % 2) <> 0"},
        Translation{"SELECT Last(Rechnungen.Rechnungsnummer) AS L FROM Rechnungen",
                    "SELECT Last(Rechnungen.Rechnungsnummer, Rechnungen.rowid) AS L FROM Rechnungen"},
        Translation{"SELECT Last(Nummer) FROM R", "SELECT Last(Nummer, rowid) FROM R"},
        Translation{"SELECT * FROM K WHERE V=\"A'B\" AND W=\"x\"\"y\"", "SELECT * FROM K WHERE V='A''B' AND W='x\"y'"},
        Translation{"SELECT * FROM K WHERE A = True OR B = FALSE", "SELECT * FROM K WHERE A = -1 OR B = 0"},
        Translation{"UPDATE Befunde SET Befunde.Befund=Null", "UPDATE Befunde SET Befund=Null"},
        Translation{"UPDATE Rechnungen SET Rechnungen.Betrag=:Betrag, [Rechnungen].[MwSt]=:MwSt WHERE Rechnungen.RechnungsID=:RechnungsID",
                    "UPDATE Rechnungen SET Betrag=?1, [MwSt]=?2 WHERE Rechnungen.RechnungsID=?3"},
        // Text inside literals, brackets and comments is left alone.
        Translation{"SELECT 'a / b Mod :x', [Mod], T.True FROM T -- TOP 1 :y", "SELECT 'a / b Mod :x', [Mod], T.True FROM T -- TOP 1 :y"},
        Translation{"SELECT Sum([Faktor]*[Betrag]*[MwSt]/100) FROM R", "SELECT Sum([Faktor]*[Betrag]*[MwSt]* 1.0 /100) FROM R"},
        Translation{"SELECT TOP 1 X FROM T -- erste", "SELECT X FROM T LIMIT 1 -- erste"},
        Translation{"SELECT TOP 1 X FROM T ORDER BY X", "SELECT X FROM T ORDER BY X COLLATE JetText LIMIT 1"},
        // A truth value in a select list is -1 for true, as in Jet; conditions stay as they are.
        Translation{"SELECT TCMBegriffsID=30 AS FKHerz, TCMBegriffsID FROM A WHERE A.X In (30, 63) AND A.P=:P",
                    "SELECT -(TCMBegriffsID=30) AS FKHerz, TCMBegriffsID FROM A WHERE A.X In (30, 63) AND A.P=?1"},
        Translation{"SELECT Abs(Count(B.ID) > 0) * 2 AS R FROM B", "SELECT Abs(-(Count(B.ID) > 0)) * 2 AS R FROM B"},
        Translation{"SELECT IIf(a > 0, 1, 2), (x Is Null) * 3, Not IsNull(y) FROM T",
                    "SELECT IIf(a > 0, 1, 2), (-(x Is Null)) * 3, -(Not JetIsNull(y)) FROM T"},
        Translation{"SELECT A FROM T WHERE B IN (SELECT C > 1 FROM U)", "SELECT A FROM T WHERE B IN (SELECT -(C > 1) FROM U)"}), KeloTest::PrintedName());

// With a TextColumnTest, only the columns it names as text are collated. PatientenID and position
// 2 get nothing, while an expression such as Lower(x) is still collated.
TEST(JetSqlTranslation, TextOrderOnlyForTextColumnsWhenTheSchemaIsKnown)
{
    const JetSql::TextColumnTest isText = [](const QString &name) { return name == "Nachname" || name == "Text"; };
    EXPECT_EQ(JetSql::translate("SELECT * FROM P ORDER BY P.Nachname, [P].[PatientenID] DESC, 2, [Text], Lower(x)", isText).sql.toStdString(),
              "SELECT * FROM P ORDER BY P.Nachname COLLATE JetText, [P].[PatientenID] DESC, 2, [Text] COLLATE JetText, "
              "Lower(x) COLLATE JetText");
}

// Names match case-insensitively: :beginndatum reuses ?1, and the list keeps the first spelling,
// so two names give two parameters.
TEST(JetSqlParameters, ANameUsedSeveralTimesIsOneParameterWhateverItsCase)
{
    const JetSql::Statement s = JetSql::translate(
        "SELECT * FROM E WHERE E.BeginnDatum=:BeginnDatum AND E.BeginnUhrzeit>:Uhrzeit OR E.BeginnDatum>:beginndatum");
    EXPECT_EQ(s.parameterNames, QStringList({"BeginnDatum", "Uhrzeit"}));
    EXPECT_EQ(s.sql.toStdString(), "SELECT * FROM E WHERE E.BeginnDatum=?1 AND E.BeginnUhrzeit>?2 OR E.BeginnDatum>?1");
}

TEST(JetSqlParameters, SqliteDialectKeepsDoubleQuotedNamesAndDivision)
{
    // In this dialect double quotes stay identifiers and / is not changed; X and x still share ?1.
    const JetSql::Statement s = JetSql::numberParameters("SELECT \"a b\" / 2 FROM \"T\" WHERE x=:X AND y=:x");
    EXPECT_EQ(s.sql.toStdString(), "SELECT \"a b\" / 2 FROM \"T\" WHERE x=?1 AND y=?1");
    EXPECT_EQ(s.parameterNames, QStringList({"X"}));
}

TEST(JetSqlTranslation, RefusesACrossFileReadWrittenWithInPath)
{
    // A subquery reading another database file through IN "path" is refused rather than
    // translated.
    EXPECT_THROW(JetSql::translate("UPDATE Befunde INNER JOIN (SELECT * FROM Befragungsbefunde IN \"C:\\x.mdb\") AS S ON 1=1 SET Befund=S.Befund"),
                 EDatabaseError);
}

TEST(JetSqlTranslation, RefusesAnUnterminatedLiteral)
{
    EXPECT_THROW(JetSql::translate("SELECT 'abc FROM T"), EDatabaseError);
}

} // namespace

namespace {

TEST(JetSqlTranslation, RefusesJetConcatenationRatherThanMisreadingIt)
{
    // & is refused as concatenation, but || passes, and an & inside a double-quoted literal does
    // not trigger the refusal.
    EXPECT_THROW(JetSql::translate("SELECT Nachname & \", \" & Vorname FROM Patienten"), EDatabaseError);
    EXPECT_NO_THROW(JetSql::translate("SELECT Nachname || ', ' FROM Patienten WHERE X = \"a & b\""));
}

} // namespace

namespace {

TEST(JetSqlTranslation, IsNullBecomesAFunctionSqliteCanParse)
{
    // IsNull becomes JetIsNull in any case context. In WHERE conditions the not stays as it is,
    // with no -( ) wrapping.
    EXPECT_EQ(JetSql::translate("SELECT * FROM R WHERE not IsNull(R.ID) AND IIf(IsNull(R.K),1,R.K)=:K").sql.toStdString(),
              "SELECT * FROM R WHERE not JetIsNull(R.ID) AND IIf(JetIsNull(R.K),1,R.K)=?1");
}

} // namespace
