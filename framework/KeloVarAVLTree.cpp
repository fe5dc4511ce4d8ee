/*
 * Stores tree-view nodes as untyped data in the inherited AVL tree, casts them back on lookup, and
 * hands the deletion hook each node's ItemData record instead of the node.
 */
#include "framework/KeloVarAVLTree.h"

#include "framework/KeloItemData.h"

TTreeIndex::TTreeIndex(QTreeWidget *Owner) : FOwner(Owner) {}

void TTreeIndex::Add(const TVarKey &Key, QTreeWidgetItem *TreeNode)
{
    TVarAVLTree::Add(Key, TreeNode);
}

QTreeWidgetItem *TTreeIndex::GetTreeNode(const TVarKey &Key) const
{
    const TVarAVLNode *Node = GetAVLNode(Key);
    return Node ? static_cast<QTreeWidgetItem *>(Node->Data()) : nullptr;
}

void TTreeIndex::DoDeletion(void *Data)
{
    TVarAVLTree::DoDeletion(ItemData(static_cast<QTreeWidgetItem *>(Data)));
}
