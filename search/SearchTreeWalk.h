#pragma once

// Depth-first steps over the nodes of a tree widget, collapsed branches
// included, shared by the tree searcher and the search edit. A tree widget
// that is being destroyed has no nodes to step to: its model announces the
// removal of its rows after the tree's own part is gone.

class QTreeWidget;
class QTreeWidgetItem;

namespace SearchTree {

QTreeWidgetItem *FirstNode(const QTreeWidget *Tree);
// The node the depth-first walk reaches last (the tree's highest absolute index).
QTreeWidgetItem *LastNode(const QTreeWidget *Tree);
// The node after Node in depth-first order; none after the last.
QTreeWidgetItem *NextNode(const QTreeWidgetItem *Node);
// The node before Node in depth-first order; none before the first.
QTreeWidgetItem *PriorNode(const QTreeWidgetItem *Node);
// 1 for a top-level node.
int NodeLevel(const QTreeWidgetItem *Node);

// Opens the branches above Node, scrolls it into view, selects it and tells
// the tree's click listeners, so that choosing from code acts like a click.
void SelectTreeNode(QTreeWidget *Tree, QTreeWidgetItem *Node);

} // namespace SearchTree
