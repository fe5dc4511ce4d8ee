/*
 * Builds a catalog tree on a worker thread and lets the user copy parts of it into selection trees
 * that can be stored as ID lists. TTreeReader reads rows in batches and hands each batch to the
 * GUI thread through a mutex, a condition and a queued call; TCatalog::ReadRows turns them into
 * TCatalogTreeNode items indexed by ID. A generation number makes calls of an earlier load do
 * nothing. Chosen and unchosen nodes differ only by overlay index: 2 × Bedeutung when chosen, one
 * less when not, so an odd overlay means not chosen.
 */
#include "knowledge/Catalog.h"

#include "core/DataSet.h"
#include "core/Field.h"
#include "framework/KeloItemData.h"
#include "framework/PngImageList.h"
#include "knowledge/CatalogIDList.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QScopeGuard>

#include <exception>

// --- nodes ------------------------------------------------------------------------------

namespace {

// Every node of every catalog tree shows one of a few dozen pictures; each
// combination of picture and overlay is drawn once.
QIcon CachedIcon(const TPngImageList &Images, int ImageIndex, int OverlayIndex)
{
    // The cache lives for the whole process and tells lists apart only by their Name.
    static QHash<QString, QIcon> Cache;
    // Every negative overlay maps to -1, so a node without overlay shares one entry, e.g.
    // "pnglPatient24x24|5|-1".
    const QString Key = Images.Name() + QLatin1Char('|') + QString::number(ImageIndex) + QLatin1Char('|')
                        + QString::number(OverlayIndex < 0 ? -1 : OverlayIndex);
    auto It = Cache.constFind(Key);
    if (It == Cache.constEnd())
        It = Cache.insert(Key, Images.IconWithOverlay(ImageIndex, OverlayIndex));
    return It.value();
}

// A missing or null field counts as 0, a boolean as 0 or 1.
int ConvertedInteger(const TField *Field)
{
    if (!Field || Field->IsNull())
        return 0;
    if (Field->DataType() == TFieldType::ftBoolean)
        return Field->AsBoolean() ? 1 : 0;
    return Field->AsInteger();
}

} // namespace

TCatalogTreeNode::TCatalogTreeNode(TCatalogNodeData *Record, const QString &Text)
    : QTreeWidgetItem(NodeType), FRecord(Record)
{
    setText(0, Text);
    SetItemData(this, Record);
}

QVariant TCatalogTreeNode::data(int Column, int Role) const
{
    // The picture is made when the view asks for it, from the image and overlay indexes stored on
    // the node; with no image list or a negative index the node's own data is returned.
    if (Column == 0 && Role == Qt::DecorationRole) {
        if (const auto *View = qobject_cast<const TAVLTreeView *>(treeWidget()); View && View->ImageList()) {
            const int Image = NodeImageIndex(this);
            if (Image >= 0)
                return View->WithState(this, CachedIcon(*View->ImageList(), Image, NodeOverlayIndex(this)));
        }
    }
    return QTreeWidgetItem::data(Column, Role);
}

bool TCatalogTreeNode::operator<(const QTreeWidgetItem &Other) const
{
    if (Other.type() == NodeType) {
        const TCatalogNodeData *A = FRecord;
        const TCatalogNodeData *B = static_cast<const TCatalogTreeNode &>(Other).FRecord;
        // Sibling order goes by Reihenfolge when both nodes are catalog nodes with records; equal
        // or missing values fall back to a locale-aware text comparison.
        if (A && B && A->Reihenfolge != B->Reihenfolge)
            return A->Reihenfolge < B->Reihenfolge;
    }
    return QString::localeAwareCompare(text(0), Other.text(0)) < 0;
}

TCatalogNodeData *CatalogNodeData(const QTreeWidgetItem *Node)
{
    if (!Node)
        return nullptr;
    // Catalog nodes carry their record directly; other items go through their item data.
    if (Node->type() == TCatalogTreeNode::NodeType)
        return static_cast<const TCatalogTreeNode *>(Node)->Record();
    return ItemDataAs<TCatalogNodeData>(Node);
}

