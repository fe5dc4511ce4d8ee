/*
 * Tests TVarAVLTree, a balanced search tree whose keys are built from integers or text and whose
 * data are opaque pointers. Random add and delete sequences are checked after every step against a
 * std::map model. A recursive checker verifies key order, subtree heights and the stored balance
 * field. Targeted tests then cover duplicate counts and their ceiling, deleting absent keys and
 * nodes with two children, the OnDeletion handler and DoDeletion hook, post-order traversal by
 * ForEach and Clear, and how keys of different integer widths and text compare.
 */
#include "core/VarAVLTree.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Data pointers the tree never dereferences: distinct addresses made from serial numbers.
void *Datum(std::uintptr_t Serial)
{
    // Adding 16 keeps serial 0 away from the null pointer, and the factor 16 makes every address a
    // distinct multiple of 16.
    return reinterpret_cast<void *>(Serial * 16 + 16);
}

// Height of the subtree after checking it: the balance field agrees with the
// heights, no subtree is more than one level higher than its sibling, and all
// keys lie strictly between Lower and Upper (BST order).
int CheckedHeight(const TVarAVLNode *Node, const TVarKey *Lower, const TVarKey *Upper, std::string &Failure)
{
    // Stops as soon as a failure has been recorded, so only the first failure found is reported.
    if (!Node || !Failure.empty())
        return 0;
    // Each node narrows the bounds for its children: keys in the left subtree must lie below the
    // node's key, and keys in the right subtree above it.
    if ((Lower && !(*Lower < Node->Key())) || (Upper && !(Node->Key() < *Upper)))
        Failure = "key " + Node->Key().ToString().toStdString() + " out of order";
    const int Left = CheckedHeight(Node->Left(), Lower, &Node->Key(), Failure);
    const int Right = CheckedHeight(Node->Right(), &Node->Key(), Upper, Failure);
    // The balance field must name the taller side; for example, left height 2 and right height 1
    // expect wLeft.
    const TWaage Expected = Left > Right ? TWaage::wLeft : Left < Right ? TWaage::wRight : TWaage::wCenter;
    if (Failure.empty() && std::abs(Left - Right) > 1)
        Failure = "node " + Node->Key().ToString().toStdString() + " out of balance";
    if (Failure.empty() && Node->Balance() != Expected)
        Failure = "node " + Node->Key().ToString().toStdString() + " has a wrong balance field";
    // An empty subtree has height 0 and a leaf has height 1.
    return std::max(Left, Right) + 1;
}

