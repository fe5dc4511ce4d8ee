// The rules of the point research without a window: point sets, the link
// grid's commands, the scores and the order of the result.

#include "acupuncture/Punktrecherche.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

TBitBlockArray Set(std::initializer_list<int> IDs)
{
    TBitBlockArray Result;
    for (int ID : IDs)
        Result.Include(ID);
    return Result;
}

// Three terms with overlapping points: A {1, 2, 3, 5, 448}, B {2, 3, 4}, C {3, 6}.
const std::vector<TBitBlockArray> &Terms()
{
    static const std::vector<TBitBlockArray> Sets{Set({1, 2, 3, 5, 448}), Set({2, 3, 4}), Set({3, 6})};
    return Sets;
}

// A grid of the first TermCount terms whose link columns are given as cell
// strings, one character per term row: {"10", "01"} is two columns.
TVerknuepfung Grid(int TermCount, const std::vector<std::string> &Columns)
{
    TVerknuepfung Result;
    for (int Row = 1; Row <= TermCount; ++Row)
        Result.AddTerm(100 + Row, Terms()[size_t(Row - 1)]);
    while (Result.LinkColumnCount() < int(Columns.size()))
        Result.AddLinkColumn();
    for (size_t c = 0; c < Columns.size(); ++c)
        for (int Row = 1; Row <= TermCount; ++Row)
            Result.SetCell(int(c) + 1, Row, QLatin1Char(Columns[c][size_t(Row - 1)]));
    return Result;
}

// The columns of a grid written as above, joined by "|".
std::string Layout(const TVerknuepfung &Grid)
{
    std::string Result;
    for (int Column = 1; Column <= Grid.LinkColumnCount(); ++Column) {
        if (Column > 1)
            Result += '|';
        for (int Row = 1; Row <= Grid.TermCount(); ++Row)
            Result += char(Grid.Cell(Column, Row).toLatin1());
    }
    return Result;
}

// --- Scores -----------------------------------------------------------------------

struct ScoreCase
{
    const char *Name;
    int TermCount;
    std::vector<std::string> Columns;
    // The grid command run before computing: 'V' union, 'S' intersection, none.
    char Command;
    std::map<int, int> Scores;  // every point with a score; the rest score 0
    int ScoredPoints;           // how many points score at all
};

void PrintTo(const ScoreCase &Case, std::ostream *Out) { *Out << Case.Name; }

class ResearchScores : public ::testing::TestWithParam<ScoreCase>
{
};

TEST_P(ResearchScores, ScoreEveryPointByTheConditionsItMeets)
{
    const ScoreCase &Case = GetParam();
    TVerknuepfung G = Grid(Case.TermCount, Case.Columns);
    if (Case.Command == 'V')
        G.Vereinigungsmenge();
    else if (Case.Command == 'S')
        G.Schnittmenge();
    const TRechercheErgebnis Result = ComputeResult(G);
    int Scored = 0;
    for (int ID = 1; ID <= TBitBlockArray::BitCount; ++ID) {
        const auto Expected = Case.Scores.find(ID);
        if (Expected != Case.Scores.end()) {
            EXPECT_EQ(Result.Score(ID), Expected->second) << "point " << ID;
        }
        Scored += Result.Score(ID) > 0;
    }
    EXPECT_EQ(Scored, Case.ScoredPoints);
    ASSERT_EQ(int(Result.Counts.size()), G.LinkColumnCount());
}