int TreeIndexBase(const QTreeWidget *View)
{
    const auto *Tree = qobject_cast<const TAVLTreeView *>(View);
    return Tree ? Tree->IndexBase() : 0;
}

bool ShowsAsItem(const QTreeWidgetItem *Node)
{
    // An item's image index lies above the tree's base index, while a group or a copied path node
    // shows the base picture itself.
    return Node && NodeImageIndex(Node) > TreeIndexBase(Node->treeWidget());
}

void SetCatalogNodeImage(QTreeWidgetItem *Node, int ImageIndex, int OverlayIndex)
{
    if (!Node)
        return;
    Node->setData(0, ImageIndexRole, ImageIndex);
    Node->setData(0, OverlayIndexRole, OverlayIndex);
}

namespace {

void SetOverlay(QTreeWidgetItem *Node, int OverlayIndex)
{
    if (Node && NodeOverlayIndex(Node) != OverlayIndex)
        Node->setData(0, OverlayIndexRole, OverlayIndex);
}

// Suspends painting of a tree for a bulk change and resumes it at the end,
// also after an error.
class TUpdateGuard
{
public:
    // Remembers whether painting was on, so a guard inside another guard leaves it off and only
    // the outermost one turns it back on.
    explicit TUpdateGuard(QTreeWidget *View) : FView(View), FWasEnabled(View && View->updatesEnabled())
    {
        if (FView)
            FView->setUpdatesEnabled(false);
    }
    ~TUpdateGuard()
    {
        if (FView && FWasEnabled)
            FView->setUpdatesEnabled(true);
    }
    TUpdateGuard(const TUpdateGuard &) = delete;
    TUpdateGuard &operator=(const TUpdateGuard &) = delete;

private:
    // A QPointer, so a view destroyed in the meantime is skipped.
    QPointer<QTreeWidget> FView;
    bool FWasEnabled;
};

} // namespace

// --- catalog ----------------------------------------------------------------------------

TCatalog::TCatalog(QObject *Owner) : QObject(Owner) {}

TCatalog::~TCatalog()
{
    // The stop request comes first, so WaitFor only serves the rows still pending until the thread
    // ends.
    Terminate();
    WaitFor();
    ClearIndex();
}

TTreeIndex &TCatalog::Index()
{
    // The index is created on first use, for the current tree view.
    if (!FIdx)
        FIdx = std::make_unique<TTreeIndex>(FTreeView);
    return *FIdx;
}

TTreeIndex &TCatalog::TreeIndex()
{
    // Waits for a running load, so the index is complete.
    WaitFor();
    return Index();
}

void TCatalog::ClearIndex()
{
    // The index is dropped without reporting its nodes (they may be gone with
    // a destroyed view); the nodes go before the records they point to.
    FIdx.reset();
    // Clearing the view deletes the nodes, which hold raw pointers into FRecords, so the records
    // are freed only after it.
    if (FTreeView)
        FTreeView->clear();
    FRecords.clear();
}

void TCatalog::LoadTree()
{
    // Does nothing while a load is running or without both datasets and a view.
    if (FTreeReader || !FDataSet || !FDetails || !FTreeView)
        return;
    ClearIndex();
    Index();
    FComplete = false;
    FLoadError.clear();
    // Painting and sorting wait for the end of the load: the tree is sorted once.
    FTreeView->setUpdatesEnabled(false);
    FTreeView->setSortingEnabled(false);
    // Each load gets a new generation; queued calls carrying an older one are ignored.
    const quint64 Generation = ++FGeneration;
    FTreeReader = std::make_unique<TTreeReader>(*this, FDataSet, FDetails, FRowsPerHandOver, Generation);
    connect(
        FTreeReader.get(), &QThread::finished, this, [this, Generation] { ReaderTerminate(Generation); },
        Qt::QueuedConnection);
    FTreeReader->start();
}

void TCatalog::Terminate()
{
    if (FTreeReader)
        FTreeReader->RequestStop();
}