::testing::AssertionResult IsValidAVLTree(const TVarAVLTree &Tree)
{
    std::string Failure;
    CheckedHeight(Tree.Root(), nullptr, nullptr, Failure);
    if (Failure.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Failure;
}

// Ignores any failure message; it is used only to measure trees already checked with
// IsValidAVLTree.
int Height(const TVarAVLTree &Tree)
{
    std::string Failure;
    return CheckedHeight(Tree.Root(), nullptr, nullptr, Failure);
}

std::vector<TVarKey> KeysInOrder(const TVarAVLTree &Tree)
{
    std::vector<TVarKey> Keys;
    std::vector<const TVarAVLNode *> Path;
    // Iterative in-order walk with an explicit stack: push nodes while going left, visit the top
    // node, then continue to its right. It yields ascending keys, one entry per node regardless of
    // its count.
    for (const TVarAVLNode *Node = Tree.Root(); Node || !Path.empty();) {
        while (Node) {
            Path.push_back(Node);
            Node = Node->Left();
        }
        Node = Path.back();
        Path.pop_back();
        Keys.push_back(Node->Key());
        Node = Node->Right();
    }
    return Keys;
}

// Collects the data in the order ForEach visits the nodes; a test further below checks that this
// order is left subtree, right subtree, then node.
std::vector<void *> DataInPostOrder(const TVarAVLTree &Tree)
{
    std::vector<void *> Data;
    Tree.ForEach([&Data](TVarAVLNode *Node) { Data.push_back(Node->Data()); });
    return Data;
}

// A tree that remembers every datum it reports.
struct TRecordingTree : TVarAVLTree
{
    TRecordingTree()
    {
        // Checks that the tree passes itself as Sender and records each reported datum in call
        // order.
        OnDeletion = [this](TVarAVLTree *Sender, void *Data) {
            EXPECT_EQ(Sender, this);
            Reported.push_back(Data);
        };
    }
    std::vector<void *> Reported;
};

// ------------------------------------------------------- random sequences

struct TRandomCase
{
    unsigned Seed;
    int KeyRange;   // small ranges force duplicates and deletes of absent keys
    int Steps;
    // Percentage of steps that add; the remaining steps delete.
    int AddPercent;
    bool TextKeys;  // the same numbers written as texts, ordered as texts
};

void PrintTo(const TRandomCase &Case, std::ostream *Out)
{
    *Out << "seed " << Case.Seed << ", keys 0.." << Case.KeyRange - 1 << (Case.TextKeys ? " as texts" : "")
         << ", " << Case.AddPercent << "% adds";
}

class VarAVLTreeRandom : public ::testing::TestWithParam<TRandomCase>
{
};

TEST_P(VarAVLTreeRandom, AgreesWithStdMapAndStaysBalancedAfterEveryStep)
{
    const TRandomCase &Case = GetParam();
    struct TExpected
    {
        void *Data;
        int Count;
    };
    // For each key, the model keeps the datum of its first add and how many adds it has had; a
    // delete removes the key whatever its count.
    std::map<int, TExpected> Model;
    TRecordingTree Tree;
    std::mt19937 Random(Case.Seed);
    std::uniform_int_distribution<int> KeyOf(0, Case.KeyRange - 1);
    std::uniform_int_distribution<int> Percent(0, 99);
    const auto KeyFor = [&Case](int Number) {
        return Case.TextKeys ? TVarKey(QString::number(Number)) : TVarKey(Number);
    };

    for (int Step = 0; Step < Case.Steps; ++Step) {
        const int Key = KeyOf(Random);
        Tree.Reported.clear();
        if (Percent(Random) < Case.AddPercent) {
            void *Data = Datum(static_cast<std::uintptr_t>(Step));
            Tree.Add(KeyFor(Key), Data);
            // try_emplace leaves an existing entry untouched, which matches the tree keeping the
            // datum of the first add.
            auto [Entry, Inserted] = Model.try_emplace(Key, TExpected{Data, 0});
            ++Entry->second.Count;
            EXPECT_TRUE(Tree.Reported.empty());
        } else {
            Tree.Delete(KeyFor(Key));
            const auto Entry = Model.find(Key);
            if (Entry == Model.end()) {
                EXPECT_TRUE(Tree.Reported.empty()) << "step " << Step;
            } else {
                // A delete must report exactly one datum, the one from the first add, even when
                // the count is above 1.
                EXPECT_EQ(Tree.Reported, std::vector<void *>{Entry->second.Data}) << "step " << Step;
                Model.erase(Entry);
            }
        }
        ASSERT_TRUE(IsValidAVLTree(Tree)) << "after step " << Step;
        // The in-order key count must equal the model size, so the tree holds no key missing from
        // the model.
        ASSERT_EQ(KeysInOrder(Tree).size(), Model.size()) << "after step " << Step;
        for (const auto &[ModelKey, Expected] : Model) {
            const TVarAVLNode *Node = Tree.GetAVLNode(KeyFor(ModelKey));
            ASSERT_NE(Node, nullptr) << "key " << ModelKey << " after step " << Step;
            ASSERT_EQ(Node->Data(), Expected.Data) << "key " << ModelKey << " after step " << Step;
            ASSERT_EQ(Node->Count(), Expected.Count) << "key " << ModelKey << " after step " << Step;
        }
        // KeyRange itself is never drawn, so it must never be found.
        ASSERT_EQ(Tree.GetAVLNode(KeyFor(Case.KeyRange)), nullptr);
    }

    Tree.Reported.clear();
    // Clear must report each remaining datum once. Both lists are sorted before comparing, because
    // post order differs from the model's key order.
    Tree.Clear();
    std::vector<void *> Expected;
    for (const auto &Entry : Model)
        Expected.push_back(Entry.second.Data);
    std::sort(Expected.begin(), Expected.end());
    std::sort(Tree.Reported.begin(), Tree.Reported.end());
    EXPECT_EQ(Tree.Reported, Expected);
    EXPECT_TRUE(Tree.IsEmpty());
}

// Small key ranges with few adds make many deletes hit absent keys, while 5000 keys with 85% adds
// build a large tree. In the text cases "10" sorts before "9".
INSTANTIATE_TEST_SUITE_P(Sequences, VarAVLTreeRandom,
                         ::testing::Values(TRandomCase{1, 16, 2000, 55, false}, TRandomCase{2, 64, 3000, 60, false},
                                           TRandomCase{3, 400, 4000, 70, false}, TRandomCase{4, 400, 4000, 45, false},
                                           TRandomCase{5, 5000, 3000, 85, false}, TRandomCase{6, 64, 3000, 60, true},
                                           TRandomCase{7, 400, 4000, 70, true}), KeloTest::PrintedName());

// ------------------------------------------------------------- shape

TEST(VarAVLTree, AscendingAndDescendingRunsStayWithinTheHeightBound)
{
    TVarAVLTree Ascending;
    TVarAVLTree Descending;
    for (int Key = 1; Key <= 1000; ++Key) {
        Ascending.Add(Key, Datum(Key));
        Descending.Add(1001 - Key, Datum(Key));
    }
    EXPECT_TRUE(IsValidAVLTree(Ascending));
    EXPECT_TRUE(IsValidAVLTree(Descending));
    // For 1000 nodes, the AVL height bound 1.44·log2(n+2) − 0.328 is about 14.0, so 14 is the
    // largest height allowed.
    EXPECT_LE(Height(Ascending), 14);
    EXPECT_LE(Height(Descending), 14);
    EXPECT_EQ(KeysInOrder(Ascending).size(), 1000u);
}

// ------------------------------------------------- adding and deleting

TEST(VarAVLTree, SecondAddOfAKeyKeepsTheFirstDataAndOneDeleteRemovesIt)
{
    TRecordingTree Tree;
    Tree.Add(5, Datum(1));
    // The second add only raises the count; Datum(2) is not stored and the tree keeps a single
    // node.
    Tree.Add(5, Datum(2));

    const TVarAVLNode *Node = Tree.GetAVLNode(5);
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->Data(), Datum(1));
    EXPECT_EQ(Node->Count(), 2);
    EXPECT_EQ(Tree.Root(), Node);
    EXPECT_EQ(Node->Left(), nullptr);
    EXPECT_EQ(Node->Right(), nullptr);

    // A single delete removes the key even though its count is 2.
    Tree.Delete(5);
    EXPECT_EQ(Tree.GetAVLNode(5), nullptr);
    EXPECT_EQ(Tree.Reported, std::vector<void *>{Datum(1)});
}

