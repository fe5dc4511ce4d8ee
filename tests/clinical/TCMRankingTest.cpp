/*
 * Tests the ranking of TCM terms by writing a practice file once into a temporary directory and
 * driving the ranking built on it. Each test adds symptom IDs, calls UpdateItems and then checks
 * the rows, organ sets, relation marks or specificity weights that come out. Parametrized tables
 * cover the sort orders, the relation marks and the weights. Other tests swap in TTermRelations
 * doubles that count or log reads and the start and end of each filling, and they compare
 * TDatabaseTermRelations' per-term statements with one bulk read of the table. Tests that use the
 * shared Ranking() call Clear first, because that object outlives each case.
 */
#include "clinical/ranking/TCMRanking.h"

#include "tests/support/CaseNames.h"
#include "tests/support/RankingFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace RankingFixture;

// One practice file for the whole suite: the ranking only reads it.
class RankingFiles
{
public:
    // The function-local static builds the file and database on the first call only, and keeps
    // both until the program exits, so every test reads the same file.
    static TRankingDatabase &Database()
    {
        static RankingFiles Files;
        return *Files.FDatabase;
    }

private:
    RankingFiles() : FDatabase(std::make_unique<TRankingDatabase>(Write(FDir.path()))) {}
    // This member must stay declared before FDatabase. Members are initialized in declaration
    // order, and the constructor reads FDir.path() while building FDatabase. The directory is also
    // destroyed after the database that reads from it.
    QTemporaryDir FDir;
    std::unique_ptr<TRankingDatabase> FDatabase;
};

// A row as the list shows it: caption, image, root and branch columns.
std::string RowText(const TDiagnostikItemData &Item)
{
    // The caption already carries the count prefix, so an item captioned "2x Herz-Blut-Mangel"
    // with image 17, no roots and no branches renders as "2x Herz-Blut-Mangel i17 w0 z0".
    return Item.Caption().toStdString() + " i" + std::to_string(Item.ImageIndex()) + " w" +
           std::to_string(Item.Wurzeln) + " z" + std::to_string(Item.Zweige);
}

// Collects the rows by index from 0 to Count()-1, which is the order the ranking keeps after
// UpdateItems.
std::vector<std::string> Ranked(TTCMRanking &Ranking)
{
    std::vector<std::string> Rows;
    for (int i = 0; i < Ranking.Count(); ++i)
        Rows.push_back(RowText(*Ranking.Item(i)));
    return Rows;
}

std::string OrganText(TFunktionskreise Set)
{
    // Names are indexed by the ordinal of TFunktionskreis, so the text follows that order, not the
    // order organs were found. For example, Herz, Milz and Leber print as "Herz Milz Leber". An
    // empty set gives "".
    static const char *const Names[FunktionskreisCount] = {"Herz",    "Milz",  "Lunge",    "Niere", "Leber",
                                                           "Duenndarm", "Magen", "Dickdarm", "Blase", "Gallenblase"};
    std::string Text;
    for (int k = 0; k < FunktionskreisCount; ++k)
        if (HasFunktionskreis(Set, TFunktionskreis(k)))
            Text += (Text.empty() ? "" : " ") + std::string(Names[k]);
    return Text;
}

const char *OrderName(TSortOrder Order)
{
    switch (Order) {
    case soHaeufigkeit: return "Haeufigkeit";
    case soBedeutung: return "Bedeutung";
    case soWurzel: return "Wurzel";
    case soZweig: return "Zweig";
    case soSpezifitaet: return "Spezifitaet";
    }
    // Any value outside the five listed orders prints as "?".
    return "?";
}

// Symptoms are added in order and may repeat, Rows is the expected display order, and Organs is
// compared with OrganText of the ranking's organ set.
struct RankingCase
{
    const char *Name;
    std::vector<int> Symptoms;
    TSortOrder Order;
    std::vector<std::string> Rows;
    std::string Organs;
};

// Printed by gtest when it reports a failing parameter, so a failure names the case and its sort
// order.
void PrintTo(const RankingCase &Case, std::ostream *Out)
{
    *Out << Case.Name << " by " << OrderName(Case.Order);
}

class RanksTheIndicatedTerms : public ::testing::TestWithParam<RankingCase>
{
};

