#pragma once

// Searchers for trees and lists: the tree walks its nodes depth-first
// (collapsed branches included) and the node searcher the text of one node;
// the list walks its items and the item searcher an item's caption.

#include "search/SearchObject.h"

#include <QListWidget>
#include <QTreeWidget>

#include <QPointer>

#include <memory>

class TVisibleSelection;

class TTreeViewSearch : public TSearchObject
{
public:
    TTreeViewSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);
    ~TTreeViewSearch() override;

    bool Bof() const override { return !FTreeNode; }
    void First() override;
    void Prior() override;
    void Next() override;
    void Last() override;
    bool Eof() const override { return !FTreeNode; }
    TSearchItem Target() const override { return Tree(); }
    void Initialize() override;
    TSearchItem CurrentItem() override { return FTreeNode; }

private:
    // Forgets the node before the tree frees it and lets the engine restart
    // the walk (and drop a node searcher above) once the tree is whole again.
    void WatchTree();
    // The tree, or none once it is being torn down.
    QTreeWidget *Tree() const;

    // Held as a plain widget: the tree's model still speaks while the tree
    // is torn down, when what is left of it is a QWidget and no tree.
    QPointer<QWidget> FTreeView;
    QTreeWidgetItem *FTreeNode = nullptr;
    std::unique_ptr<TVisibleSelection> FHideSelection;
    // Owns the connections to the tree's model; they end with the searcher.
    std::unique_ptr<QObject> FTreeWatch;
    // The tree freed nodes since the walk's last step.
    bool FLost = false;
};

class TTreeNodeSearch : public TStringSearch
{
public:
    TTreeNodeSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);

    QString SearchText() const override;
    TSearchItem Target() const override { return Node(); }
    void Select() override;
    void Leave() override;

private:
    // The node, or none once its tree is being torn down: the tree frees its
    // nodes with it, and the searcher may be left on the stack until the
    // walk's next step.
    QTreeWidgetItem *Node() const;

    QTreeWidgetItem *FTreeNode;
    QPointer<QWidget> FTree;
    bool FInTree;
};

class TListViewSearch : public TArraySearch
{
public:
    TListViewSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);
    ~TListViewSearch() override;

    int Count() const override;
    TSearchItem Target() const override { return FListView.data(); }
    void Initialize() override;
    TSearchItem CurrentItem() override;

private:
    QPointer<QListWidget> FListView;
    std::unique_ptr<TVisibleSelection> FHideSelection;
};

// The item is looked up by its index each time, so a list that rebuilt its
// items meanwhile is read as it is now.
class TListItemSearch : public TStringSearch
{
public:
    TListItemSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);

    QString SearchText() const override;
    TSearchItem Target() const override;
    void Select() override;
    void Leave() override;

private:
    QListWidgetItem *Item() const;

    QPointer<QListWidget> FListView;
    int FIndex;
};