TEST(VarAVLTree, CountStopsAtItsLargestValueInsteadOfWrapping)
{
    TVarAVLTree Tree;
    // 70000 adds exceed 65535, the largest 16-bit unsigned value, so the count must stop there.
    for (int Time = 0; Time < 70000; ++Time)
        Tree.Add("Herz", nullptr);
    EXPECT_EQ(Tree.GetAVLNode("Herz")->Count(), 65535);
}

TEST(VarAVLTree, DeletingAnAbsentKeyChangesAndReportsNothing)
{
    TRecordingTree Tree;
    for (int Key : {40, 20, 60, 10, 30})
        Tree.Add(Key, Datum(Key));
    // The post-order data capture both the content and the shape, so an unchanged list also shows
    // that no rotation took place.
    const std::vector<void *> Before = DataInPostOrder(Tree);

    Tree.Delete(25);
    Tree.Delete(70);
    TRecordingTree Empty;
    // Deleting from an empty tree must report nothing as well.
    Empty.Delete(1);

    EXPECT_EQ(DataInPostOrder(Tree), Before);
    EXPECT_TRUE(Tree.Reported.empty());
    EXPECT_TRUE(Empty.Reported.empty());
}

TEST(VarAVLTree, DeletingANodeWithTwoChildrenReportsTheDeletedKeysDatum)
{
    TRecordingTree Tree;
    for (int Key = 1; Key <= 7; ++Key)
        Tree.Add(Key, Datum(Key));
    Tree.Add(3, Datum(99));  // the predecessor of 4 carries a count of 2
    // Adding 1..7 in order builds a perfect tree with 4 at the root and 2 and 6 below it, so 3 is
    // the largest key in the root's left subtree.
    ASSERT_EQ(Tree.Root()->Key(), 4);
    ASSERT_NE(Tree.Root()->Left(), nullptr);
    ASSERT_NE(Tree.Root()->Right(), nullptr);

    Tree.Delete(4);

    // Only 4's datum is reported, although 3 takes its place; 3 keeps its own datum and its count
    // of 2.
    EXPECT_EQ(Tree.Reported, std::vector<void *>{Datum(4)});
    EXPECT_EQ(Tree.GetAVLNode(4), nullptr);
    const TVarAVLNode *Predecessor = Tree.GetAVLNode(3);
    ASSERT_NE(Predecessor, nullptr);
    EXPECT_EQ(Predecessor->Data(), Datum(3));
    EXPECT_EQ(Predecessor->Count(), 2);
    EXPECT_TRUE(IsValidAVLTree(Tree));
}

