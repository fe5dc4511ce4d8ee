/*
 * Tests the report data helpers: building symptom and point lists from a parent/child catalog,
 * splitting such a list into two printed columns, describing a research grid in words, and summing
 * invoice positions in cents. Catalogs are built from rows with Katalog. The two-column cases run
 * SymptomListe, then ZweispaltigTeilen, and render the result with PrintedRows, so each expected
 * string shows both columns of one printed row side by side. Each parameterised suite reports its
 * cases by their Name, through the PrintTo overloads and the name lambda.
 */
#include "clinical/Berichtsdaten.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A catalog from (id, parent, text) rows in catalog order.
struct TNode
{
    int ID;
    // 0 stands for a top-level entry in every catalog below.
    int Parent;
    const char *Text;
};

// Adds the rows in the order given, which is the catalog order the list functions follow; every
// row gets the same trailing 0 and 1.
TBerichtKatalog Katalog(std::initializer_list<TNode> Nodes)
{
    TBerichtKatalog K;
    for (const TNode &N : Nodes)
        K.Add({N.ID, N.Parent, QString::fromUtf8(N.Text), 0, 1});
    return K;
}

// The printed rows as "left | right" with the texts of the catalog.
QStringList PrintedRows(const std::vector<TBerichtEintrag> &List, const TZweispaltig &Split, const TBerichtKatalog &K)
{
    QStringList Rows;
    auto Cell = [&](int I) {
        // An index outside the list gives an empty cell, so a row can have a blank left or right
        // side.
        return I >= 0 && I < int(List.size()) ? K.Node(List[size_t(I)].ID)->Text : QString();
    };
    for (int R = 0; R < Split.Rows; ++R)
        Rows << Cell(R < Split.Split ? R : -1) + QStringLiteral(" | ") + Cell(R + Split.Split);
    return Rows;
}

// --- two columns ---------------------------------------------------------------------------

const TBerichtKatalog Flach = Katalog({{1, 0, "A"}, {2, 0, "B"}, {3, 0, "C"}, {4, 0, "D"}, {5, 0, "E"}, {6, 0, "F"}, {7, 0, "G"}});
// One top-level group with four children.
const TBerichtKatalog Gruppe = Katalog({{1, 0, "Gruppe"}, {2, 1, "a"}, {3, 1, "b"}, {4, 1, "c"}, {5, 1, "d"}});
// Three top-level groups with one or two children each, for the case where a parent is moved
// rather than repeated.
const TBerichtKatalog Symptome = Katalog({{1, 0, "Schmerzen"}, {2, 1, "Kopf"}, {3, 1, "Rücken"}, {4, 0, "Schlaf"},
                                          {5, 4, "Einschlafen"}, {6, 4, "Durchschlafen"}, {7, 0, "Verdauung"},
                                          {8, 7, "Blähungen"}});
// Two groups; the second ends in a chain of three levels.
const TBerichtKatalog Kette = Katalog({{1, 0, "G1"}, {2, 1, "G1a"}, {3, 0, "G2"}, {4, 3, "G2a"}, {5, 4, "G2a1"}});

struct TSplitCase
{
    const char *Name;
    const TBerichtKatalog *Catalog;
    // Catalog IDs in any order; the reversed six-entry case still expects A to F, so the list
    // follows catalog order.
    std::vector<int> Chosen;
    QStringList Rows;
};

