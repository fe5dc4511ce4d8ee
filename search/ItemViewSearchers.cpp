#include "search/ItemViewSearchers.h"

#include "search/SearchEngine.h"
#include "search/SearchTreeWalk.h"
#include "search/SearcherSupport.h"
#include "search/VisibleSelection.h"

#include <QListWidget>
#include <QTreeWidget>

using namespace SearchTree;

// --- TTreeViewSearch ---------------------------------------------------------

TTreeViewSearch::TTreeViewSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TSearchObject(Sender, Item), FTreeView(SearchedObject<QTreeWidget>(this, Item))
{
    FHideSelection = std::make_unique<TVisibleSelection>(FTreeView);
    FHideSelection->Show();
    WatchTree();
}

TTreeViewSearch::~TTreeViewSearch() = default;

QTreeWidget *TTreeViewSearch::Tree() const
{
    // Once the tree's own destructor has run, the object answers as the
    // QWidget it still is, and the cast finds no tree.
    return qobject_cast<QTreeWidget *>(FTreeView.data());
}

void TTreeViewSearch::WatchTree()
{
    QTreeWidget *TreeView = Tree();
    if (!TreeView)
        return;
    FTreeWatch = std::make_unique<QObject>();
    QAbstractItemModel *Model = TreeView->model();
    // The walk lets input run between its steps; a click there may clear or
    // reload the tree, which frees the node held here. Any removal may take
    // it (or an ancestor) along, so the position is given up at once ...
    const auto Forget = [this] {
        FTreeNode = nullptr;
        FLost = true;
    };
    QObject::connect(Model, &QAbstractItemModel::rowsAboutToBeRemoved, FTreeWatch.get(), Forget);
    QObject::connect(Model, &QAbstractItemModel::modelAboutToBeReset, FTreeWatch.get(), Forget);
    QObject::connect(TreeView, &QObject::destroyed, FTreeWatch.get(), Forget);
    // ... and once the tree holds only living nodes again, the engine starts
    // it over from its first node; a node searcher above it goes with that.
    // A tree cleared and filled anew in one go restarts again with its new
    // nodes, until the walk takes its next step. A tree being torn down
    // empties its model, too; it is not walked again, and the node searcher
    // above sees its tree gone by itself.
    const auto Restart = [this] {
        if (QTreeWidget *TreeView = Tree(); FLost && TreeView)
            SearchEngine()->Invalidate(TreeView);
    };
    QObject::connect(Model, &QAbstractItemModel::rowsRemoved, FTreeWatch.get(), Restart);
    QObject::connect(Model, &QAbstractItemModel::modelReset, FTreeWatch.get(), Restart);
    QObject::connect(Model, &QAbstractItemModel::rowsInserted, FTreeWatch.get(), Restart);
}

void TTreeViewSearch::Initialize()
{
    QTreeWidget *TreeView = Tree();
    FTreeNode = TreeView ? TreeView->currentItem() : nullptr;
}

void TTreeViewSearch::First()
{
    QTreeWidget *TreeView = Tree();
    FTreeNode = TreeView ? FirstNode(TreeView) : nullptr;
}

void TTreeViewSearch::Last()
{
    QTreeWidget *TreeView = Tree();
    FTreeNode = TreeView ? LastNode(TreeView) : nullptr;
}

void TTreeViewSearch::Next()
{
    FLost = false;
    if (!FTreeNode)
        First();
    else
        FTreeNode = Tree() ? NextNode(FTreeNode) : nullptr;
}

void TTreeViewSearch::Prior()
{
    FLost = false;
    if (!FTreeNode)
        Last();
    else
        FTreeNode = Tree() ? PriorNode(FTreeNode) : nullptr;
}

// --- TTreeNodeSearch ---------------------------------------------------------

TTreeNodeSearch::TTreeNodeSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TStringSearch(Sender, Item), FTreeNode(SearchedObject<QTreeWidgetItem>(this, Item)),
      FTree(FTreeNode->treeWidget()), FInTree(!FTree.isNull())
{
}

QTreeWidgetItem *TTreeNodeSearch::Node() const
{
    // A node without a tree from the start has nothing that could free it.
    if (!FInTree)
        return FTreeNode;
    return qobject_cast<QTreeWidget *>(FTree.data()) ? FTreeNode : nullptr;
}

QString TTreeNodeSearch::SearchText() const
{
    const QTreeWidgetItem *TreeNode = Node();
    return TreeNode ? TreeNode->text(0) : QString();
}

void TTreeNodeSearch::Select()
{
    QTreeWidgetItem *TreeNode = Node();
    QTreeWidget *Tree = TreeNode ? TreeNode->treeWidget() : nullptr;
    if (!Tree)
        return;
    ShowSearchedControl(Tree);
    for (QTreeWidgetItem *Up = TreeNode->parent(); Up; Up = Up->parent())
        Up->setExpanded(true);
    Tree->setCurrentItem(TreeNode);
    Tree->scrollToItem(TreeNode);
}

void TTreeNodeSearch::Leave()
{
    QTreeWidgetItem *TreeNode = Node();
    if (QTreeWidget *Tree = TreeNode ? TreeNode->treeWidget() : nullptr)
        Tree->clearSelection();
}

// --- TListViewSearch ---------------------------------------------------------

TListViewSearch::TListViewSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TArraySearch(Sender, Item), FListView(SearchedObject<QListWidget>(this, Item))
{
    FHideSelection = std::make_unique<TVisibleSelection>(FListView);
    FHideSelection->Show();
}

TListViewSearch::~TListViewSearch() = default;

int TListViewSearch::Count() const { return FListView ? FListView->count() : 0; }

void TListViewSearch::Initialize() { SetBookmark(FListView ? FListView->currentRow() : -1); }

TSearchItem TListViewSearch::CurrentItem()
{
    QListWidgetItem *Item = FListView ? FListView->item(Bookmark()) : nullptr;
    return Item ? TSearchItem(Item) : GoneControl();
}

// --- TListItemSearch ---------------------------------------------------------

TListItemSearch::TListItemSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TStringSearch(Sender, Item)
{
    QListWidgetItem *ListItem = SearchedObject<QListWidgetItem>(this, Item);
    FListView = ListItem->listWidget();
    FIndex = FListView ? FListView->row(ListItem) : -1;
}

QListWidgetItem *TListItemSearch::Item() const { return FListView ? FListView->item(FIndex) : nullptr; }

QString TListItemSearch::SearchText() const
{
    const QListWidgetItem *ListItem = Item();
    return ListItem ? ListItem->text() : QString();
}

TSearchItem TListItemSearch::Target() const { return Item(); }

void TListItemSearch::Select()
{
    QListWidgetItem *ListItem = Item();
    if (!ListItem)
        return;
    ShowSearchedControl(FListView);
    FListView->setCurrentItem(ListItem);
    FListView->scrollToItem(ListItem, QAbstractItemView::EnsureVisible);
}

void TListItemSearch::Leave()
{
    if (QListWidgetItem *ListItem = Item())
        ListItem->setSelected(false);
}
