#pragma once

#include "core/CatalogNodeData.h"
#include "core/DataSet.h"
#include "framework/KeloComCtrls.h"
#include "framework/KeloVarAVLTree.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTreeWidgetItem>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TDataSet;
class TField;
class TTreeReader;
struct TCatalogRow;

// The node class of every catalog tree and of the copies made from it. It
// draws its image with the relevance overlay over it (both kept as image
// index roles, see KeloComCtrls.h) from its view's image list, and sorts by
// Reihenfolge, then by text, so the point trees keep the channel order.
class TCatalogTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 61;

    explicit TCatalogTreeNode(TCatalogNodeData *Record, const QString &Text);

    TCatalogNodeData *Record() const { return FRecord; }

    QVariant data(int Column, int Role) const override;
    bool operator<(const QTreeWidgetItem &Other) const override;

private:
    TCatalogNodeData *FRecord;
};

// The record hung on a catalog node or a copy of one; nullptr for others.
TCatalogNodeData *CatalogNodeData(const QTreeWidgetItem *Node);
// The IndexBase of the tree view that shows Node (0 for a plain tree).
int TreeIndexBase(const QTreeWidget *View);
// Whether Node shows as an item in its tree: an image above its IndexBase.
bool ShowsAsItem(const QTreeWidgetItem *Node);
// Sets image index (also the selected image) and overlay of a node.
void SetCatalogNodeImage(QTreeWidgetItem *Node, int ImageIndex, int OverlayIndex);

// One catalog (TCM terms, symptoms or acupuncture points) loaded into a tree
// view in the background, with the index from catalog ID to tree node and the
// operations that copy catalog nodes into other trees and store a selection.
//
// The structure query (DataSet) and the text query (Details) are read by a
// TTreeReader thread; every tree node is created on the user-interface thread,
// from rows the reader hands over and waits for, so the index and the tree
// are never touched by two threads at once. Everything here runs on the
// user-interface thread.
//
// Column contract (by position; both queries sorted by ID, matched by
// position): DataSet 0 ID, 1 parent ID, 2 unused, 3 item flag, 4 Bedeutung,
// 5 ID list text, 6 image column, 7 optional Reihenfolge; Details 1 text.
//
// A node whose parent ID names no earlier row (a larger ID, a missing one, the
// node itself) is loaded at the top level. Copying a node with its ancestors
// follows the loaded tree, never the parent IDs again, so a catalog whose
// parent IDs form a loop still loads and copies in finite time.
class TCatalog : public QObject, public TCatalogSource
{
    Q_OBJECT
public:
    explicit TCatalog(QObject *Owner = nullptr);
    // Stops a running load and waits for it, then frees every node record.
    ~TCatalog() override;

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *Value) { FDataSet = Value; }
    TDataSet *Details() const { return FDetails; }
    void SetDetails(TDataSet *Value) { FDetails = Value; }
    QTreeWidget *TreeView() const { return FTreeView; }
    void SetTreeView(QTreeWidget *Value) { FTreeView = Value; }

    // Raised on the user-interface thread when a load has ended, normally,
    // stopped or by an error; the index may be used inside.
    std::function<void(TCatalog &Sender)> OnTerminate;

    // The index ID → catalog node; waits for a running load first (not while
    // OnTerminate runs).
    TTreeIndex &TreeIndex();

    // Starts a background load into TreeView; ignored while one runs or
    // without DataSet, Details and TreeView.
    void LoadTree();
    // Asks a running load to stop after the rows being handed over.
    void Terminate();
    // Returns when a running load has ended, serving its hand-overs meanwhile.
    void WaitFor() override;

    bool Loading() const { return FTreeReader != nullptr; }
    bool Terminating() const { return FTerminating; }
    // Whether the last load read every row (not stopped, no database error).
    bool Complete() const { return FComplete; }
    // The message of a database error that ended the last load, else empty.
    QString LoadError() const { return FLoadError; }

    // The text of the catalog node of ID, or an empty text; does not wait.
    QString Text(int ID) const;

    // Stores the items of an indexed tree in Field (Null for none); the
    // field's row must be in edit or insert state.
    void SaveTreeToBlob(TField &Field, const TTreeIndex &Idx) const;
    // Rebuilds the tree of Idx from the list in Field: every stored item with
    // its ancestors as path nodes. IDs no longer in the catalog are skipped.
    void LoadTreeFromBlob(const TField &Field, TTreeIndex &Idx);
    // Fills List with the catalog nodes of the stored items and their
    // ancestors, each after its parent, and Idx with ID → catalog node of the
    // stored items.
    void LoadListFromBlob(const TField &Field, QList<QTreeWidgetItem *> &List, TVarAVLTree &Idx);
    // Gives every node of Idx's tree the current catalog text of its ID
    // (waits for a running load).
    void RefreshTreeFromIdx(TTreeIndex &Idx);
    // Reads the text query again and gives every catalog node its text (after
    // a change of the user-interface language).
    void RefreshTexts();

    // Selection operations on trees of catalog copies (see the catalog window).
    QTreeWidgetItem *AddNodePath(TTreeIndex &Idx, QTreeWidgetItem *Node);
    void IncludeDescendants(TTreeIndex &Idx, QTreeWidgetItem *Node);
    QTreeWidgetItem *ExcludeNode(TTreeIndex &Idx, QTreeWidgetItem *Node);
    void PruneEmptyPath(TTreeIndex &Idx, QTreeWidgetItem *Node);

    // TCatalogSource, for TAVLTreeView::LoadTree.
    QTreeWidgetItem *CatalogNode(int ID) const override;
    QTreeWidgetItem *AddNodePath(TTreeIndex *Idx, QTreeWidget *View, QTreeWidgetItem *Node) override;
    int Bedeutung(const QTreeWidgetItem *Node) const override;

    // Rows per hand-over to the user-interface thread (at least 1).
    void SetRowsPerHandOver(int Value) { FRowsPerHandOver = Value < 1 ? 1 : Value; }
    int RowsPerHandOver() const { return FRowsPerHandOver; }

