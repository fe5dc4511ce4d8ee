/*
 * Checks that a tree index maps integer or character keys to tree widget items, and that removing
 * entries hands each item's attached record, not the item, to the OnDeletion callback. The fixture
 * builds two letter groups holding three patient nodes. GroupIndex keys the groups by letter and
 * Index keys the patients by IDs counted up from 101. The tests then look up keys, delete key 102
 * and clear either index, while the view keeps its items throughout.
 */
#include "framework/KeloVarAVLTree.h"

#include "framework/KeloItemData.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The record attached to each patient node as item data; ID is also the node's key in Index.
struct TNodeRecord
{
    int ID;
    QString Bezeichnung;
};

// A patient tree as the windows build it: letter group nodes without a record
// (indexed by letter), patient nodes below them, each with its own record
// (indexed by key). One index never mixes texts and integers.
class TreeIndexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Checks that the sender is this index and keeps every reported pointer, in order, for the
        // tests to compare.
        Index.OnDeletion = [this](TVarAVLTree *Sender, void *Data) {
            EXPECT_EQ(Sender, &Index);
            Reported.push_back(Data);
        };
        for (const auto &[Letter, Names] :
             {std::pair{u'M', std::vector<QString>{"Meier", "Müller"}}, std::pair{u'S', std::vector<QString>{"Schmidt"}}}) {
            auto *Group = new QTreeWidgetItem(&View, QStringList{QString(QChar(Letter))});
            GroupIndex.Add(QChar(Letter), Group);
            for (const QString &Name : Names) {
                // Records owns the records for the whole test, so pointers reported after Delete
                // or Clear still name live objects; IDs start at 101, giving Meier 101, Müller 102
                // and Schmidt 103.
                auto *Record = Records.emplace_back(new TNodeRecord{NextID++, Name}).get();
                auto *Node = new QTreeWidgetItem(Group, QStringList{Name});
                SetItemData(Node, Record);
                Index.Add(Record->ID, Node);
            }
        }
    }

    QTreeWidget View;
    TTreeIndex Index{&View};
    TTreeIndex GroupIndex{&View};
    std::vector<std::unique_ptr<TNodeRecord>> Records;
    std::vector<void *> Reported;
    int NextID = 101;
};

TEST_F(TreeIndexTest, FindsTheNodeOfEveryKeyAndNothingForOthers)
{
    for (const auto &Record : Records) {
        QTreeWidgetItem *Node = Index.GetTreeNode(Record->ID);
        ASSERT_NE(Node, nullptr) << Record->ID;
        EXPECT_EQ(Node->text(0), Record->Bezeichnung);
        EXPECT_EQ(ItemDataAs<TNodeRecord>(Node), Record.get());
    }
    ASSERT_NE(GroupIndex.GetTreeNode(QChar(u'S')), nullptr);
    EXPECT_EQ(GroupIndex.GetTreeNode(QChar(u'S'))->childCount(), 1);
    EXPECT_EQ(GroupIndex.GetTreeNode(QChar(u'A')), nullptr);
    EXPECT_EQ(Index.GetTreeNode(999), nullptr);
    EXPECT_EQ(Index.Owner(), &View);
}

TEST_F(TreeIndexTest, DeleteReportsTheNodesRecordNotTheNode)
{
    QTreeWidgetItem *Node = Index.GetTreeNode(102);
    // Key 102 is Müller, the second record, hence Records[1] below.
    Index.Delete(102);
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_EQ(Reported.front(), Records[1].get());
    EXPECT_NE(Reported.front(), Node);
    EXPECT_EQ(Index.GetTreeNode(102), nullptr);
    EXPECT_EQ(Node->text(0), QStringLiteral("Müller"));  // the view still owns its node
}

TEST_F(TreeIndexTest, ClearReportsEveryRecordOnce)
{
    Index.Clear();
    std::vector<void *> Expected;
    for (const auto &Record : Records)
        Expected.push_back(Record.get());
    // The test does not rely on the order in which Clear reports, so both lists are sorted before
    // comparing.
    std::sort(Reported.begin(), Reported.end());
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Reported, Expected);
    EXPECT_EQ(Index.GetTreeNode(101), nullptr);
    // Clearing empties only the index; both letter groups stay in the view.
    EXPECT_EQ(View.topLevelItemCount(), 2);
}

TEST_F(TreeIndexTest, NodesWithoutARecordReportNull)
{
    std::vector<void *> GroupData;
    // The group nodes carry no item data, so each of the two is reported as null.
    GroupIndex.OnDeletion = [&](TVarAVLTree *, void *Data) { GroupData.push_back(Data); };
    GroupIndex.Clear();
    EXPECT_EQ(GroupData, (std::vector<void *>{nullptr, nullptr}));
}

TEST(TreeIndex, WorksWithoutAView)
{
    QTreeWidget Catalog;
    TNodeRecord Record{7, "Lunge"};
    auto *Node = new QTreeWidgetItem(&Catalog, QStringList{Record.Bezeichnung});
    SetItemData(Node, &Record);

    // A null owner: lookup and the callback still work, and the reported record comes from the
    // item's own data.
    TTreeIndex Index(nullptr);
    void *Freed = nullptr;
    Index.OnDeletion = [&](TVarAVLTree *, void *Data) { Freed = Data; };
    Index.Add(7, Node);
    EXPECT_EQ(Index.GetTreeNode(7), Node);
    Index.Clear();
    EXPECT_EQ(Freed, &Record);
}

}  // namespace
