#include "search/SearchTreeWalk.h"

#include <QTreeWidget>

namespace SearchTree {

namespace {

// The tree, while it is one. A tree widget tears down its model after its
// own part is gone, and the model announces every row it removes then; a
// listener that walks the nodes at that moment (a search edit, a searcher)
// reaches a tree that is no tree any more, with nothing left to walk. The
// object's own class answers, read through its QObject part, which lives on.
const QTreeWidget *Living(const QTreeWidget *Tree)
{
    const QObject *Object = Tree;
    return qobject_cast<const QTreeWidget *>(Object);
}

} // namespace

QTreeWidgetItem *FirstNode(const QTreeWidget *Tree)
{
    Tree = Living(Tree);
    return Tree && Tree->topLevelItemCount() > 0 ? Tree->topLevelItem(0) : nullptr;
}

namespace {

QTreeWidgetItem *DeepestLast(QTreeWidgetItem *Node)
{
    while (Node && Node->childCount() > 0)
        Node = Node->child(Node->childCount() - 1);
    return Node;
}

} // namespace

QTreeWidgetItem *LastNode(const QTreeWidget *Tree)
{
    Tree = Living(Tree);
    if (!Tree || Tree->topLevelItemCount() == 0)
        return nullptr;
    return DeepestLast(Tree->topLevelItem(Tree->topLevelItemCount() - 1));
}

QTreeWidgetItem *NextNode(const QTreeWidgetItem *Node)
{
    if (!Node)
        return nullptr;
    if (Node->childCount() > 0)
        return Node->child(0);
    for (const QTreeWidgetItem *Up = Node; Up;) {
        QTreeWidgetItem *Parent = Up->parent();
        if (Parent) {
            const int Index = Parent->indexOfChild(const_cast<QTreeWidgetItem *>(Up));
            if (Index + 1 < Parent->childCount())
                return Parent->child(Index + 1);
        } else {
            const QTreeWidget *Tree = Living(Up->treeWidget());
            if (!Tree)
                return nullptr;
            const int Index = Tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(Up));
            return Index + 1 < Tree->topLevelItemCount() ? Tree->topLevelItem(Index + 1) : nullptr;
        }
        Up = Parent;
    }
    return nullptr;
}

QTreeWidgetItem *PriorNode(const QTreeWidgetItem *Node)
{
    if (!Node)
        return nullptr;
    QTreeWidgetItem *Parent = Node->parent();
    if (Parent) {
        const int Index = Parent->indexOfChild(const_cast<QTreeWidgetItem *>(Node));
        return Index > 0 ? DeepestLast(Parent->child(Index - 1)) : Parent;
    }
    const QTreeWidget *Tree = Living(Node->treeWidget());
    if (!Tree)
        return nullptr;
    const int Index = Tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(Node));
    return Index > 0 ? DeepestLast(Tree->topLevelItem(Index - 1)) : nullptr;
}

int NodeLevel(const QTreeWidgetItem *Node)
{
    int Level = 0;
    for (; Node; Node = Node->parent())
        ++Level;
    return Level;
}

void SelectTreeNode(QTreeWidget *Tree, QTreeWidgetItem *Node)
{
    if (!Living(Tree) || !Node)
        return;
    for (QTreeWidgetItem *Up = Node->parent(); Up; Up = Up->parent())
        Up->setExpanded(true);
    Tree->scrollToItem(Node);
    Tree->setCurrentItem(Node);
    emit Tree->itemClicked(Node, 0);
}

} // namespace SearchTree
