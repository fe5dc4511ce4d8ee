#pragma once

#include "core/VarAVLTree.h"

#include <QPointer>
#include <QTreeWidget>

class QTreeWidgetItem;

// Index from a database key (or a text such as a group letter) to a node of a
// tree view, so that a window finds the node of a record without walking the
// tree. The index does not own the nodes; the view does.
//
// Its deletion hook reports the removed node's own data record (see
// KeloItemData.h), not the node, so that the owner's OnDeletion can free the
// per-node records; a node without a record reports nullptr. Clear the index
// while the view's nodes still exist.
class TTreeIndex : public TVarAVLTree
{
public:
    // Owner may be nullptr for an index that only remembers nodes of another
    // view (for instance nodes of a catalog).
    explicit TTreeIndex(QTreeWidget *Owner);

    void Add(const TVarKey &Key, QTreeWidgetItem *TreeNode);
    // The node registered for Key, or nullptr when the key is absent.
    QTreeWidgetItem *GetTreeNode(const TVarKey &Key) const;

    QTreeWidget *Owner() const { return FOwner; }

protected:
    void DoDeletion(void *Data) override;

private:
    QPointer<QTreeWidget> FOwner;
};
