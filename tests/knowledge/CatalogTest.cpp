/*
 * Unit tests of TCatalog against in-memory queries. A background load fills the catalog tree and
 * reports its end through OnTerminate, after which TreeIndex, Text and CatalogNode answer by ID. A
 * second group copies catalog nodes into a separate selection tree through a TTreeIndex. It stores
 * the selection as an ID list in a memo field and rebuilds it from that field, damaged lists
 * included. The last group stops a load, destroys a loading catalog and runs several loads at
 * once. Most tests build a TTestCatalog over SampleRows, whose shape is spelled out above it.
 */
#include "CatalogTestData.h"

#include "core/MemoryDataSet.h"
#include "knowledge/CatalogIDList.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

// Text of each row: the ID zero-padded to three digits after a K, so T(4) is "K004" and T(30) is
// "K030"; tests compare node texts against it.
QString T(int ID) { return QStringLiteral("K%1").arg(ID, 3, 10, QLatin1Char('0')); }

// 1 group
//   2 group
//     3 item, 4 item (very important)
//       5 item below an item
//   6 item (western: the next image)
// 7, 12, 30 top-level items
// 40 names a missing parent, 41 a later one (50), 60 itself
// 70 and 71 name each other
std::vector<TTestRow> SampleRows()
{
    // The row order matters: only a parent that appeared earlier takes a row as child, so 41
    // (parent 50 later) and 70 (parent 71 later) end up at the top, while 71 finds 70.
    return {
        {1, {}, false, 0, T(1)},
        {2, 1, false, 0, T(2)},
        {3, 2, true, 0, T(3)},
        {4, 2, true, 1, T(4)},
        {5, 4, true, 0, T(5)},
        {6, 1, true, 0, T(6), 1},
        {7, {}, true, 0, T(7)},
        {12, {}, true, 0, T(12)},
        {30, {}, true, 0, T(30)},
        {40, 99, true, 0, T(40)},
        {41, 50, true, 0, T(41)},
        {50, {}, false, 0, T(50)},
        {60, 60, true, 0, T(60)},
        {70, 71, false, 0, T(70)},
        {71, 70, true, 0, T(71)},
    };
}

class Catalog : public ::testing::Test
{
protected:
    // Each test starts with the sample catalog fully loaded, since Load waits for the reader.
    Catalog() : Data(SampleRows()) { Data.Load(); }

    // The catalog's own node for an ID, as opposed to a copy of it in a selection tree.
    QTreeWidgetItem *Node(int ID) { return Data.Catalog.CatalogNode(ID); }

    TTestCatalog Data;
};

// --- loading ------------------------------------------------------------------------------

TEST_F(Catalog, LoadsTheHierarchyAndPutsRowsWithoutEarlierParentAtTheTop)
{
    // Worked through the rows: 40 names the absent 99, 41 and 70 name rows that come later, and 60
    // names itself, so all four stand at the top. 71's parent 70 came earlier, so 71 sits below
    // it.
    EXPECT_EQ(Shape(Data.View), QStringLiteral("1(2(3 4(5)) 6) 7 12 30 40 41 50 60 70(71)"));
    EXPECT_TRUE(Data.Catalog.Complete());
    EXPECT_EQ(Data.Catalog.Text(4), T(4));
    // An ID with no row gives an empty text.
    EXPECT_EQ(Data.Catalog.Text(999), QString());
}