private:
    friend class TTreeReader;

    TTreeIndex &Index();
    void ReadRows(std::vector<TCatalogRow> &Rows);
    void ServeHandOver(quint64 Generation);
    void ReaderTerminate(quint64 Generation);
    QTreeWidgetItem *CopyWithAncestors(TTreeIndex &Idx, QTreeWidget *View, QTreeWidgetItem *Node);
    QTreeWidgetItem *CatalogParent(const TCatalogNodeData *Record) const;
    void SetChosen(int ID, bool Chosen);
    void ClearIndex();

    QPointer<TDataSet> FDataSet;
    QPointer<TDataSet> FDetails;
    std::unique_ptr<TTreeIndex> FIdx;
    std::unique_ptr<TTreeReader> FTreeReader;
    QPointer<QTreeWidget> FTreeView;
    bool FTerminating = false;
    bool FComplete = false;
    QString FLoadError;
    // The records of the loaded nodes; freed after the nodes (see ClearIndex).
    std::vector<std::unique_ptr<TCatalogNodeData>> FRecords;
    quint64 FGeneration = 0;
    int FRowsPerHandOver = 1;
};

// One row as the reader takes it from the two queries.
struct TCatalogRow
{
    std::unique_ptr<TCatalogNodeData> Record;
    int ImageColumn = 0;
    QString Text;
};

// The background half of a catalog load: opens the two queries, reads their
// rows and hands them to the catalog on the user-interface thread, waiting
// until each hand-over has been served. It never touches a widget or the
// index. A hand-over is served either from the event loop or by a WaitFor
// of the catalog, whichever comes first.
class TTreeReader : public QThread
{
    Q_OBJECT
public:
    TTreeReader(TCatalog &Catalog, TDataSet *DataSet, TDataSet *Details, int RowsPerHandOver, quint64 Generation);
    ~TTreeReader() override;

    void RequestStop() { FStop.store(true, std::memory_order_relaxed); }
    bool StopRequested() const { return FStop.load(std::memory_order_relaxed); }
    // Whether every row was read; the error message of a failed read.
    bool ReadToEnd() const { return FReadToEnd; }
    QString Error() const { return FError; }

    // User-interface thread: serves a pending hand-over, if any.
    void Serve();
    // User-interface thread: serves hand-overs until the reading has ended.
    void ServeUntilDone();

protected:
    void run() override;

private:
    void HandOver(std::vector<TCatalogRow> &Rows);
    void Read();

    TCatalog &FCatalog;
    TDataSet *FDataSet;
    TDataSet *FDetails;
    int FRowsPerHandOver;
    quint64 FGeneration;
    std::atomic<bool> FStop{false};
    bool FReadToEnd = false;
    QString FError;

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<TCatalogRow> *FPending = nullptr;
    bool FDone = false;
};