// Prints only the name, so a failing case is named instead of dumped byte by byte.
void PrintTo(const TSplitCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class TwoColumnSplit : public ::testing::TestWithParam<TSplitCase>
{
};

TEST_P(TwoColumnSplit, PrintsEveryEntryOnceWithItsAncestorsAtTheTopOfColumnTwo)
{
    const TSplitCase &Case = GetParam();
    // The list stays non-const and the split is computed before printing, so PrintedRows reads the
    // list as ZweispaltigTeilen leaves it.
    std::vector<TBerichtEintrag> List = SymptomListe(*Case.Catalog, Case.Chosen);
    const TZweispaltig Split = ZweispaltigTeilen(List, *Case.Catalog);
    EXPECT_EQ(PrintedRows(List, Split, *Case.Catalog), Case.Rows);
}

// The name lambda turns each case's Name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Berichte, TwoColumnSplit,
    ::testing::Values(
        TSplitCase{"SevenTopLevelEntriesGiveFourRows", &Flach, {1, 2, 3, 4, 5, 6, 7},
                   {"A | E", "B | F", "C | G", "D | "}},
        TSplitCase{"SixTopLevelEntriesGiveThreeRows", &Flach, {6, 5, 4, 3, 2, 1}, {"A | D", "B | E", "C | F"}},
        TSplitCase{"OneEntryStaysInColumnOne", &Flach, {3}, {"C | "}},
        TSplitCase{"TwoEntriesOnePerColumn", &Flach, {1, 2}, {"A | B"}},
        TSplitCase{"EmptyListPrintsNoRows", &Flach, {}, {}},
        TSplitCase{"GroupIsRepeatedAtTheTopOfColumnTwo", &Gruppe, {2, 3, 4}, {"Gruppe | Gruppe", "a | c", "b | "}},
        TSplitCase{"OddGroupOfFourChildren", &Gruppe, {2, 3, 4, 5}, {"Gruppe | Gruppe", "a | c", "b | d"}},
        TSplitCase{"ParentMovesToColumnTwoInsteadOfBeingRepeated", &Symptome, {2, 3, 5, 6, 8},
                   {"Schmerzen | Schlaf", "Kopf | Durchschlafen", "Rücken | Verdauung", "Schlaf | Blähungen",
                    "Einschlafen | "}},
        // The ancestor chain moves into column 2 and makes it the longer
        // column: its last entry must still be printed.
        TSplitCase{"LongerColumnTwoIsPrintedWhole", &Kette, {2, 5}, {"G1 | G2", "G1a | G2a", " | G2a1"}}),
    [](const ::testing::TestParamInfo<TSplitCase> &Info) { return std::string(Info.param.Name); });

TEST(BerichtsdatenTest, UnknownSymptomsAreLeftOutAndAncestorsAreNotChosen)
{
    // 99 is not in Symptome and yields no entry; choosing 8 brings in its parent 7 first, not
    // chosen, with 8 one level below it.
    const std::vector<TBerichtEintrag> List = SymptomListe(Symptome, {99, 8});
    ASSERT_EQ(List.size(), 2u);
    EXPECT_EQ(List[0].ID, 7);
    EXPECT_FALSE(List[0].Gewaehlt);
    EXPECT_EQ(List[1].ID, 8);
    EXPECT_TRUE(List[1].Gewaehlt);
    EXPECT_EQ(List[1].Level, 1);
}

TEST(BerichtsdatenTest, TreatedPointsFollowTheirParentKeepTheirPlaceAndTheirStatus)
{
    const TBerichtKatalog Punkte = Katalog({{1, 0, "Lunge"}, {2, 1, "Lu 7"}, {3, 1, "Lu 9"}, {4, 0, "Magen"}, {5, 4, "Ma 36"}});
    // Point 5 appears twice and point 3 has no status; rows with an empty status and added parents
    // both end up with status -1 in the expected list.
    const std::vector<TBerichtEintrag> List =
        PunktListe(Punkte, {{5, 2}, {3, QVariant()}, {99, 1}, {2, 1}, {5, 3}});
    std::vector<std::pair<int, int>> IdsAndStatus;
    for (const TBerichtEintrag &E : List)
        IdsAndStatus.emplace_back(E.ID, E.Status);
    // Magen first (its point came first), Lu 7 directly after Lunge although
    // it came after Lu 9, the unknown point 99 left out; Ma 36 keeps its
    // place and takes the status of its last row.
    const std::vector<std::pair<int, int>> Expected{{4, -1}, {5, 3}, {1, -1}, {2, 1}, {3, -1}};
    // Point 3 counts as chosen although its row had no status, while the parent Magen at index 0
    // does not.
    EXPECT_EQ(IdsAndStatus, Expected);
    EXPECT_FALSE(List[0].Gewaehlt);
    EXPECT_TRUE(List[4].Gewaehlt);
}

