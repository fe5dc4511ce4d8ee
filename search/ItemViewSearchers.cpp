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

void TTreeViewSearch::WatchTree()
{
    if (!FTreeView)
        return;
    FTreeWatch = std::make_unique<QObject>();
    QAbstractItemModel *Model = FTreeView->model();
    // The walk lets input run between its steps; a click there may clear or
    // reload the tree, which frees the node held here. Any removal may take
    // it (or an ancestor) along, so the position is given up at once ...
    const auto Forget = [this] {
        FTreeNode = nullptr;
        FLost = true;
    };
    QObject::connect(Model, &QAbstractItemModel::rowsAboutToBeRemoved, FTreeWatch.get(), Forget);
    QObject::connect(Model, &QAbstractItemModel::modelAboutToBeReset, FTreeWatch.get(), Forget);
    QObject::connect(FTreeView, &QObject::destroyed, FTreeWatch.get(), Forget);
    // ... and once the tree holds only living nodes again, the engine starts
    // it over from its first node; a node searcher above it goes with that.
    // A tree cleared and filled anew in one go restarts again with its new
    // nodes, until the walk takes its next step.
    const auto Restart = [this] {
        if (FLost && FTreeView)
            SearchEngine()->Invalidate(FTreeView.data());
    };
    QObject::connect(Model, &QAbstractItemModel::rowsRemoved, FTreeWatch.get(), Restart);
    QObject::connect(Model, &QAbstractItemModel::modelReset, FTreeWatch.get(), Restart);
    QObject::connect(Model, &QAbstractItemModel::rowsInserted, FTreeWatch.get(), Restart);
}

void TTreeViewSearch::Initialize() { FTreeNode = FTreeView ? FTreeView->currentItem() : nullptr; }

void TTreeViewSearch::First() { FTreeNode = FTreeView ? FirstNode(FTreeView) : nullptr; }

void TTreeViewSearch::Last() { FTreeNode = FTreeView ? LastNode(FTreeView) : nullptr; }

void TTreeViewSearch::Next()
{
    FLost = false;
    if (!FTreeNode)
        First();
    else
        FTreeNode = FTreeView ? NextNode(FTreeNode) : nullptr;
}

void TTreeViewSearch::Prior()
{
    FLost = false;
    if (!FTreeNode)
        Last();
    else
        FTreeNode = FTreeView ? PriorNode(FTreeNode) : nullptr;
}

// --- TTreeNodeSearch ---------------------------------------------------------

TTreeNodeSearch::TTreeNodeSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TStringSearch(Sender, Item), FTreeNode(SearchedObject<QTreeWidgetItem>(this, Item))
{
}

QString TTreeNodeSearch::SearchText() const { return FTreeNode->text(0); }

void TTreeNodeSearch::Select()
{
    QTreeWidget *Tree = FTreeNode->treeWidget();
    if (!Tree)
        return;
    ShowSearchedControl(Tree);
    for (QTreeWidgetItem *Up = FTreeNode->parent(); Up; Up = Up->parent())
        Up->setExpanded(true);
    Tree->setCurrentItem(FTreeNode);
    Tree->scrollToItem(FTreeNode);
}

void TTreeNodeSearch::Leave()
{
    if (QTreeWidget *Tree = FTreeNode->treeWidget())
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