TEST(VarAVLTree, DeletionHandlerSeesTheTreeWithoutTheRemovedNode)
{
    TVarAVLTree Tree;
    for (int Key = 1; Key <= 20; ++Key)
        Tree.Add(Key, Datum(Key));
    bool Checked = false;
    // The handler runs during Delete and must see the tree after the node is unlinked and the tree
    // rebalanced.
    Tree.OnDeletion = [&](TVarAVLTree *Sender, void *) {
        EXPECT_EQ(Sender->GetAVLNode(8), nullptr);
        EXPECT_NE(Sender->GetAVLNode(7), nullptr);
        EXPECT_TRUE(IsValidAVLTree(*Sender));
        Checked = true;
    };
    Tree.Delete(8);
    EXPECT_TRUE(Checked);
}

// ---------------------------------------------------------------- clear

TEST(VarAVLTree, ClearReportsEveryDatumOnceInPostOrderAndEmptiesTheTree)
{
    TRecordingTree Tree;
    // 37 and 100 share no factor, so Key*37 mod 100 hits each of 0..99 exactly once, in a
    // scattered order.
    for (int Key = 0; Key < 100; ++Key)
        Tree.Add((Key * 37) % 100, Datum(Key));
    Tree.Add(5, Datum(500));  // a duplicate is no second datum
    const std::vector<void *> PostOrder = DataInPostOrder(Tree);
    ASSERT_EQ(PostOrder.size(), 100u);

    Tree.Clear();

    EXPECT_EQ(Tree.Reported, PostOrder);
    EXPECT_TRUE(Tree.IsEmpty());
    EXPECT_EQ(Tree.GetAVLNode(5), nullptr);

    // A second Clear on the now empty tree must report nothing.
    Tree.Reported.clear();
    Tree.Clear();
    EXPECT_TRUE(Tree.Reported.empty());
}

TEST(VarAVLTree, ForEachAndClearVisitLeftSubtreeRightSubtreeThenNode)
{
    TRecordingTree Tree;
    for (int Key = 1; Key <= 7; ++Key)
        Tree.Add(Key, Datum(Key));
    // The tree built from 1..7 has 4 at the root over 2 and 6, with leaves 1, 3, 5 and 7; post
    // order therefore visits 1, 3, 2, 5, 7, 6, 4.
    const std::vector<void *> PostOrder{Datum(1), Datum(3), Datum(2), Datum(5), Datum(7), Datum(6), Datum(4)};
    EXPECT_EQ(DataInPostOrder(Tree), PostOrder);
    Tree.Clear();
    EXPECT_EQ(Tree.Reported, PostOrder);
}

TEST(VarAVLTree, ClearShowsAnEmptyTreeToTheHandler)
{
    TVarAVLTree Tree;
    for (int Key = 0; Key < 10; ++Key)
        Tree.Add(Key, Datum(Key));
    int Calls = 0;
    Tree.OnDeletion = [&](TVarAVLTree *Sender, void *) {
        // The root is already null when the handler runs, so the tree is emptied before any
        // report.
        EXPECT_EQ(Sender->Root(), nullptr);
        ++Calls;
    };
    Tree.Clear();
    EXPECT_EQ(Calls, 10);
}

TEST(VarAVLTree, AThrowingHandlerDoesNotKeepClearFromReportingTheOthers)
{
    TVarAVLTree Tree;
    for (int Key = 0; Key < 10; ++Key)
        Tree.Add(Key, Datum(Key));
    int Calls = 0;
    Tree.OnDeletion = [&](TVarAVLTree *, void *Data) {
        ++Calls;
        if (Data == Datum(3))
            throw std::runtime_error("Datensatz gesperrt");
    };
    // The exception surfaces only after all ten handlers have run, and the tree is emptied anyway.
    EXPECT_THROW(Tree.Clear(), std::runtime_error);
    EXPECT_EQ(Calls, 10);
    EXPECT_TRUE(Tree.IsEmpty());
}

TEST(VarAVLTree, DestroyingATreeReportsNothing)
{
    int Calls = 0;
    {
        TVarAVLTree Tree;
        Tree.OnDeletion = [&](TVarAVLTree *, void *) { ++Calls; };
        for (int Key = 0; Key < 50; ++Key)
            Tree.Add(Key, Datum(Key));
    }
    EXPECT_EQ(Calls, 0);
}