void TCatalog::WaitFor()
{
    if (!FTreeReader || FTerminating)
        return;
    // The busy cursor exists only in a GUI application; the scope guard restores it even when
    // serving throws.
    const bool HasGui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (HasGui)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const auto RestoreCursor = qScopeGuard([HasGui] {
        if (HasGui)
            QGuiApplication::restoreOverrideCursor();
    });
    // The queued finished signal that arrives later finds the reader gone and does nothing.
    const quint64 Generation = FGeneration;
    FTreeReader->ServeUntilDone();
    ReaderTerminate(Generation);
}

void TCatalog::ServeHandOver(quint64 Generation)
{
    // A queued hand-over call may come after WaitFor has already served the rows or after a new
    // load has started; Serve returns when nothing is pending.
    if (FTreeReader && Generation == FGeneration)
        FTreeReader->Serve();
}

void TCatalog::ReadRows(std::vector<TCatalogRow> &Rows)
{
    TTreeIndex &Idx = Index();
    // Runs on the GUI thread with the reader blocked in HandOver.
    const int Base = TreeIndexBase(FTreeView);
    for (TCatalogRow &Row : Rows) {
        TCatalogNodeData *Record = Row.Record.get();
        // A row whose view is gone, or a second row of an ID, adds nothing.
        if (!Record || !FTreeView || Idx.GetAVLNode(Record->ID))
            continue;
        // Only an earlier row can be a parent, so a loop of parent IDs can
        // never nest a node below itself.
        QTreeWidgetItem *Parent = Idx.GetTreeNode(Record->ParentID);
        auto *Node = new TCatalogTreeNode(Record, Row.Text);
        // Groups show the base picture, items base + 1 + their image column, and the overlay marks
        // them as not chosen: base 10, image column 2 and Bedeutung 3 give image 13 with overlay
        // 5.
        SetCatalogNodeImage(Node, Base + (Record->IsItem ? Row.ImageColumn + 1 : 0), 2 * Record->Bedeutung - 1);
        // Moving the unique_ptr keeps the record at its address, so the node's pointer stays
        // valid.
        FRecords.push_back(std::move(Row.Record));
        if (Parent)
            Parent->addChild(Node);
        else
            FTreeView->addTopLevelItem(Node);
        Idx.Add(Record->ID, Node);
    }
}

void TCatalog::ReaderTerminate(quint64 Generation)
{
    if (!FTreeReader || Generation != FGeneration)
        return;
    // The thread has left run() once it reported its end; this only joins it.
    FTreeReader->wait();
    // ReadToEnd is false when the reader stopped early or failed; the rows read until then stay in
    // the tree.
    FComplete = FTreeReader->ReadToEnd();
    FLoadError = FTreeReader->Error();
    if (FTreeView) {
        // One sort for the whole tree, by the nodes' own comparison.
        FTreeView->header()->setSortIndicator(0, Qt::AscendingOrder);
        FTreeView->setSortingEnabled(true);
        FTreeView->setUpdatesEnabled(true);
    }
    {
        // While OnTerminate runs, WaitFor returns at once and LoadTree finds the reader still set,
        // so the callback can use the catalog without waiting on or restarting the reader being
        // finished.
        FTerminating = true;
        const auto Reset = qScopeGuard([this] { FTerminating = false; });
        if (OnTerminate)
            OnTerminate(*this);
    }
    FTreeReader.reset();
}

QString TCatalog::Text(int ID) const
{
    // Neither lookup waits for a running load, so during a load only the nodes read so far are
    // found.
    if (!FIdx)
        return QString();
    const QTreeWidgetItem *Node = FIdx->GetTreeNode(ID);
    return Node ? Node->text(0) : QString();
}

QTreeWidgetItem *TCatalog::CatalogNode(int ID) const
{
    return FIdx ? FIdx->GetTreeNode(ID) : nullptr;
}

int TCatalog::Bedeutung(const QTreeWidgetItem *Node) const
{
    const TCatalogNodeData *Record = CatalogNodeData(Node);
    return Record ? Record->Bedeutung : 0;
}

void TCatalog::SetChosen(int ID, bool Chosen)
{
    QTreeWidgetItem *Node = CatalogNode(ID);
    if (const TCatalogNodeData *Record = CatalogNodeData(Node))
        SetOverlay(Node, 2 * Record->Bedeutung - (Chosen ? 0 : 1));
}