TEST_P(RanksTheIndicatedTerms, InTheOrderTheListShows)
{
    const RankingCase &Case = GetParam();
    TTCMRanking &Ranking = RankingFiles::Database().Ranking();
    // Clear comes first because the shared ranking still holds the previous case's symptoms. The
    // sort order is set before UpdateItems, which builds the ordered list.
    Ranking.Clear();
    Ranking.SetSortOrder(Case.Order);
    for (const int ID : Case.Symptoms)
        Ranking.AddSymptomID(ID);
    Ranking.UpdateItems();
    EXPECT_EQ(Ranked(Ranking), Case.Rows);
    EXPECT_EQ(OrganText(Ranking.Funktionskreise()), Case.Organs);
}

// In the specificity cases, weights are natural logarithms times one million, rounded. For
// example, log 7 = 1.945910 becomes 1945910 and log 7/3 = 0.847298 becomes 847298, as the weight
// table below checks.
const RankingCase RankingCases[] = {
    // The two-symptom example: counts add up, the higher relevance wins.
    {"S1 important to 101 and 102, S2 very important to 102",
     {Herzklopfen, Schlaflosigkeit},
     soHaeufigkeit,
     {"2x Herz-Blut-Mangel i17 w0 z0", "1x Herz-Qi-Mangel i4 w0 z0"},
     "Herz"},
    {"the same symptom chosen twice counts twice",
     {Schlaflosigkeit, Schlaflosigkeit},
     soHaeufigkeit,
     {"2x Herz-Blut-Mangel i17 w0 z0"},
     "Herz"},
    {"a symptom listing a term twice counts it twice", {Doppelt}, soHaeufigkeit, {"2x leber-Qi-Stagnation i4 w0 z0"}, "Leber"},
    // Equal counts: the relevance decides, then the text ignoring case.
    {"equal counts fall to relevance",
     {Reizbarkeit, KalteFuesse},
     soHaeufigkeit,
     {"1x Nieren-Yang-Mangel i17 w0 z0", "1x leber-Qi-Stagnation i4 w0 z0"},
     "Niere Leber"},
    {"equal keys in alphabetical order ignoring case",
     {Muedigkeit, Reizbarkeit},
     soHaeufigkeit,
     {"1x Herz-Qi-Mangel i4 w0 z1", "1x leber-Qi-Stagnation i4 w0 z0", "1x Milz-Qi-Mangel i4 w0 z1",
      "1x Qi-Mangel i4 w2 z0"},
     "Herz Milz Leber"},
    // Relevance first: one very important indication beats three important ones.
    {"very important once above important three times",
     {Herzklopfen, Muedigkeit, OhneSchluss, KalteFuesse},
     soBedeutung,
     {"1x Nieren-Yang-Mangel i17 w0 z0", "3x Herz-Qi-Mangel i4 w0 z1", "1x Herz-Blut-Mangel i4 w0 z0",
      "1x Milz-Qi-Mangel i4 w0 z1", "1x Qi-Mangel i4 w2 z0"},
     "Herz Milz Niere"},
    {"the same choice by frequency",
     {Herzklopfen, Muedigkeit, OhneSchluss, KalteFuesse},
     soHaeufigkeit,
     {"3x Herz-Qi-Mangel i4 w0 z1", "1x Nieren-Yang-Mangel i17 w0 z0", "1x Herz-Blut-Mangel i4 w0 z0",
      "1x Milz-Qi-Mangel i4 w0 z1", "1x Qi-Mangel i4 w2 z0"},
     "Herz Milz Niere"},
    // A symptom of higher relevance raises a listed term.
    {"a very important indication raises the image",
     {Muedigkeit, Appetitlos},
     soHaeufigkeit,
     {"2x Milz-Qi-Mangel i17 w0 z1", "1x Herz-Qi-Mangel i4 w0 z1", "1x Qi-Mangel i4 w2 z0"},
     "Herz Milz"},
    // Roots and branches.
    {"roots first", {Muedigkeit, Reizbarkeit}, soWurzel,
     {"1x Qi-Mangel i4 w2 z0", "1x Herz-Qi-Mangel i4 w0 z1", "1x leber-Qi-Stagnation i4 w0 z0",
      "1x Milz-Qi-Mangel i4 w0 z1"},
     "Herz Milz Leber"},
    {"branches first", {Muedigkeit, Reizbarkeit}, soZweig,
     {"1x Herz-Qi-Mangel i4 w0 z1", "1x Milz-Qi-Mangel i4 w0 z1", "1x leber-Qi-Stagnation i4 w0 z0",
      "1x Qi-Mangel i4 w2 z0"},
     "Herz Milz Leber"},
    {"roots count before frequency", {Muedigkeit, Herzklopfen}, soWurzel,
     {"1x Qi-Mangel i4 w2 z0", "2x Herz-Qi-Mangel i4 w0 z1", "1x Herz-Blut-Mangel i4 w0 z0",
      "1x Milz-Qi-Mangel i4 w0 z1"},
     "Herz Milz"},
    {"terms that are each other's parent are root and branch", {Schlaflosigkeit, Reizbarkeit}, soHaeufigkeit,
     {"1x Herz-Blut-Mangel i17 w1 z1", "1x leber-Qi-Stagnation i4 w1 z1"},
     "Herz Leber"},
    {"a relation to a term outside the catalog counts nothing", {Appetitlos}, soHaeufigkeit,
     {"1x Milz-Qi-Mangel i17 w0 z0"}, "Milz"},
    // Organs: only the direct parent names one.
    {"a term below a subgroup of an organ colours no organ", {Blaesse}, soHaeufigkeit, {"1x Blut-Stase i4 w0 z0"}, ""},
    // Odd lists and choices.
    {"the last id without its carriage return is ignored", {OhneSchluss}, soHaeufigkeit, {"1x Herz-Qi-Mangel i4 w0 z0"},
     "Herz"},
    {"a term not in the catalog is skipped", {Unbekannt}, soHaeufigkeit, {"1x Herz-Qi-Mangel i4 w0 z0"}, "Herz"},
    {"damaged pieces of a list are skipped", {Beschaedigt}, soHaeufigkeit, {"1x Milz-Qi-Mangel i4 w0 z0"}, "Milz"},
    {"a grouping symptom counts nothing", {Gruppe}, soHaeufigkeit, {}, ""},
    {"a symptom without a list counts nothing", {OhneListe}, soHaeufigkeit, {}, ""},
    {"an unknown symptom id is skipped", {4242, Schlaflosigkeit, -1}, soHaeufigkeit,
     {"1x Herz-Blut-Mangel i17 w0 z0"}, "Herz"},
    {"an empty choice gives an empty list", {}, soHaeufigkeit, {}, ""},
    // Specificity: the catalog holds seven selectable terms, so a sign of one
    // term weighs log 7, a sign of three terms log 7/3 each time.
    {"a sign of one term outranks a sign of three chosen twice",
     {Muedigkeit, Muedigkeit, Blaesse},
     soSpezifitaet,
     {"1x Blut-Stase i4 w0 z0", "2x Herz-Qi-Mangel i4 w0 z1", "2x Milz-Qi-Mangel i4 w0 z1", "2x Qi-Mangel i4 w2 z0"},
     "Herz Milz"},
    {"the same choice by frequency puts the generic sign first",
     {Muedigkeit, Muedigkeit, Blaesse},
     soHaeufigkeit,
     {"2x Herz-Qi-Mangel i4 w0 z1", "2x Milz-Qi-Mangel i4 w0 z1", "2x Qi-Mangel i4 w2 z0", "1x Blut-Stase i4 w0 z0"},
     "Herz Milz"},
    {"weights add up per term",
     {Muedigkeit, Herzklopfen, Appetitlos},
     soSpezifitaet,
     {"2x Milz-Qi-Mangel i17 w0 z1", "2x Herz-Qi-Mangel i4 w0 z1", "1x Herz-Blut-Mangel i4 w0 z0",
      "1x Qi-Mangel i4 w2 z0"},
     "Herz Milz"},
    {"equal specificity falls to relevance", {Reizbarkeit, KalteFuesse}, soSpezifitaet,
     {"1x Nieren-Yang-Mangel i17 w0 z0", "1x leber-Qi-Stagnation i4 w0 z0"}, "Niere Leber"},
    {"equal specificity and relevance fall to the text ignoring case", {Reizbarkeit, Blaesse}, soSpezifitaet,
     {"1x Blut-Stase i4 w0 z0", "1x leber-Qi-Stagnation i4 w0 z0"}, "Leber"},
    {"a term named twice in one list is one linked term", {Doppelt, Blaesse}, soSpezifitaet,
     {"2x leber-Qi-Stagnation i4 w0 z0", "1x Blut-Stase i4 w0 z0"}, "Leber"},
    {"a symptom of an unknown term still weighs by its whole list", {Unbekannt, Blaesse}, soSpezifitaet,
     {"1x Blut-Stase i4 w0 z0", "1x Herz-Qi-Mangel i4 w0 z0"}, "Herz"},
};