TEST_F(Catalog, GivesGroupsTheBaseImageAndItemsTheirImageAndOverlay)
{
    // With IndexBase 14, groups show 14, items 15, and the row with Image 1 shows 16. While
    // nothing is chosen, the overlay is -1 for Bedeutung 0 and 1 for Bedeutung 1.
    EXPECT_EQ(NodeImageIndex(Node(1)), 14);
    EXPECT_EQ(NodeImageIndex(Node(3)), 15);
    EXPECT_EQ(NodeImageIndex(Node(6)), 16) << "a western symptom shows the next image";
    EXPECT_EQ(NodeOverlayIndex(Node(3)), -1);
    EXPECT_EQ(NodeOverlayIndex(Node(4)), 1);
    // The node carries the row's structure fields, readable through CatalogNodeData.
    const TCatalogNodeData *Record = CatalogNodeData(Node(4));
    ASSERT_NE(Record, nullptr);
    EXPECT_EQ(Record->ParentID, 2);
    EXPECT_TRUE(Record->IsItem);
    EXPECT_EQ(Record->Bedeutung, 1);
}

TEST(CatalogLoad, AnEmptyStructureQueryGivesAnEmptyTreeAndStillReportsTheEnd)
{
    // No rows at all: the end handler must still run exactly once, and Loading must be false
    // afterwards.
    TTestCatalog Data({});
    int Ends = 0;
    Data.Catalog.OnTerminate = [&Ends](TCatalog &) { ++Ends; };
    Data.Load();
    EXPECT_EQ(Data.View.topLevelItemCount(), 0);
    EXPECT_EQ(Ends, 1);
    EXPECT_FALSE(Data.Catalog.Loading());
}

TEST(CatalogLoad, LoadingTwiceInARowStartsOneLoad)
{
    TTestCatalog Data(SampleRows());
    int Ends = 0;
    Data.Catalog.OnTerminate = [&Ends](TCatalog &) { ++Ends; };
    // The second call comes while the first load is still running and must not start another; a
    // second load would show as a second end call or as nodes beyond the 15 rows.
    Data.Catalog.LoadTree();
    Data.Catalog.LoadTree();
    Data.Catalog.WaitFor();
    // Delivers anything the reader queued, so a second end notification would be counted before
    // the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(Ends, 1);
    EXPECT_EQ(static_cast<int>(AllNodes(Data.View).size()), 15);
}

TEST(CatalogLoad, TreeIndexWaitsForTheLoadButNotInsideTheEndHandler)
{
    TTestCatalog Data(SampleRows());
    int SeenInside = -1;
    Data.Catalog.OnTerminate = [&SeenInside](TCatalog &Sender) {
        // Would wait on itself if it waited here.
        SeenInside = Sender.TreeIndex().GetTreeNode(71) ? 1 : 0;
    };
    // LoadTree returns at once with the load still running; TreeIndex then blocks until it ends,
    // as Loading turning false shows.
    Data.Catalog.LoadTree();
    ASSERT_TRUE(Data.Catalog.Loading());
    TTreeIndex &Index = Data.Catalog.TreeIndex();
    EXPECT_FALSE(Data.Catalog.Loading());
    EXPECT_NE(Index.GetTreeNode(71), nullptr);
    EXPECT_EQ(SeenInside, 1);
}