QTreeWidgetItem *TCatalog::CatalogParent(const TCatalogNodeData *Record) const
{
    const QTreeWidgetItem *Node = Record ? CatalogNode(Record->ID) : nullptr;
    return Node ? Node->parent() : nullptr;
}

// --- stored selections --------------------------------------------------------------------

void TCatalog::SaveTreeToBlob(TField &Field, const TTreeIndex &Idx) const
{
    // Only nodes that show as items are stored; ancestors copied as plain paths show the base
    // picture and are skipped.
    std::vector<int> IDs;
    Idx.ForEach([&IDs](const TVarAVLNode *Entry) {
        const auto *Node = static_cast<const QTreeWidgetItem *>(Entry->Data());
        if (ShowsAsItem(Node))
            IDs.push_back(static_cast<int>(Entry->Key().Int64()));
    });
    // An empty selection clears the field rather than storing an empty list.
    if (IDs.empty())
        Field.Clear();
    else
        Field.SetAsBytes(FormatCatalogIDList(IDs));
}

void TCatalog::LoadTreeFromBlob(const TField &Field, TTreeIndex &Idx)
{
    QTreeWidget *View = Idx.Owner();
    Idx.Clear();
    if (!View)
        return;
    TUpdateGuard Updates(View);
    const bool Sorting = View->isSortingEnabled();
    // Sorting is off while the nodes are added and is restored afterwards, also when an error ends
    // the load.
    View->setSortingEnabled(false);
    const auto RestoreSorting = qScopeGuard([View = QPointer<QTreeWidget>(View), Sorting] {
        if (View)
            View->setSortingEnabled(Sorting);
    });
    View->clear();
    for (const int ID : ParseCatalogIDList(Field.Value())) {
        QTreeWidgetItem *Node = CatalogNode(ID);
        const TCatalogNodeData *Record = CatalogNodeData(Node);
        // An ID no longer in the catalog has nothing to show.
        if (!Record)
            continue;
        // A repeated ID finds its copy already there and just gets its image set again; the copy
        // takes the catalog node's picture and the not-chosen overlay.
        SetCatalogNodeImage(CopyWithAncestors(Idx, View, Node), NodeImageIndex(Node), 2 * Record->Bedeutung - 1);
    }
}

void TCatalog::LoadListFromBlob(const TField &Field, QList<QTreeWidgetItem *> &List, TVarAVLTree &Idx)
{
    Idx.Clear();
    List.clear();
    QHash<QTreeWidgetItem *, bool> Placed;
    // The position of Node in List, placing it after its ancestors first.
    std::function<qsizetype(QTreeWidgetItem *)> InsertWithAncestors = [&](QTreeWidgetItem *Node) -> qsizetype {
        if (Placed.contains(Node))
            return List.indexOf(Node);
        qsizetype Position;
        if (QTreeWidgetItem *Parent = Node->parent()) {
            Position = InsertWithAncestors(Parent) + 1;
            List.insert(Position, Node);
        } else {
            List.append(Node);
            Position = List.size() - 1;
        }
        Placed.insert(Node, true);
        return Position;
    };
    for (const int ID : ParseCatalogIDList(Field.Value())) {
        QTreeWidgetItem *Node = CatalogNode(ID);
        if (!Node)
            continue;
        InsertWithAncestors(Node);
        // Only the stored IDs enter Idx; the ancestors in List are the catalog's own nodes, not
        // copies.
        Idx.Add(ID, Node);
    }
}

void TCatalog::RefreshTreeFromIdx(TTreeIndex &Idx)
{
    // Waits for a running load so every key can be looked up.
    TTreeIndex &Catalog = TreeIndex();
    TUpdateGuard Updates(Idx.Owner());
    Idx.ForEach([&Catalog](const TVarAVLNode *Entry) {
        auto *Node = static_cast<QTreeWidgetItem *>(Entry->Data());
        // An entry no longer in the catalog keeps the text it has.
        if (const QTreeWidgetItem *Source = Catalog.GetTreeNode(Entry->Key()); Source && Node)
            Node->setText(0, Source->text(0));
    });
}