// Each case is instantiated under the prefix Fixture, with its name produced by
// KeloTest::PrintedName().
INSTANTIATE_TEST_SUITE_P(Fixture, RanksTheIndicatedTerms, ::testing::ValuesIn(RankingCases), KeloTest::PrintedName());

// The marks of every listed term relative to a selected one.
struct MarkCase
{
    const char *Name;
    std::vector<int> Symptoms;
    int Selected;
    // From the cases: 5 marks a root of the selected term, 6 a branch of it, and 7 a term related
    // both ways. The selected term itself stays -1.
    std::map<int, int> Marks;  // term → state image (-1 none)
};

void PrintTo(const MarkCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class MarksRelationsToTheSelectedTerm : public ::testing::TestWithParam<MarkCase>
{
};

TEST_P(MarksRelationsToTheSelectedTerm, AsRootBranchOrBoth)
{
    const MarkCase &Case = GetParam();
    TTCMRanking &Ranking = RankingFiles::Database().Ranking();
    Ranking.Clear();
    for (const int ID : Case.Symptoms)
        Ranking.AddSymptomID(ID);
    Ranking.UpdateItems();
    std::map<int, int> Marks;
    for (int i = 0; i < Ranking.Count(); ++i)
        Marks[Ranking.Item(i)->ID] = RelationMark(*Ranking.Item(i), Case.Selected);
    EXPECT_EQ(Marks, Case.Marks);
}

// In the first case 101 is selected: its parent 106 gets 5, and 104, which shares only that
// parent, stays -1.
const MarkCase MarkCases[] = {
    {"selecting a branch marks its root", {Muedigkeit}, 101, {{101, -1}, {104, -1}, {106, 5}}},
    {"selecting a root marks its branches", {Muedigkeit}, 106, {{101, 6}, {104, 6}, {106, -1}}},
    {"mutual relation is marked as both", {Schlaflosigkeit, Reizbarkeit}, 102, {{102, -1}, {103, 7}}},
    {"unrelated terms stay unmarked", {Herzklopfen, KalteFuesse}, 105, {{101, -1}, {102, -1}, {105, -1}}},
};

INSTANTIATE_TEST_SUITE_P(Fixture, MarksRelationsToTheSelectedTerm, ::testing::ValuesIn(MarkCases),
                         KeloTest::PrintedName());

// Counts the reads of the relations it passes on.
class CountingRelations : public TTermRelations
{
public:
    // Holds a reference to Inner, which must outlive this wrapper. Each Read is counted by term ID
    // before it is passed on unchanged.
    explicit CountingRelations(TTermRelations &Inner) : FInner(Inner) {}
    void Read(int ID, std::vector<int> &Parents, std::vector<int> &Children) override
    {
        // operator[] starts an unseen ID at zero, so the first read of a term records 1.
        ++Reads[ID];
        FInner.Read(ID, Parents, Children);
    }
    std::map<int, int> Reads;

private:
    TTermRelations &FInner;
};

TEST(TCMRanking, ReadsTheRelationsOfATermOnlyWhenItEntersTheList)
{
    TRankingDatabase &Database = RankingFiles::Database();
    // Every term has the parent 106; counting the calls needs no database.
    class Fixed : public TTermRelations
    {
    public:
        void Read(int, std::vector<int> &Parents, std::vector<int> &Children) override
        {
            // With 106 as the parent of every term, the test can predict the root count of 106
            // without looking at the file.
            Parents = {106};
            Children.clear();
        }
    } Inner;
    CountingRelations Counting(Inner);
    TTCMRanking Ranking(Database, Counting);
    for (const int ID : {Herzklopfen, Herzklopfen, Muedigkeit, OhneSchluss})
        Ranking.AddSymptomID(ID);
    Ranking.UpdateItems();
    // Herzklopfen is added twice, yet each of the four terms is read exactly once: relations are
    // read when a term first enters the list, not once per symptom.
    EXPECT_EQ(Counting.Reads, (std::map<int, int>{{101, 1}, {102, 1}, {104, 1}, {106, 1}}));
    // The four added symptoms each indicate 101 (two Herzklopfen, Muedigkeit, OhneSchluss), so its
    // frequency is 4.
    EXPECT_EQ(Ranking.Find(101)->Haeufigkeit, 4);
    // 106 is a parent of the three others: roots counted from the sets read once.
    EXPECT_EQ(Ranking.Find(106)->Wurzeln, 3);
    Ranking.Clear();
    Ranking.AddSymptomID(Schlaflosigkeit);
    // No UpdateItems follows, so the second read of 102 happens inside AddSymptomID itself once
    // Clear has emptied the list.
    EXPECT_EQ(Counting.Reads[102], 2) << "a cleared list reads its terms again";
}

TEST(TCMRanking, ReadsParentsAndChildrenFromThePracticeFileWithTheIdBound)
{
    QTemporaryDir Dir;
    TADOConnection Data;
    Data.OpenReadOnly(Write(Dir.path()));
    TDatabaseTermRelations Relations(Data);
    std::vector<int> Parents, Children;
    Relations.Read(106, Parents, Children);
    // Only the children are sorted, so the statements are not relied on to return them in any
    // order.
    std::sort(Children.begin(), Children.end());
    EXPECT_EQ(Parents, std::vector<int>{});
    EXPECT_EQ(Children, (std::vector<int>{101, 104}));
    Relations.Read(102, Parents, Children);
    EXPECT_EQ(Parents, std::vector<int>{103});
    EXPECT_EQ(Children, std::vector<int>{103});
    Relations.Read(104, Parents, Children);
    EXPECT_EQ(Parents, std::vector<int>{106});
    EXPECT_EQ(Children, std::vector<int>{}) << "a child outside the catalog is no branch";
    // The statement text ends in a bound parameter, so the term ID is passed as a value instead of
    // being written into the SQL.
    EXPECT_TRUE(QString::fromLatin1(TDatabaseTermRelations::ParentsSQL).endsWith(QStringLiteral("=:ID")));
}

// During a filling the relations come from one reading of the whole table:
// for every term the same parents and children as its own two statements
// give, a relation naming no catalog term (either side) or nothing at all
// included.
TEST(TCMRanking, AFillingAnswersEveryTermAsItsOwnStatementsDo)
{
    QTemporaryDir Dir;
    const QString File = Write(Dir.path());
    {
        TADOConnection Data;
        Data.Open(File);
        // These rows add the edge cases: a child outside the catalog (998), a NULL parent, a NULL
        // child, and a second copy of the 101 to 106 relation.
        Data.ExecuteScript(QStringLiteral("INSERT INTO TCMBegriffsrelationen VALUES (105, 998); "
                                          "INSERT INTO TCMBegriffsrelationen VALUES (NULL, 106); "
                                          "INSERT INTO TCMBegriffsrelationen VALUES (101, NULL); "
                                          "INSERT INTO TCMBegriffsrelationen VALUES (101, 106)"));
    }
    TADOConnection Data;
    Data.OpenReadOnly(File);
    TDatabaseTermRelations Single(Data), Filled(Data);
    Filled.BeginFilling();
    // Besides the catalog terms, 0, 998 and 999 check IDs that appear in no relation or only on
    // the unknown side.
    for (const int ID : {0, 101, 102, 103, 104, 105, 106, 998, 999}) {
        std::vector<int> P1, C1, P2, C2;
        Single.Read(ID, P1, C1);
        Filled.Read(ID, P2, C2);
        // The bulk read and the single statements may return rows in different orders, so both are
        // sorted before comparing.
        for (auto *Ids : {&P1, &C1, &P2, &C2})
            std::sort(Ids->begin(), Ids->end());
        EXPECT_EQ(P2, P1) << "parents of " << ID;
        EXPECT_EQ(C2, C1) << "children of " << ID;
    }
    std::vector<int> Parents, Children;
    Filled.Read(101, Parents, Children);
    EXPECT_EQ(Parents, (std::vector<int>{106, 106})) << "a relation held twice is read twice, as by its statement";
}

// What a filling read is not kept beyond it: the next filling, and a term
// read outside one, see the relations as they are then.
TEST(TCMRanking, TheNextFillingReadsTheRelationsAsTheyAreThen)
{
    QTemporaryDir Dir;
    const QString File = Write(Dir.path());
    TADOConnection Data;
    Data.Open(File);
    TDatabaseTermRelations Relations(Data);
    TTCMRanking Ranking(RankingFiles::Database(), Relations);
    Ranking.AddSymptomID(Muedigkeit);
    Ranking.UpdateItems();
    ASSERT_NE(Ranking.Find(106), nullptr);
    EXPECT_EQ(Ranking.Find(106)->Wurzeln, 2);
    // The rows are deleted through the same writable connection that the relations read from.
    Data.ExecuteScript(QStringLiteral("DELETE FROM TCMBegriffsrelationen WHERE ParentID=106"));
    std::vector<int> Parents, Children;
    Relations.Read(106, Parents, Children);
    // Outside a filling Read queries the table directly, so the deleted children are gone at once.
    EXPECT_EQ(Children, std::vector<int>{}) << "outside a filling";
    Ranking.Clear();
    Ranking.AddSymptomID(Muedigkeit);
    Ranking.UpdateItems();
    // Clear ended the earlier filling, so the new filling rereads the table and 106 no longer has
    // the two branches 101 and 104.
    EXPECT_EQ(Ranking.Find(106)->Wurzeln, 0) << "the next filling";
}

// The ranking tells its relations where a filling starts and ends: at the
// first new term, and when the order is made or the list cleared; a term
// added after the order starts another.
TEST(TCMRanking, TellsTheRelationsWhereAFillingStartsAndEnds)
{
    class Recording : public TTermRelations
    {
    public:
        void Read(int ID, std::vector<int> &Parents, std::vector<int> &Children) override
        {
            Log += "r" + std::to_string(ID) + " ";
            Parents.clear();
            Children.clear();
        }
        void BeginFilling() override { Log += "begin "; }
        void EndFilling() override { Log += "end "; }
        std::string Log;
    } Relations;
    {
        // The inner block destroys the ranking before the log is checked. The final "end" in the
        // expected log comes from that destruction, since the last AddSymptomID starts a filling
        // that nothing else ends.
        TTCMRanking Ranking(RankingFiles::Database(), Relations);
        // On an empty list this UpdateItems writes nothing to the log.
        Ranking.UpdateItems();
        Ranking.AddSymptomID(Herzklopfen);
        Ranking.AddSymptomID(Herzklopfen);
        Ranking.UpdateItems();
        Ranking.AddSymptomID(Schlaflosigkeit);  // 102 is listed already: nothing to read
        // 103 is new, so it begins a second filling with a single read. The following Clear ends
        // that filling, and the second Clear adds nothing because no filling is open.
        Ranking.AddSymptomID(Reizbarkeit);
        Ranking.Clear();
        Ranking.Clear();
        Ranking.AddSymptomID(Schlaflosigkeit);
    }
    EXPECT_EQ(Relations.Log, "begin r101 r102 end begin r103 end begin r102 end ");
}

TEST(TCMRanking, RanksStraightFromAPracticeFileWithItsTexts)
{
    QTemporaryDir Dir;
    const QString File = Write(Dir.path());
    // RankDiagnoses opens the file on its own and returns plain rows with IDs and texts instead of
    // list items.
    const std::vector<TRankedDiagnosis> Rows = RankDiagnoses(File, {Muedigkeit, Appetitlos});
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_EQ(Rows[0].ID, 104);
    EXPECT_EQ(Rows[0].Text, QStringLiteral("Milz-Qi-Mangel"));
    EXPECT_EQ(Rows[0].Haeufigkeit, 2);
    EXPECT_EQ(Rows[0].Bedeutung, 1);
    EXPECT_EQ(Rows[0].Zweige, 1);
    EXPECT_EQ(Rows[2].ID, 106);
    EXPECT_EQ(Rows[2].Wurzeln, 2);
    TRankingDatabase Database(File);
    EXPECT_EQ(Database.SymptomID(QStringLiteral("Müdigkeit")), Muedigkeit);
    EXPECT_EQ(Database.TermID(QStringLiteral("Qi-Mangel")), 106);
    // An unknown text gives 0, not an error.
    EXPECT_EQ(Database.SymptomID(QStringLiteral("gibt es nicht")), 0);
    // The group "Schlaf" has the smaller ID; the symptom below it is the one a
    // practitioner chooses.
    EXPECT_EQ(Database.SymptomID(QStringLiteral("Schlaf")), SchlafSymptom);
    // 30 is a grouping row in the fixture file; it is returned only because no selectable term
    // carries that text.
    EXPECT_EQ(Database.TermID(QStringLiteral("Herz")), 30) << "a group is found when no term has its text";
}

TEST(TCMRanking, TheComparisonIsAConsistentThreeWayComparison)
{
    TTCMRanking &Ranking = RankingFiles::Database().Ranking();
    for (const TSortOrder Order : {soHaeufigkeit, soBedeutung, soWurzel, soZweig, soSpezifitaet}) {
        Ranking.Clear();
        Ranking.SetSortOrder(Order);
        for (const int ID : {Herzklopfen, Muedigkeit, Reizbarkeit, KalteFuesse, Appetitlos, Blaesse, Schlaflosigkeit})
            Ranking.AddSymptomID(ID);
        Ranking.UpdateItems();
        for (int a = 0; a < Ranking.Count(); ++a)
            for (int b = 0; b < Ranking.Count(); ++b) {
                // Both orders of each pair are compared. The signs must be opposite, zero must
                // occur only when an item is compared with itself, and earlier rows must compare
                // lower. Together these show the sort saw a strict order with no ties left.
                const int AB = Ranking.Compare(*Ranking.Item(a), *Ranking.Item(b));
                const int BA = Ranking.Compare(*Ranking.Item(b), *Ranking.Item(a));
                EXPECT_EQ(AB > 0, BA < 0) << OrderName(Order) << " " << a << " " << b;
                EXPECT_EQ(AB == 0, a == b) << OrderName(Order) << " " << a << " " << b;
                if (a < b) {
                    EXPECT_LT(AB, 0) << "sorted list out of order by " << OrderName(Order);
                }
            }
    }
}

// --- specificity weights --------------------------------------------------------

struct WeightCase
{
    const char *Name;
    int SelectableTerms;
    const char *IDList;
    std::int64_t Weight;
};

void PrintTo(const WeightCase &Case, std::ostream *Out) { *Out << Case.Name; }

class WeighsASymptom : public ::testing::TestWithParam<WeightCase>
{
};

TEST_P(WeighsASymptom, ByTheShareOfTheCatalogItLinks)
{
    const WeightCase &Case = GetParam();
    const QString List = QString::fromLatin1(Case.IDList);
    // LinkedTermCount counts the distinct IDs in a carriage-return separated list, and
    // SpecificityWeight turns that count and the catalog size into the scaled logarithm.
    EXPECT_EQ(SpecificityWeight(Case.SelectableTerms, LinkedTermCount(List)), Case.Weight);
}

// When all terms are linked the weight is log 1 = 0. For example, three of three gives 0. An empty
// list or a catalog size of 0 also gives 0 instead of an undefined logarithm.
const WeightCase WeightCases[] = {
    {"one of seven terms", 7, "101\r", 1945910},              // log 7
    {"three of seven terms", 7, "101\r104\r106\r", 847298},  // log 7/3
    {"a term named twice counts once", 7, "103\r103\r", 1945910},
    {"one of five hundred", 500, "1\r", 6214608},
    {"every term of the catalog says nothing", 3, "1\r2\r3\r", 0},
    {"an empty list weighs nothing", 7, "", 0},
    {"an unknown catalog size weighs nothing", 0, "1\r", 0},
};

INSTANTIATE_TEST_SUITE_P(Lists, WeighsASymptom, ::testing::ValuesIn(WeightCases), KeloTest::PrintedName());

TEST(TCMRanking, WeighsAgainstTheSelectableTermsOfThePracticeFile)
{
    TRankingDatabase &Database = RankingFiles::Database();
    // Seven terms, the grouping rows not counted.
    EXPECT_EQ(Database.SelectableTermCount(), 7);
    // Rank returns the result directly from the database with the order given, without going
    // through the shared list.
    const std::vector<TRankedDiagnosis> Rows = Database.Rank({Muedigkeit, Blaesse}, soSpezifitaet);
    ASSERT_FALSE(Rows.empty());
    EXPECT_EQ(Rows[0].Text, QStringLiteral("Blut-Stase"));
    // Blaesse links only Blut-Stase, so its weight is SpecificityWeight(7, 1), which the weight
    // table puts at 1945910. It outranks the three terms of Muedigkeit, which weigh log 7/3 each.
    EXPECT_EQ(Rows[0].Spezifitaet, SpecificityWeight(7, 1));
}

} // namespace
