/*
 * Tests TListIndex, which maps integer keys to the rows of a QTreeWidget used as a list with
 * columns. The fixture adds three rows with IDs 30, 10 and 20. Each row carries a TRowRecord
 * through SetItemData and is added to the index under its ID, and OnDeletion collects every data
 * pointer the index reports as an entry goes. RowOf finds the expected row by walking the view's
 * records, independently of the index. The tests cover lookup after sorting, removal from either
 * side, duplicate keys, Clear, and a destroyed view.
 */
#include "framework/KeloComCtrls.h"

#include "framework/KeloItemData.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct TRowRecord
{
    int ID;
    int Relevanz;
};

// A report-style list: rows are top-level items with several columns.
class ListIndexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        View->setColumnCount(2);
        View->setRootIsDecorated(false);
        Index.OnDeletion = [this](TVarAVLTree *, void *Data) { Reported.push_back(Data); };
        for (const auto &[ID, Text] : {std::pair{30, "Qi-Mangel"}, std::pair{10, "Yang-Mangel"}, std::pair{20, "Blut-Stase"}})
            AddRow(ID, QString::fromUtf8(Text));
    }

    QTreeWidgetItem *AddRow(int ID, const QString &Text)
    {
        // Records owns the records, while the tree items hold only raw pointers to them.
        auto *Record = Records.emplace_back(new TRowRecord{ID, 0}).get();
        auto *Item = new QTreeWidgetItem(View.get(), QStringList{Text, QString::number(ID)});
        SetItemData(Item, Record);
        Index.Add(ID, Item);
        return Item;
    }

    QTreeWidgetItem *RowOf(int ID) const
    {
        // RowOf reads each row's record without a null check, so it is only called while every row
        // has one.
        for (int Row = 0; Row < View->topLevelItemCount(); ++Row)
            if (ItemDataAs<TRowRecord>(View->topLevelItem(Row))->ID == ID)
                return View->topLevelItem(Row);
        return nullptr;
    }

    std::unique_ptr<QTreeWidget> View = std::make_unique<QTreeWidget>();
    TListIndex Index{View.get()};
    std::vector<std::unique_ptr<TRowRecord>> Records;
    std::vector<void *> Reported;
};

TEST_F(ListIndexTest, StoresTheRowsRecordAndFindsTheRowEvenAfterSorting)
{
    // Rows were added as 30, 10, 20, so Records[1] is the record with ID 10.
    EXPECT_EQ(Index.GetAVLNode(10)->Data(), Records[1].get());
    // Sorting by the text column moves the rows away from their insertion order. The index must
    // still find each one.
    View->sortItems(0, Qt::AscendingOrder);
    for (int ID : {10, 20, 30}) {
        QTreeWidgetItem *Item = Index.GetListItem(ID);
        ASSERT_NE(Item, nullptr) << ID;
        EXPECT_EQ(Item, RowOf(ID));
        EXPECT_EQ(ItemDataKey(Item), ID);
    }
}

TEST_F(ListIndexTest, KeyInTheIndexButNoLongerInTheListGivesNoRow)
{
    // Deleting the item takes its row out of the tree while the key stays in the index. The lookup
    // must then give null rather than a stale pointer.
    delete RowOf(20);
    EXPECT_EQ(Index.GetListItem(20), nullptr);
    EXPECT_NE(Index.GetListItem(30), nullptr);
}

TEST_F(ListIndexTest, RowInTheListButNotInTheIndexGivesNoRow)
{
    // Removing key 30 reports that row's record, Records[0], once, and leaves the row in the view.
    Index.Delete(30);
    EXPECT_EQ(Reported, std::vector<void *>{Records[0].get()});
    EXPECT_NE(RowOf(30), nullptr);
    EXPECT_EQ(Index.GetListItem(30), nullptr);
}

TEST_F(ListIndexTest, TheFirstMatchingRowInViewOrderWinsAndRowsWithoutRecordsAreSkipped)
{
    // A row without a record sits at position 0 and must be skipped. A second row with ID 20 at
    // position 1 comes before the original in view order, so it is the one returned.
    View->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{"Gruppe ohne Datensatz"}));
    TRowRecord Second{20, 5};
    auto *Duplicate = new QTreeWidgetItem(QStringList{"Blut-Stase (2)"});
    SetItemData(Duplicate, &Second);
    View->insertTopLevelItem(1, Duplicate);

    EXPECT_EQ(Index.GetListItem(20), Duplicate);
    EXPECT_EQ(ItemDataKey(View->topLevelItem(0)), std::nullopt);
}

TEST_F(ListIndexTest, ClearReportsEveryRecordOnce)
{
    Index.Clear();
    std::vector<void *> Expected;
    for (const auto &Record : Records)
        Expected.push_back(Record.get());
    // Both lists are sorted because the order in which Clear reports entries is not checked.
    std::sort(Reported.begin(), Reported.end());
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Reported, Expected);
    EXPECT_EQ(Index.GetListItem(10), nullptr);
}

TEST_F(ListIndexTest, GivesNoRowOnceItsViewIsGone)
{
    // Destroying the tree must detach the index from it, so Owner becomes null and lookups give no
    // row.
    View.reset();
    EXPECT_EQ(Index.Owner(), nullptr);
    EXPECT_EQ(Index.GetListItem(10), nullptr);
}

}  // namespace