// A subclass that owns its data frees it in the deletion hook.
class TOwningIndex : public TVarAVLTree
{
public:
    explicit TOwningIndex(int &Freed) : FFreed(Freed) {}
    // Calls Clear so that each remaining datum passes through DoDeletion; the test below shows
    // that destroying a plain tree reports nothing.
    ~TOwningIndex() override { Clear(); }

protected:
    // Frees the string it receives and counts how many were freed.
    void DoDeletion(void *Data) override
    {
        delete static_cast<std::string *>(Data);
        ++FFreed;
    }

private:
    int &FFreed;
};

TEST(VarAVLTree, SubclassHookReceivesEachRemovedDatum)
{
    int Freed = 0;
    {
        TOwningIndex Index(Freed);
        for (const char *Path : {"fmPatienten.tbtnNeu", "fmPatienten.tbtnLoeschen", "fmOptionen.trvOptionen"})
            Index.Add(Path, new std::string(Path));
        Index.Delete("fmPatienten.tbtnNeu");
        EXPECT_EQ(Freed, 1);
        EXPECT_EQ(*static_cast<std::string *>(Index.GetAVLNode("fmOptionen.trvOptionen")->Data()),
                  "fmOptionen.trvOptionen");
    }
    // One string was freed by Delete and the other two by Clear in the destructor.
    EXPECT_EQ(Freed, 3);
}

// ----------------------------------------------------------------- keys

TEST(VarAVLTree, SixteenBitKeyFindsTheEntryOfAnIntTree)
{
    TVarAVLTree Tree;
    for (std::int32_t Key = 1000; Key <= 1100; ++Key)
        Tree.Add(Key, Datum(static_cast<std::uintptr_t>(Key)));
    // Integer keys of different widths compare by value: a uint16 or an int64 1031 finds the node
    // added with an int32 key.
    const TVarAVLNode *Node = Tree.GetAVLNode(std::uint16_t(1031));
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->Data(), Datum(1031));
    EXPECT_EQ(Tree.GetAVLNode(std::int64_t(1031)), Node);
    // 200 lies below the smallest key, 1000, so nothing is found.
    EXPECT_EQ(Tree.GetAVLNode(std::uint8_t(200)), nullptr);
}

TEST(VarAVLTree, TextKeysAreCaseSensitiveAndOrdinal)
{
    TVarAVLTree Tree;
    for (const char *Key : {"a", "B", "A", "b", "\u00C4"})
        Tree.Add(Key, nullptr);
    EXPECT_NE(Tree.GetAVLNode("A"), Tree.GetAVLNode("a"));
    // Adding "A" once, distinct from "a", leaves its count at 1.
    EXPECT_EQ(Tree.GetAVLNode("A")->Count(), 1);

    std::vector<QString> Order;
    for (const TVarKey &Key : KeysInOrder(Tree))
        Order.push_back(Key.Text());
    // Ordinal order by code unit: 'A' (0x41) < 'B' < 'a' (0x61) < 'b' < 'Ä' (0xC4).
    EXPECT_EQ(Order, (std::vector<QString>{"A", "B", "a", "b", QStringLiteral("\u00C4")}));
}

TEST(VarAVLTree, IntegerTreeFindsNumericTextAndRefusesOtherText)
{
    TVarAVLTree Tree;
    for (int Key : {5, 10, 42, 100})
        Tree.Add(Key, Datum(static_cast<std::uintptr_t>(Key)));
    // Numeric text is converted to the integer key for lookup.
    ASSERT_NE(Tree.GetAVLNode(QStringLiteral("42")), nullptr);
    EXPECT_EQ(Tree.GetAVLNode(QStringLiteral("42"))->Data(), Datum(42));
    EXPECT_EQ(Tree.GetAVLNode(QStringLiteral("41")), nullptr);

    const std::vector<void *> Before = DataInPostOrder(Tree);
    // Non-numeric text throws std::invalid_argument on Add and on Delete, and the post-order
    // comparison shows the tree is left unchanged.
    EXPECT_THROW(Tree.Add("Leber", Datum(7)), std::invalid_argument);
    EXPECT_THROW(Tree.Delete("Leber"), std::invalid_argument);
    EXPECT_EQ(DataInPostOrder(Tree), Before);
    EXPECT_TRUE(IsValidAVLTree(Tree));
}

}  // namespace
