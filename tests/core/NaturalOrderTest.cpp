#include "core/NaturalOrder.h"
#include "core/ADOQuery.h"
#include "core/JetSql.h"
#include "tests/core/DatabaseFixture.h"
#include "tests/support/CaseNames.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

// --- the comparison ---------------------------------------------------------------------------

struct TOrderCase
{
    const char *First;   // comes before
    const char *Second;  // comes after
};

void PrintTo(const TOrderCase &Case, std::ostream *Out)
{
    *Out << Case.First << " before " << Case.Second;
}

class NaturalOrderTest : public ::testing::TestWithParam<TOrderCase>
{
};

TEST_P(NaturalOrderTest, ReadsDigitRunsByTheirValue)
{
    const QString A = QString::fromUtf8(GetParam().First), B = QString::fromUtf8(GetParam().Second);
    EXPECT_LT(NaturalCompare(A, B), 0);
    EXPECT_GT(NaturalCompare(B, A), 0);
    EXPECT_EQ(NaturalCompare(A, A), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NaturalOrderTest,
    ::testing::Values(
        // Fee positions: the number before the point, then the one after it.
        TOrderCase{"2", "10.1"}, TOrderCase{"9.1", "10.1"}, TOrderCase{"10.2", "10.10"}, TOrderCase{"14.9", "14.10"},
        TOrderCase{"19.2", "20.1"}, TOrderCase{"1", "1.1"},
        // Own services and articles: the prefix, then the number.
        TOrderCase{"TCM2", "TCM10"}, TOrderCase{"W7", "W101"}, TOrderCase{"TCM14", "W1"}, TOrderCase{"tcm2", "TCM10"},
        // A number before a letter at the same place; a shorter code first.
        TOrderCase{"10", "10a"}, TOrderCase{"1", "A"}, TOrderCase{"", "1"},
        // Numbers longer than any integer type still compare by value.
        TOrderCase{"99999999999999999999", "100000000000000000000"},
        // Texts that read alike are still told apart, so the order is total.
        TOrderCase{"1", "01"}, TOrderCase{"A1", "a1"}),
    KeloTest::PrintedName());

TEST(NaturalOrder, SortsTheDeliveredKindsOfCodeAsAFeeListPrintsThem)
{
    QStringList Codes{QStringLiteral("TCM10"), QStringLiteral("19.2"), QStringLiteral("2"), QStringLiteral("10.1"),
                      QStringLiteral("TCM1"), QStringLiteral("1"), QStringLiteral("TCM2"), QStringLiteral("10.10"),
                      QStringLiteral("10.2")};
    std::sort(Codes.begin(), Codes.end(), NaturalLess);
    EXPECT_EQ(Codes.join(QLatin1Char(' ')), QStringLiteral("1 2 10.1 10.2 10.10 19.2 TCM1 TCM2 TCM10"));
}

// --- in SQL -----------------------------------------------------------------------------------

TEST(NaturalOrderSql, ACodeColumnGetsTheNaturalCollationOtherTextTheJetOne)
{
    const auto Code = [](const QString &Name) { return Name == QLatin1String("Verweis"); };
    const auto Text = [](const QString &) { return true; };
    EXPECT_EQ(JetSql::translate(QStringLiteral("SELECT * FROM K ORDER BY K.Verweis DESC, Beschreibung"), Text, Code).sql,
              QStringLiteral("SELECT * FROM K ORDER BY K.Verweis COLLATE NaturalText DESC, Beschreibung COLLATE JetText"));
    // An expression over the code is no plain column: its type is unknown, Jet's order stays.
    EXPECT_EQ(JetSql::translate(QStringLiteral("SELECT * FROM K ORDER BY Lower(Verweis)"), Text, Code).sql,
              QStringLiteral("SELECT * FROM K ORDER BY Lower(Verweis) COLLATE JetText"));
}

class NaturalOrderDatabaseTest : public DatabaseFixture
{
};

TEST_F(NaturalOrderDatabaseTest, AQueryOrderedByTheCodeReturnsItInNaturalOrder)
{
    connection.ExecuteScript("CREATE TABLE Kostenarten (KostenartID INTEGER PRIMARY KEY, Verweis VARCHAR(20));"
                             "CREATE INDEX Kostenarten_Verweis ON Kostenarten (Verweis);"
                             "INSERT INTO Kostenarten (Verweis) VALUES ('TCM10'), ('19.2'), ('2'), ('10.1'), "
                             "('TCM1'), ('1'), ('TCM2'), ('10.10'), ('10.2');");
    TADOQuery Query(&connection);
    // The program's own statement text: the access layer chooses the collation.
    Query.SetSQL(QStringLiteral("SELECT Verweis FROM Kostenarten ORDER BY Verweis"));
    Query.Open();
    QStringList Codes;
    for (Query.First(); !Query.Eof(); Query.Next())
        Codes << Query.Fields(0)->AsString();
    EXPECT_EQ(Codes.join(QLatin1Char(' ')), QStringLiteral("1 2 10.1 10.2 10.10 19.2 TCM1 TCM2 TCM10"));
}