INSTANTIATE_TEST_SUITE_P(
    Grids, ResearchScores,
    ::testing::Values(
        // One term required: every point of it, scored 1.
        ScoreCase{"one term required", 1, {"1", "0"}, 0, {{1, 1}, {2, 1}, {3, 1}, {5, 1}, {448, 1}, {4, 0}}, 5},
        // Union: each term in a column of its own; the points of both score 2.
        ScoreCase{"union of A and B", 2, {"10"}, 'V', {{2, 2}, {3, 2}, {1, 1}, {4, 1}, {5, 1}, {448, 1}, {6, 0}}, 6},
        ScoreCase{"union of A B C", 3, {"000"}, 'V',
                  {{3, 3}, {2, 2}, {1, 1}, {4, 1}, {5, 1}, {6, 1}, {448, 1}}, 7},
        // Intersection: one column requiring both; only the common points, scored 2.
        ScoreCase{"intersection of A and B", 2, {"10", "01", "11"}, 'S', {{2, 2}, {3, 2}, {1, 0}, {4, 0}}, 2},
        ScoreCase{"intersection of A B C", 3, {"100"}, 'S', {{3, 3}, {2, 0}, {6, 0}}, 1},
        // "2": linked to A but not to B, each scored 2 (both rows take part).
        ScoreCase{"A but not B", 2, {"12", "00"}, 0, {{1, 2}, {5, 2}, {448, 2}, {2, 0}, {3, 0}, {4, 0}}, 3},
        // A column whose only row is "2" finds every point not linked to A.
        ScoreCase{"not A alone", 1, {"2", "0"}, 0, {{4, 1}, {6, 1}, {447, 1}, {1, 0}, {448, 0}},
                  TBitBlockArray::BitCount - 5},
        // Columns add up: 3 meets both columns (2 + 1).
        ScoreCase{"A and B or C", 3, {"110", "001", "000"}, 0, {{3, 3}, {2, 2}, {6, 1}, {1, 0}, {4, 0}}, 3},
        // A "2" row after a "1" row narrows like any other row.
        ScoreCase{"B not C", 3, {"012", "000"}, 0, {{2, 2}, {4, 2}, {3, 0}}, 2},
        // Only empty columns: nothing is found.
        ScoreCase{"nothing chosen", 2, {"00", "00"}, 0, {{1, 0}, {2, 0}}, 0}),
    KeloTest::PrintedName());