void TCatalog::RefreshTexts()
{
    if (!FDetails || FTreeReader || !FIdx)
        return;
    TUpdateGuard Updates(FTreeView);
    const bool WasOpen = FDetails->Active();
    FDetails->DisableControls();
    // Closes the details again only if this method opened them, also when it returns early for too
    // few columns.
    const auto Restore = qScopeGuard([this, WasOpen] {
        if (FDetails) {
            if (!WasOpen)
                FDetails->Close();
            FDetails->EnableControls();
        }
    });
    if (!WasOpen)
        FDetails->Open();
    if (FDetails->FieldCount() < 2)
        return;
    for (FDetails->First(); !FDetails->Eof(); FDetails->Next()) {
        // Column 0 holds the ID and column 1 the text; rows without ID or without a node are
        // skipped.
        const TField *Key = FDetails->Fields(0);
        if (Key->IsNull())
            continue;
        if (QTreeWidgetItem *Node = FIdx->GetTreeNode(Key->AsInteger()))
            Node->setText(0, FDetails->Fields(1)->AsString());
    }
}

// --- selection trees -----------------------------------------------------------------------

QTreeWidgetItem *TCatalog::AddNodePath(TTreeIndex &Idx, QTreeWidgetItem *Node)
{
    return CopyWithAncestors(Idx, Idx.Owner(), Node);
}

QTreeWidgetItem *TCatalog::AddNodePath(TTreeIndex *Idx, QTreeWidget *View, QTreeWidgetItem *Node)
{
    // Without an index nothing is copied; without a view the index's own view is used.
    return Idx ? CopyWithAncestors(*Idx, View ? View : Idx->Owner(), Node) : nullptr;
}

QTreeWidgetItem *TCatalog::CopyWithAncestors(TTreeIndex &Idx, QTreeWidget *View, QTreeWidgetItem *Node)
{
    TCatalogNodeData *Record = CatalogNodeData(Node);
    if (!Record || !View)
        return nullptr;
    // A copy already in the index is returned as it is, so copying a node twice or copying two
    // nodes with a shared ancestor does not duplicate anything.
    if (QTreeWidgetItem *Existing = Idx.GetTreeNode(Record->ID))
        return Existing;
    // The ancestors are those of the loaded catalog tree, which has no loops.
    QTreeWidgetItem *ParentCopy = nullptr;
    // The parent is taken from the catalog tree by ID, so Node may also be a copy in another tree.
    if (QTreeWidgetItem *Parent = CatalogParent(Record))
        ParentCopy = CopyWithAncestors(Idx, View, Parent);
    auto *Copy = new TCatalogTreeNode(Record, Node->text(0));
    // New copies are plain path nodes: base picture, no overlay; the caller sets the picture of
    // the node it asked for.
    SetCatalogNodeImage(Copy, TreeIndexBase(View), -1);
    if (ParentCopy)
        ParentCopy->addChild(Copy);
    else
        View->addTopLevelItem(Copy);
    Idx.Add(Record->ID, Copy);
    return Copy;
}

void TCatalog::IncludeDescendants(TTreeIndex &Idx, QTreeWidgetItem *Node)
{
    const TCatalogNodeData *Record = CatalogNodeData(Node);
    if (!Record)
        return;
    // An item's own children are copied only once the item is chosen.
    if (Record->IsItem && (NodeOverlayIndex(Node) & 1) != 0)
        return;
    QTreeWidgetItem *NodeCopy = Idx.GetTreeNode(Record->ID);
    if (!NodeCopy)
        return;
    for (int I = 0; I < Node->childCount(); ++I) {
        QTreeWidgetItem *Child = Node->child(I);
        TCatalogNodeData *ChildRecord = CatalogNodeData(Child);
        if (!ChildRecord)
            continue;
        QTreeWidgetItem *Copy = Idx.GetTreeNode(ChildRecord->ID);
        if (!Copy) {
            Copy = new TCatalogTreeNode(ChildRecord, Child->text(0));
            NodeCopy->addChild(Copy);
            Idx.Add(ChildRecord->ID, Copy);
        }
        // Existing copies are updated too, so a path node becomes a shown entry.
        SetCatalogNodeImage(Copy, NodeImageIndex(Child), 2 * ChildRecord->Bedeutung - 1);
        // The recursion runs before the child is marked chosen, so an item child still unchosen
        // stops there and only its own copy is added.
        IncludeDescendants(Idx, Child);
        if (ChildRecord->IsItem)
            SetOverlay(Child, 2 * ChildRecord->Bedeutung);
    }
}

