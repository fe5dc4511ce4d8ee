#pragma once

#include "framework/VarAVLTree.h"

#include <QPointer>
#include <QTreeWidget>

class QTreeWidgetItem;

// Index from a database key to the row of a list view: a QTreeWidget in
// report style whose rows are its top-level items, each carrying a data
// record whose first field is the row's key (see KeloItemData.h).
//
// The index keeps the rows' data records, not the rows, so its deletion hook
// reports records and OnDeletion may free them. GetListItem finds the row by
// scanning the view for the record's key, which stays right when the view
// re-sorts or rebuilds its rows around the same records.
class TListIndex : public TVarAVLTree
{
public:
    explicit TListIndex(QTreeWidget *Owner);

    // Registers Item's data record under Key.
    void Add(int Key, QTreeWidgetItem *Item);
    // The first row (in view order) whose data record starts with Key, when
    // Key is in the index; nullptr when Key is absent or no row matches.
    QTreeWidgetItem *GetListItem(int Key) const;

    QTreeWidget *Owner() const { return FOwner; }

private:
    QPointer<QTreeWidget> FOwner;
};