TEST(ResearchScores, ColumnsCountTheRowsTakingPart)
{
    const TRechercheErgebnis Result = ComputeResult(Grid(3, {"120", "001", "000"}));
    EXPECT_EQ(Result.Counts, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(Result.Sets[0], Set({1, 5, 448}));
    EXPECT_EQ(Result.Sets[1], Set({3, 6}));
    EXPECT_TRUE(Result.Sets[2].Empty());
}

// --- Point sets -------------------------------------------------------------------

struct BitCase
{
    int ID;
    bool Held;
    int Word;
    int Bit;
};

void PrintTo(const BitCase &Case, std::ostream *Out) { *Out << "point " << Case.ID; }

class PointSets : public ::testing::TestWithParam<BitCase>
{
};

TEST_P(PointSets, HoldPointsOneToFiveHundredTwelve)
{
    const BitCase &Case = GetParam();
    TBitBlockArray Points;
    EXPECT_EQ(Points.Include(Case.ID), Case.Held);
    EXPECT_EQ(Points.Contains(Case.ID), Case.Held);
    EXPECT_EQ(Points.Count(), Case.Held ? 1 : 0);
    if (Case.Held) {
        // The neighbours in the layout stay out: no bit is shared.
        EXPECT_FALSE(Points.Contains(Case.ID - 1));
        EXPECT_FALSE(Points.Contains(Case.ID + 1));
        EXPECT_EQ(Points.Complement().Count(), TBitBlockArray::BitCount - 1);
        EXPECT_EQ((Case.ID - 1) / 32, Case.Word);
        EXPECT_EQ((Case.ID - 1) % 32, Case.Bit);
    }
}

INSTANTIATE_TEST_SUITE_P(IDs, PointSets,
                         ::testing::Values(BitCase{1, true, 0, 0}, BitCase{32, true, 0, 31}, BitCase{33, true, 1, 0},
                                           BitCase{447, true, 13, 30}, BitCase{448, true, 13, 31},
                                           BitCase{449, true, 14, 0}, BitCase{512, true, 15, 31},
                                           BitCase{0, false, 0, 0}, BitCase{513, false, 0, 0},
                                           BitCase{-3, false, 0, 0}),
                         KeloTest::PrintedName());

// --- Grid commands ----------------------------------------------------------------

struct ClickCase
{
    const char *Name;
    int TermCount;
    // (column, row) clicks in order; column 0 or row 0 are the header cells.
    std::vector<std::pair<int, int>> Clicks;
    char Command;  // run after the clicks: 'V', 'S' or none
    std::string Expected;
};

void PrintTo(const ClickCase &Case, std::ostream *Out) { *Out << Case.Name; }

class GridCommands : public ::testing::TestWithParam<ClickCase>
{
};

TEST_P(GridCommands, KeepOneTrailingEmptyColumn)
{
    const ClickCase &Case = GetParam();
    TVerknuepfung G = Grid(Case.TermCount, {});
    for (const auto &[Column, Row] : Case.Clicks)
        G.Click(Column, Row);
    if (Case.Command == 'V')
        G.Vereinigungsmenge();
    else if (Case.Command == 'S')
        G.Schnittmenge();
    EXPECT_EQ(Layout(G), Case.Expected);
    EXPECT_TRUE(G.ColumnEmpty(G.LinkColumnCount())) << "the last column is the empty one";
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, GridCommands,
    ::testing::Values(
        ClickCase{"a new grid", 2, {}, 0, "00"},
        // Clicking the trailing empty column uses it and adds a new empty one.
        ClickCase{"first click", 2, {{1, 1}}, 0, "10|00"},
        ClickCase{"cycle to 2", 2, {{1, 1}, {1, 1}}, 0, "20|00"},
        // Back to "0": the column is empty and goes.
        ClickCase{"cycle back to 0", 2, {{1, 1}, {1, 1}, {1, 1}}, 0, "00"},
        ClickCase{"two columns", 2, {{1, 1}, {2, 2}}, 0, "10|01|00"},
        ClickCase{"first column emptied", 2, {{1, 1}, {2, 2}, {1, 1}, {1, 1}}, 0, "01|00"},
        ClickCase{"second row in first column", 2, {{1, 1}, {1, 2}, {1, 2}}, 0, "12|00"},
        // Header cells and cells outside the grid change nothing.
        ClickCase{"header cells", 2, {{0, 1}, {1, 0}, {0, 0}, {5, 1}, {1, 7}}, 0, "00"},
        // Union: one column per term and the empty one.
        ClickCase{"union", 3, {{1, 1}, {1, 2}}, 'V', "100|010|001|000"},
        ClickCase{"union drops surplus", 2, {{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 1}}, 'V', "10|01|00"},
        // Intersection: one column requiring every term and the empty one.
        ClickCase{"intersection", 3, {}, 'S', "111|000"},
        ClickCase{"intersection drops columns", 3, {{1, 1}, {2, 2}, {3, 3}, {4, 2}}, 'S', "111|000"}),
    KeloTest::PrintedName());

TEST(GridCommands, EmptyGridHasNoColumnsAndIgnoresCommands)
{
    TVerknuepfung G;
    G.Vereinigungsmenge();
    G.Schnittmenge();
    G.Click(1, 1);
    EXPECT_EQ(G.ColumnCount(), 1);
    EXPECT_EQ(G.TermCount(), 0);
}

TEST(GridCommands, RemovedFirstColumnHandsItsHeaderOn)
{
    TVerknuepfung G = Grid(2, {});
    G.Click(1, 1);
    G.Click(2, 2);
    G.SetHeaderText(1, QStringLiteral("Kopf"));
    G.Click(1, 1);
    G.Click(1, 1);  // column 1 back to all "0": removed
    EXPECT_EQ(Layout(G), "01|00");
    EXPECT_EQ(G.HeaderText(1), QStringLiteral("Kopf"));
    G.Click(1, 2);
    G.Click(1, 2);  // the last used column goes: only the empty one remains
    EXPECT_EQ(Layout(G), "00");
    EXPECT_EQ(G.HeaderText(1), QString());
}

// --- Result order -----------------------------------------------------------------

struct OrderCase
{
    const char *First;
    const char *Second;
};

void PrintTo(const OrderCase &Case, std::ostream *Out) { *Out << Case.First << " before " << Case.Second; }

class ResultOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(ResultOrder, PutsHigherScoresFirstThenTextsByCode)
{
    const QString A = QString::fromUtf8(GetParam().First);
    const QString B = QString::fromUtf8(GetParam().Second);
    EXPECT_LT(CompareResultTexts(A, B), 0);
    EXPECT_GT(CompareResultTexts(B, A), 0);
    EXPECT_EQ(CompareResultTexts(A, A), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, ResultOrder,
                         ::testing::Values(OrderCase{"2×", "1×"}, OrderCase{"10×", "9×"}, OrderCase{"3×", "12"},
                                           // Equal scores: by character codes, so "Lu 10" precedes "Lu 9".
                                           OrderCase{"Lu 10", "Lu 9"}, OrderCase{"Di 4", "Lu 1"},
                                           OrderCase{"Lu 1", "Lu 10"}, OrderCase{"Ma 36", "ma 1"},
                                           OrderCase{"Dickdarm-Leitbahn (Di)", "Lungen-Leitbahn (Lu)"}),
                         KeloTest::PrintedName());

TEST(ResultOrder, ReadsTheScoreBeforeTheSign)
{
    EXPECT_EQ(ScoreOfText(QStringLiteral("12×")), 12);
    EXPECT_EQ(ScoreText(3), QStringLiteral("3×"));
    EXPECT_EQ(ScoreOfText(QStringLiteral("Lu 7")), 0);
    EXPECT_EQ(ScoreOfText(QStringLiteral("×")), 0);
    EXPECT_EQ(ScoreOfText(QStringLiteral("x×")), 0);
}

} // namespace