QTreeWidgetItem *TCatalog::ExcludeNode(TTreeIndex &Idx, QTreeWidgetItem *Node)
{
    const TCatalogNodeData *Record = CatalogNodeData(Node);
    if (!Record)
        return nullptr;
    if (Record->IsItem)
        SetChosen(Record->ID, false);
    // A shown entry with children is demoted to a plain path node and kept, since its children are
    // still chosen.
    if (Node->childCount() > 0 && ShowsAsItem(Node)) {
        // A chosen entry that still holds chosen children stays as their path.
        SetCatalogNodeImage(Node, TreeIndexBase(Node->treeWidget()), NodeOverlayIndex(Node));
        return nullptr;
    }
    // Runs from the last child down, because deleting a child shifts the indexes of the ones after
    // it.
    for (int I = Node->childCount() - 1; I >= 0; --I)
        ExcludeNode(Idx, Node->child(I));
    if (Node->childCount() > 0)
        return nullptr;
    QTreeWidgetItem *Parent = Node->parent();
    // The index entry is dropped only when it points to this very node.
    if (Idx.GetTreeNode(Record->ID) == Node)
        Idx.Delete(Record->ID);
    delete Node;
    // The parent is returned so the caller can prune the path left without children.
    return Parent;
}

void TCatalog::PruneEmptyPath(TTreeIndex &Idx, QTreeWidgetItem *Node)
{
    // Climbs while the node is a childless path node; it stops at a node that shows as an entry,
    // has children, or at the top.
    while (Node && Node->childCount() == 0 && NodeImageIndex(Node) == TreeIndexBase(Node->treeWidget())) {
        QTreeWidgetItem *Parent = Node->parent();
        if (const TCatalogNodeData *Record = CatalogNodeData(Node)) {
            if (Record->IsItem)
                SetChosen(Record->ID, false);
            if (Idx.GetTreeNode(Record->ID) == Node)
                Idx.Delete(Record->ID);
        }
        delete Node;
        Node = Parent;
    }
}

// --- reader ---------------------------------------------------------------------------------

TTreeReader::TTreeReader(TCatalog &Catalog, TDataSet *DataSet, TDataSet *Details, int RowsPerHandOver,
                         quint64 Generation)
    : FCatalog(Catalog), FDataSet(DataSet), FDetails(Details), FRowsPerHandOver(RowsPerHandOver),
      FGeneration(Generation)
{
}

TTreeReader::~TTreeReader()
{
    // Stops the reading and serves pending rows until run() ends, so the thread is not left
    // blocked in HandOver.
    RequestStop();
    // A reader is only freed after its end; this keeps a stray one from
    // outliving its thread.
    if (isRunning()) {
        ServeUntilDone();
        wait();
    }
}

void TTreeReader::run()
{
    // Datasets the reader opened are closed again; ones already open stay open.
    const bool DataWasOpen = FDataSet->Active();
    const bool DetailsWasOpen = FDetails->Active();
    FDataSet->DisableControls();
    FDetails->DisableControls();
    try {
        Read();
    } catch (const std::exception &Error) {
        // The tree keeps the rows read so far; the catalog tells the reason.
        FError = QString::fromStdString(Error.what());
    } catch (...) {
        FError = QStringLiteral("Unbekannter Fehler beim Lesen des Kataloges.");
    }
    // Errors while closing are dropped, so the controls are always enabled again and the end
    // always reported.
    try {
        if (!DetailsWasOpen)
            FDetails->Close();
        if (!DataWasOpen)
            FDataSet->Close();
    } catch (...) {
    }
    FDetails->EnableControls();
    FDataSet->EnableControls();
    // Notified under the lock: once the waiting thread sees the end, this
    // thread touches neither the mutex nor the condition again, so the reader
    // may be freed right after its join.
    std::lock_guard Lock(FMutex);
    // After this the thread touches neither mutex nor condition, so the reader may be freed right
    // after its join.
    FDone = true;
    FChanged.notify_all();
}