TEST(CatalogLoad, RowsArriveThroughTheEventLoopWithoutAnyWait)
{
    TTestCatalog Data(SampleRows());
    bool Ended = false;
    Data.Catalog.OnTerminate = [&Ended](TCatalog &) { Ended = true; };
    // No WaitFor here: the rows and the end must reach the tree through the event loop alone,
    // which processEvents drives.
    Data.Catalog.LoadTree();
    QElapsedTimer Guard;
    Guard.start();
    // Bounded only so that a broken hand-over fails instead of hanging.
    while (!Ended && Guard.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(Ended);
    EXPECT_EQ(static_cast<int>(AllNodes(Data.View).size()), 15);
}

TEST(CatalogLoad, ASecondRowWithTheSameIDAddsNoNode)
{
    // Two rows with ID 1: the first keeps both its place and its text, and the second row's text
    // is ignored.
    TTestCatalog Data({{1, {}, true, 0, T(1)}, {1, {}, true, 0, QStringLiteral("doppelt")}, {2, 1, true, 0, T(2)}});
    Data.Load();
    EXPECT_EQ(Shape(Data.View), QStringLiteral("1(2)"));
    EXPECT_EQ(Data.Catalog.Text(1), T(1));
}

// --- stored selections ----------------------------------------------------------------------

class StoredSelection : public Catalog
{
protected:
    // One record with a null memo field stands for a stored selection; the selection tree uses the
    // same IndexBase as the catalog.
    StoredSelection()
    {
        Records.AddFieldDef(QStringLiteral("SymptomIDList"), TFieldType::ftMemo);
        Records.AppendRecord({QVariant()});
        Records.Open();
        Selection.SetIndexBase(14);
    }

    TField &Field() { return *Records.FieldByName(QStringLiteral("SymptomIDList")); }

    // Writes the field through Edit and Post, as a stored list would arrive.
    void Store(const QVariant &Value)
    {
        Records.Edit();
        Field().SetValue(Value);
        Records.Post();
    }

    // Copies catalog items into the selection as the catalog window does.
    void Choose(int ID)
    {
        QTreeWidgetItem *Source = Node(ID);
        // AddNodePath copies the node and its ancestors into the selection and returns the copy.
        // The copy gets the source's image with no overlay.
        SetCatalogNodeImage(Data.Catalog.AddNodePath(Index, Source), NodeImageIndex(Source), -1);
    }

    TMemoryDataSet Records;
    TAVLTreeView Selection;
    // Declared after Selection, so the view exists when the index is built and outlives it when
    // both are destroyed.
    TTreeIndex Index{&Selection};
};

TEST_F(StoredSelection, TopLevelItemsGiveTheSixteenBytesOfTheExampleInAnyOrderOfAdding)
{
    // Four orders of the same three top-level items; the stored bytes must not depend on the order
    // of choosing.
    const std::vector<std::vector<int>> Orders = {{7, 12, 30}, {30, 12, 7}, {12, 30, 7}, {30, 7, 12}};
    for (const std::vector<int> &Order : Orders) {
        // Both the index and the view are emptied, so each order starts from nothing.
        Index.Clear();
        Selection.clear();
        for (int ID : Order)
            Choose(ID);
        Records.Edit();
        Data.Catalog.SaveTreeToBlob(Field(), Index);
        Records.Post();
        EXPECT_EQ(Field().AsBytes().toHex(' '), QByteArray("37 00 0d 00 33 00 30 00 0d 00 31 00 32 00 00 00"));
    }
}

TEST_F(StoredSelection, PathNodesAreNotStored)
{
    // Choosing 5 also copies 1, 2 and 4 as its path, and 6 goes below 1. Only the chosen 5 and 6
    // are written, and the check ignores their order.
    Choose(5);
    Choose(6);
    Records.Edit();
    Data.Catalog.SaveTreeToBlob(Field(), Index);
    Records.Post();
    const std::vector<int> Stored = ParseCatalogIDList(Field().Value());
    EXPECT_EQ(std::set<int>(Stored.begin(), Stored.end()), (std::set<int>{5, 6}));
}

TEST_F(StoredSelection, AnEmptySelectionClearsTheField)
{
    // The field holds a list first, so saving an empty selection has to set it to null rather than
    // leave the old list.
    Store(FormatCatalogIDList({7}));
    Records.Edit();
    Data.Catalog.SaveTreeToBlob(Field(), Index);
    Records.Post();
    EXPECT_TRUE(Field().IsNull());
}

TEST_F(StoredSelection, LoadingRebuildsTheItemsWithTheirAncestorsAsPathNodes)
{
    // 5's ancestors 1, 2 and 4 come back as path nodes with the group image 14, even 4, which is
    // an item in the catalog. Sorting makes the shape independent of insert order.
    Store(FormatCatalogIDList({5, 7}));
    Data.Catalog.LoadTreeFromBlob(Field(), Index);
    Selection.sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(Shape(Selection), QStringLiteral("1(2(4(5))) 7"));
    EXPECT_EQ(NodeImageIndex(Index.GetTreeNode(4)), 14) << "an item on the path shows as a path node";
    EXPECT_EQ(NodeImageIndex(Index.GetTreeNode(5)), 15);
    EXPECT_EQ(NodeOverlayIndex(Index.GetTreeNode(5)), -1);
}

// One damaged or unusual stored value, and the shape the selection must take after loading it.
struct TDamagedCase
{
    const char *Name;
    QVariant Stored;
    QString Shape;
};

// Names the case in test output instead of printing its bytes.
void PrintTo(const TDamagedCase &Case, std::ostream *Out) { *Out << Case.Name; }

class DamagedStoredSelection : public StoredSelection, public ::testing::WithParamInterface<TDamagedCase> {};

TEST_P(DamagedStoredSelection, LoadsWhatCanBeReadAndSkipsTheRest)
{
    // Something from before stays out.
    Choose(30);
    // The loaded value must replace the earlier selection, so the 30 chosen above does not appear
    // in any expected shape.
    Store(GetParam().Stored);
    Data.Catalog.LoadTreeFromBlob(Field(), Index);
    Selection.sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(Shape(Selection), GetParam().Shape);
    // The index and the tree must agree node for node, even after a list with skipped parts.
    for (QTreeWidgetItem *SelectionNode : AllNodes(Selection))
        EXPECT_EQ(Index.GetTreeNode(NodeID(SelectionNode)), SelectionNode);
}

// Built once from the list formatter, so each damaged case below differs from a valid list only by
// its named change.
const QByteArray SevenTwelve = FormatCatalogIDList({7, 12});

// Null and empty fields give no selection. An odd trailing byte, a missing end, an unknown ID or a
// token that is no number is skipped, while 7 and 12 still load.
const TDamagedCase DamagedCases[] = {
    {"Null", QVariant(), QString()},
    {"Empty", QByteArray(""), QString()},
    {"OddByteCount", SevenTwelve + QByteArray(1, '\1'), QStringLiteral("7 12")},
    {"MissingTerminator", SevenTwelve.left(SevenTwelve.size() - 2), QStringLiteral("7 12")},
    {"IDNoLongerInTheCatalog", FormatCatalogIDList({7, 555, 12}), QStringLiteral("7 12")},
    {"TokenThatIsNoNumber", QByteArray::fromHex("37000d0078000d00310032000000"), QStringLiteral("7 12")},
};

INSTANTIATE_TEST_SUITE_P(Lists, DamagedStoredSelection, ::testing::ValuesIn(DamagedCases),
                         [](const ::testing::TestParamInfo<TDamagedCase> &Info) { return std::string(Info.param.Name); });

TEST_F(StoredSelection, TheListHoldsEveryItemAfterItsAncestorsInTreeOrder)
{
    Store(FormatCatalogIDList({3, 7, 5}));
    QList<QTreeWidgetItem *> List;
    TVarAVLTree Items;
    // The list gets every item after its ancestors, and Items indexes only the stored IDs.
    Data.Catalog.LoadListFromBlob(Field(), List, Items);
    QStringList IDs;
    for (QTreeWidgetItem *Item : List)
        IDs << QString::number(NodeID(Item));
    // Children placed later stand before those placed earlier.
    EXPECT_EQ(IDs.join(QLatin1Char(' ')), QStringLiteral("1 2 4 5 3 7"));
    EXPECT_NE(Items.GetAVLNode(5), nullptr);
    EXPECT_EQ(Items.GetAVLNode(4), nullptr) << "only the stored items are indexed";
}

TEST_F(StoredSelection, RefreshGivesEveryCopyTheCurrentCatalogText)
{
    // Both the chosen copy and its path node must get their text back from the catalog.
    Choose(5);
    Index.GetTreeNode(5)->setText(0, QStringLiteral("alt"));
    Index.GetTreeNode(1)->setText(0, QStringLiteral("alt"));
    Data.Catalog.RefreshTreeFromIdx(Index);
    EXPECT_EQ(Index.GetTreeNode(5)->text(0), T(5));
    EXPECT_EQ(Index.GetTreeNode(1)->text(0), T(1));
}

// --- moving entries between overview and selection -------------------------------------------

TEST_F(StoredSelection, CopyingANodeWhoseParentIDsFormALoopEnds)
{
    // 71 names 70 and 70 names 71; copying the path has to stop at 70, which became a top-level
    // node, instead of walking round the loop.
    Choose(71);
    EXPECT_EQ(Shape(Selection), QStringLiteral("70(71)"));
}

TEST_F(StoredSelection, IncludingAGroupCopiesDownToTheFirstItemsOnEachPath)
{
    // The group is copied first and then its descendants. The walk stops at the first item on each
    // path, so 3, 4 and 6 come in, but not 5 below 4. The catalog nodes 3 and 4 then carry the
    // chosen overlays 0 and 2, while the copy of 4 keeps overlay 1.
    QTreeWidgetItem *Group = Node(1);
    Data.Catalog.AddNodePath(Index, Group);
    Data.Catalog.IncludeDescendants(Index, Group);
    Selection.sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(Shape(Selection), QStringLiteral("1(2(3 4) 6)")) << "5 lies below an item that was not chosen";
    EXPECT_EQ(NodeOverlayIndex(Node(3)), 0) << "chosen, Bedeutung 0";
    EXPECT_EQ(NodeOverlayIndex(Node(4)), 2) << "chosen, Bedeutung 1";
    EXPECT_EQ(NodeOverlayIndex(Index.GetTreeNode(4)), 1);
}

TEST_F(StoredSelection, IncludingAChosenItemCopiesItsChildren)
{
    Data.Catalog.AddNodePath(Index, Node(4));
    // Overlay 2 marks the catalog's 4 as chosen, which lets the walk go below it to 5.
    SetCatalogNodeImage(Node(4), NodeImageIndex(Node(4)), 2);
    Data.Catalog.IncludeDescendants(Index, Node(4));
    EXPECT_NE(Index.GetTreeNode(5), nullptr);
}

TEST_F(StoredSelection, ExcludingAnItemWithChildrenTurnsItIntoAPathNode)
{
    Choose(4);
    Choose(5);
    // 4 is marked as chosen in the catalog; excluding it must clear that mark back to overlay 1.
    SetCatalogNodeImage(Node(4), NodeImageIndex(Node(4)), 2);
    // 4 still holds 5, so it stays as a path node with image 14, and ExcludeNode returns nullptr
    // because no path needs pruning.
    EXPECT_EQ(Data.Catalog.ExcludeNode(Index, Index.GetTreeNode(4)), nullptr);
    EXPECT_EQ(NodeImageIndex(Index.GetTreeNode(4)), 14);
    EXPECT_NE(Index.GetTreeNode(5), nullptr);
    EXPECT_EQ(NodeOverlayIndex(Node(4)), 1) << "the catalog item is no longer chosen";
}

TEST_F(StoredSelection, ExcludingTheLastItemRemovesItsEmptyPathUpToWhatStillHoldsSomething)
{
    Choose(3);
    Choose(6);
    // 3 was 2's only child, so ExcludeNode gives back the now empty 2. Pruning removes 2 and stops
    // at 1, which still holds 6.
    QTreeWidgetItem *Parent = Data.Catalog.ExcludeNode(Index, Index.GetTreeNode(3));
    EXPECT_EQ(Parent, Index.GetTreeNode(2));
    Data.Catalog.PruneEmptyPath(Index, Parent);
    EXPECT_EQ(Shape(Selection), QStringLiteral("1(6)"));
    EXPECT_EQ(Index.GetTreeNode(2), nullptr);
    EXPECT_NE(Index.GetTreeNode(1), nullptr);
}

TEST_F(StoredSelection, ExcludingEveryTopLevelNodeEmptiesTheSelection)
{
    Choose(5);
    Choose(30);
    // Each top-level node is excluded and its empty path pruned until nothing remains, which must
    // also leave the index empty.
    while (Selection.topLevelItemCount() > 0)
        Data.Catalog.PruneEmptyPath(Index, Data.Catalog.ExcludeNode(Index, Selection.topLevelItem(0)));
    EXPECT_TRUE(Index.IsEmpty());
}

// --- threads ---------------------------------------------------------------------------------

std::vector<TTestRow> ManyRows(int Count)
{
    // Rows 1 to 10 are top-level groups, and every later row is an item under group ID % 10 + 1,
    // so 23 goes under 4 and 30 under 1. Parents always come before children, and Bedeutung cycles
    // through 0, 1 and 2.
    std::vector<TTestRow> Rows;
    for (int ID = 1; ID <= Count; ++ID)
        Rows.push_back({ID, ID > 10 ? QVariant(ID % 10 + 1) : QVariant(), ID > 10, ID % 3, T(ID)});
    return Rows;
}

TEST(CatalogThreads, ATerminatedLoadKeepsAConsistentPartOfTheTree)
{
    TTestCatalog Data(ManyRows(4000));
    bool Ended = false;
    Data.Catalog.OnTerminate = [&Ended](TCatalog &) { Ended = true; };
    Data.Catalog.LoadTree();
    QElapsedTimer Guard;
    Guard.start();
    // Waits until at least 20 nodes have arrived, then stops the reader mid-load.
    while (AllNodes(Data.View).size() < 20 && Guard.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Data.Catalog.Terminate();
    Data.Catalog.WaitFor();
    // After Terminate the end handler still runs, the catalog is incomplete, and each node that
    // did arrive must be the one CatalogNode gives for its ID.
    EXPECT_TRUE(Ended);
    EXPECT_FALSE(Data.Catalog.Complete());
    const std::vector<QTreeWidgetItem *> Nodes = AllNodes(Data.View);
    EXPECT_GE(Nodes.size(), 20u);
    EXPECT_LT(Nodes.size(), 4000u);
    for (QTreeWidgetItem *Node : Nodes)
        EXPECT_EQ(Data.Catalog.CatalogNode(NodeID(Node)), Node);
    // A stopped catalog loads afresh and completely.
    Data.Load();
    EXPECT_TRUE(Data.Catalog.Complete());
    EXPECT_EQ(AllNodes(Data.View).size(), 4000u);
}

TEST(CatalogThreads, DestroyingALoadingCatalogStopsItsReader)
{
    // Destroyed while its reader is still working; the test passes if destruction neither hangs
    // nor crashes.
    auto Data = std::make_unique<TTestCatalog>(ManyRows(4000));
    Data->Catalog.LoadTree();
    QCoreApplication::processEvents();
    Data.reset();
    SUCCEED() << "no hang, no crash";
}

TEST(CatalogThreads, ThreeCatalogsLoadAtOnceAndEachWaitServesOnlyItsOwn)
{
    // Three catalogs load at once, each with its own reader.
    TTestCatalog A(ManyRows(1500)), B(ManyRows(1200)), C(SampleRows());
    for (TTestCatalog *Data : {&A, &B, &C})
        Data->Catalog.LoadTree();
    // Waiting for the last first: the others go on through the event loop later.
    C.Catalog.WaitFor();
    EXPECT_TRUE(C.Catalog.Complete());
    A.Catalog.WaitFor();
    B.Catalog.WaitFor();
    EXPECT_EQ(AllNodes(A.View).size(), 1500u);
    EXPECT_EQ(AllNodes(B.View).size(), 1200u);
}

} // namespace
