#include "search/ItemViewSearchers.h"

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
}

TTreeViewSearch::~TTreeViewSearch() = default;

void TTreeViewSearch::Initialize() { FTreeNode = FTreeView ? FTreeView->currentItem() : nullptr; }

void TTreeViewSearch::First() { FTreeNode = FTreeView ? FirstNode(FTreeView) : nullptr; }

void TTreeViewSearch::Last() { FTreeNode = FTreeView ? LastNode(FTreeView) : nullptr; }

void TTreeViewSearch::Next()
{
    if (!FTreeNode)
        First();
    else
        FTreeNode = NextNode(FTreeNode);
}

void TTreeViewSearch::Prior()
{
    if (!FTreeNode)
        Last();
    else
        FTreeNode = PriorNode(FTreeNode);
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
