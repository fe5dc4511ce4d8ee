#include "framework/KeloComCtrls.h"

#include "framework/KeloItemData.h"

TListIndex::TListIndex(QTreeWidget *Owner) : FOwner(Owner) {}

void TListIndex::Add(int Key, QTreeWidgetItem *Item)
{
    TVarAVLTree::Add(Key, ItemData(Item));
}

QTreeWidgetItem *TListIndex::GetListItem(int Key) const
{
    if (!FOwner || !GetAVLNode(Key))
        return nullptr;
    for (int Row = 0, Rows = FOwner->topLevelItemCount(); Row < Rows; ++Row) {
        QTreeWidgetItem *Item = FOwner->topLevelItem(Row);
        if (ItemDataKey(Item) == Key)
            return Item;
    }
    return nullptr;
}