TEST(BerichtsdatenTest, ParentChainThatLoopsEndsAtTheTopLevel)
{
    TBerichtKatalog K;
    // A parent that is added only after its child, and a row naming itself as parent, both resolve
    // to 0, so the chain from 2 stops after one step at level 1.
    K.Add({1, 2, QStringLiteral("a"), 0, 0});  // parent comes later
    K.Add({2, 1, QStringLiteral("b"), 0, 0});
    K.Add({3, 3, QStringLiteral("c"), 0, 0});  // its own parent
    EXPECT_EQ(K.Parent(1), 0);
    EXPECT_EQ(K.Parent(2), 1);
    EXPECT_EQ(K.Parent(3), 0);
    EXPECT_EQ(K.Level(2), 1);
}

// --- research query in words -------------------------------------------------------------

struct TGridCase
{
    const char *Name;
    // Row 0 heads the columns and each later row starts with a term. In these cases a 1 puts the
    // term into that column, a 2 puts it in negated and a 0 leaves it out; the last column adds
    // nothing.
    std::vector<QStringList> Cells;
    QString Expected;
};

void PrintTo(const TGridCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class ResearchQueryText : public ::testing::TestWithParam<TGridCase>
{
};

TEST_P(ResearchQueryText, DescribesTheGridColumnByColumn)
{
    // Each column holding terms gives one line, its terms joined by "und", and every line after
    // the first starts with "oder".
    EXPECT_EQ(Verknuepfung(TRechercheGitter{GetParam().Cells}), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Berichte, ResearchQueryText,
    ::testing::Values(
        TGridCase{"TwoTermsAndThenAnAlternative",
                  {{"", "1", "2", ""}, {"A", "1", "0", ""}, {"B", "1", "0", ""}, {"C", "0", "1", ""}},
                  QStringLiteral("A und B\noder C")},
        TGridCase{"NegationFirstIsCapitalised",
                  {{"", "1", ""}, {"A", "2", ""}, {"B", "1", ""}},
                  QStringLiteral("Nicht A und B")},
        TGridCase{"LaterNegationIsLowerCase",
                  {{"", "1", "2", ""}, {"A", "1", "0", ""}, {"B", "0", "2", ""}},
                  QStringLiteral("A\noder nicht B")},
        TGridCase{"ColumnWithoutTermsAddsNoLine",
                  {{"", "1", "2", "3", ""}, {"A", "0", "1", "0", ""}, {"B", "0", "0", "1", ""}},
                  QStringLiteral("A\noder B")},
        TGridCase{"LastColumnIsNoTermColumn", {{"", "1", "x"}, {"A", "0", "1"}}, QString()},
        TGridCase{"EmptyGrid", {}, QString()}),
    [](const ::testing::TestParamInfo<TGridCase> &Info) { return std::string(Info.param.Name); });

// --- invoice sums in cents ------------------------------------------------------------------

TRechnungsposition Position(int ID, int Kostenart, double Faktor, double Betrag, QVariant MwSt, QDate Datum = QDate())
{
    // Only the fields the sums read are set; Datum stays a null date unless given.
    TRechnungsposition P;
    P.PositionsID = ID;
    P.KostenartengliederungsID = Kostenart;
    P.Faktor = Faktor;
    P.Betrag = Betrag;
    P.MwSt = MwSt;
    P.Datum = Datum;
    return P;
}

struct TCentCase
{
    const char *Name;
    double Faktor;
    double Betrag;
    qint64 Cents;
};

void PrintTo(const TCentCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class PositionCents : public ::testing::TestWithParam<TCentCase>
{
};

TEST_P(PositionCents, FactorTimesAmountRoundsHalfAwayFromZero)
{
    // The VAT rate has no effect on GesamtCent. For example, 0.5 × -0.01 = -0.005 rounds away from
    // zero to -1, and 1.155 × 10.0 = 11.55 gives 1155.
    EXPECT_EQ(Position(1, 1, GetParam().Faktor, GetParam().Betrag, 19).GesamtCent(), GetParam().Cents);
}

INSTANTIATE_TEST_SUITE_P(
    Berichte, PositionCents,
    ::testing::Values(TCentCase{"HalfCentRoundsUp", 2.3, 10.35, 2381},  // 23,805
                      TCentCase{"Exact", 1.5, 12.5, 1875}, TCentCase{"ThreeTimes", 3.0, 8.99, 2697},
                      TCentCase{"Credit", 1.0, -4.5, -450}, TCentCase{"NegativeHalfCent", 0.5, -0.01, -1},
                      TCentCase{"Large", 1.0, 123456.78, 12345678}, TCentCase{"ThousandthFactor", 1.155, 10.0, 1155}),
    [](const ::testing::TestParamInfo<TCentCase> &Info) { return std::string(Info.param.Name); });

TEST(BerichtsdatenTest, CostTypesGetTheirPositionsAndVatSubtotalsPerRateWithoutZero)
{
    // Cost type 1 comes out as the first group. Within it, positions 1 to 4 are dated the 3rd,
    // 10th, 17th and 5th.
    const std::vector<TRechnungsgruppe> Gruppen = Rechnungsgruppen({
        Position(1, 1, 1.0, 1060.00, 0.0, QDate(2026, 11, 3)),
        Position(2, 1, 2.3, 10.35, 19.0, QDate(2026, 11, 10)),
        Position(3, 1, 1.5, 12.50, 19.0, QDate(2026, 11, 17)),
        Position(4, 1, 1.0, 40.00, 7.0, QDate(2026, 11, 5)),
        Position(5, 2, 3.0, 8.99, 7.0),
        Position(6, 2, 1.0, 4.50, 19.0),
        Position(7, 2, 1.0, 2.00, QVariant()),
    });
    ASSERT_EQ(Gruppen.size(), 2u);

    const TRechnungsgruppe &Behandlung = Gruppen[0];
    std::vector<int> Order;
    for (const auto &P : Behandlung.Positionen)
        Order.push_back(P.PositionsID);
    EXPECT_EQ(Order, (std::vector<int>{1, 4, 2, 3}));  // by date
    // 106000 + 2381 (2.3 × 10.35) + 1875 + 4000: the 0 % position counts toward the net but gets
    // no subtotal.
    EXPECT_EQ(Behandlung.NettoCent, 114256);
    ASSERT_EQ(Behandlung.Zwischensummen.size(), 2u);  // 7 % and 19 %, never 0 %
    EXPECT_EQ(Behandlung.Zwischensummen[0].SatzTausendstel, 7000);
    EXPECT_EQ(Behandlung.Zwischensummen[0].NettoCent, 4000);
    EXPECT_EQ(Behandlung.Zwischensummen[0].MwStCent, 280);
    EXPECT_EQ(Behandlung.Zwischensummen[1].SatzTausendstel, 19000);
    // VAT is rounded once per rate on the subtotal: 4256 × 0.19 gives 809, while rounding each
    // position (452.39 and 356.25) would give 808.
    EXPECT_EQ(Behandlung.Zwischensummen[1].NettoCent, 4256);
    EXPECT_EQ(Behandlung.Zwischensummen[1].MwStCent, 809);  // 8,0864
    EXPECT_EQ(Behandlung.MwStCent, 1089);
    EXPECT_EQ(Behandlung.BruttoCent(), 115345);

    const TRechnungsgruppe &Arznei = Gruppen[1];
    // 2697 + 450 + 200, where the 200 has an empty rate and adds to the net only.
    EXPECT_EQ(Arznei.NettoCent, 3347);
    ASSERT_EQ(Arznei.Zwischensummen.size(), 2u);  // an empty rate counts as no VAT
    EXPECT_EQ(Arznei.Zwischensummen[0].MwStCent, 189);  // 1,8879
    EXPECT_EQ(Arznei.Zwischensummen[1].MwStCent, 86);   // 0,855: half a cent up, not the binary 0,85
    EXPECT_EQ(Arznei.BruttoCent(), 3622);
}

} // namespace