void TTreeReader::Read()
{
    if (!FDataSet->Active())
        FDataSet->Open();
    if (!FDetails->Active())
        FDetails->Open();
    FDataSet->First();
    FDetails->First();
    const int Columns = FDataSet->FieldCount();
    // Columns 0, 1 and 3 to 6 are read here; a column 7 is optional and gives Reihenfolge.
    if (Columns < 7)
        throw std::runtime_error("Die Abfrage des Kataloges hat zu wenige Spalten.");
    const bool HasText = FDetails->FieldCount() >= 2 && !FDetails->IsEmpty();
    std::vector<TCatalogRow> Rows;
    Rows.reserve(static_cast<size_t>(FRowsPerHandOver));
    // A stop request takes effect only between batches.
    while (!FDataSet->Eof() && !StopRequested()) {
        Rows.clear();
        while (static_cast<int>(Rows.size()) < FRowsPerHandOver && !FDataSet->Eof()) {
            TCatalogRow Row;
            Row.Record = std::make_unique<TCatalogNodeData>();
            TCatalogNodeData &Record = *Row.Record;
            Record.ID = FDataSet->Fields(0)->AsInteger();
            Record.ParentID = FDataSet->Fields(1)->AsInteger();
            Record.IsItem = FDataSet->Fields(3)->AsBoolean();
            Record.Bedeutung = ConvertedInteger(FDataSet->Fields(4));
            Record.IDList = CatalogIDListText(FDataSet->Fields(5));
            Record.Reihenfolge = Columns >= 8 ? FDataSet->Fields(7)->AsInteger() : 0;
            Row.ImageColumn = ConvertedInteger(FDataSet->Fields(6));
            // A text query with fewer rows leaves the last nodes with its last text.
            Row.Text = HasText ? FDetails->Fields(1)->AsString() : QString();
            Rows.push_back(std::move(Row));
            FDataSet->Next();
            // The details advance in step with the data rows, so texts are matched to nodes by
            // position, not by ID.
            FDetails->Next();
        }
        HandOver(Rows);
    }
    // False when a stop request ended the loop before the last row.
    FReadToEnd = FDataSet->Eof();
}

void TTreeReader::HandOver(std::vector<TCatalogRow> &Rows)
{
    std::unique_lock Lock(FMutex);
    // Rows lives on this thread's stack; it stays valid because this method returns only after the
    // GUI thread has taken the rows and cleared FPending.
    FPending = &Rows;
    // Wakes a WaitFor blocked in ServeUntilDone.
    FChanged.notify_all();
    // Unlocked before the queued call, so the GUI thread can serve while the call is being posted.
    Lock.unlock();
    // Wakes the event loop, and a WaitFor that may be serving instead.
    QMetaObject::invokeMethod(
        &FCatalog, [Catalog = &FCatalog, Generation = FGeneration] { Catalog->ServeHandOver(Generation); },
        Qt::QueuedConnection);
    Lock.lock();
    FChanged.wait(Lock, [this] { return FPending == nullptr; });
}

void TTreeReader::Serve()
{
    std::vector<TCatalogRow> *Rows;
    {
        std::lock_guard Lock(FMutex);
        Rows = FPending;
    }
    // Nothing to do when the rows were already served, e.g. by WaitFor before this queued call
    // arrived.
    if (!Rows)
        return;
    // The reader waits until the rows are taken, so they stay put meanwhile.
    const auto Release = qScopeGuard([this] {
        std::lock_guard Lock(FMutex);
        FPending = nullptr;
        FChanged.notify_all();
    });
    FCatalog.ReadRows(*Rows);
}

void TTreeReader::ServeUntilDone()
{
    std::unique_lock Lock(FMutex);
    for (;;) {
        // Pending rows are served before the end is checked, so a batch handed over just before
        // the end is not lost; the loop returns once the reader is done and nothing is pending.
        FChanged.wait(Lock, [this] { return FPending != nullptr || FDone; });
        if (FPending) {
            Lock.unlock();
            Serve();
            Lock.lock();
            continue;
        }
        return;
    }
}
