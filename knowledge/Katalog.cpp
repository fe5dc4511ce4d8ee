/*
 * Builds the modal catalog window: for each catalog state, a TCatalog loads its structure and text
 * queries into an overview tree, while a selection tree with its own index holds copies of chosen
 * catalog nodes. ActivateState shows one overview/selection pair and wires the selector, search
 * fields and expand buttons to it. PrepareModal rebuilds the selection from a reference index,
 * marks the chosen overview entries through their overlays and expands the result before exec.
 * Selector moves go through MoveNode to the catalog's copy and exclude operations, and
 * TKatalogControlsSource serves records and texts to other controls through the catalogs' indexes.
 */
#include "knowledge/Katalog.h"

#include "core/ADODaten.h"
#include "framework/Bilder.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloForms.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloToolWindows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One row per catalog state in TCatalogState order: object names of the catalog, its structure and
// text queries and its two trees, plus the trees' IndexBase and help context.
struct TCatalogDesign
{
    const char *Catalog;
    const char *Structure;
    const char *Texts;
    const char *Overview;
    const char *Selection;
    int IndexBase;
    int HelpContext;
};

const TCatalogDesign Design[CatalogStateCount] = {
    {"TCMKatalog", "TCMGliederung", "TCMAngaben", "trvTCMKatalog", "trvSelTCMKatalog", 3, 234},
    {"Symptomkatalog", "Symptomgliederung", "Symptomangaben", "trvSymptomKatalog", "trvSelSymptomKatalog", 14, 233},
    {"Akupunkturkatalog", "Akupunkturpunktliste", "Akupunkturpunktangaben", "trvAkupunkturKatalog",
     "trvSelAkupunkturKatalog", 9, 232},
};

// Both trees of a catalog are created hidden and disabled; ActivateState later shows and enables
// the active pair.
TAVLTreeView *CatalogTree(QWidget *Parent, const char *Name, const TCatalogDesign &D)
{
    auto *Tree = new TAVLTreeView(Parent);
    Tree->setObjectName(QString::fromLatin1(Name));
    Tree->SetIndexBase(D.IndexBase);
    Tree->setProperty("HelpContext", D.HelpContext);
    Tree->setDragEnabled(false);
    if (TBilderModule *Bilder = BilderModule())
        Tree->SetImageList(&Bilder->ViewImages());
    Tree->hide();
    Tree->setEnabled(false);
    return Tree;
}

QToolBar *ExpandBar(QWidget *Parent, const QString &Name, const QString &Caption, TExpandTreeViewButton *&Button)
{
    auto *Bar = new QToolBar(Caption, Parent);
    Bar->setObjectName(Name);
    Bar->setMovable(false);
    Button = new TExpandTreeViewButton(Bar);
    // A toolbar named "tbrUebersicht" yields the button name "btnExpandUebersicht".
    Button->setObjectName(QStringLiteral("btnExpand") + Name.mid(3));
    Button->setToolTip(QStringLiteral("Ansicht umschalten"));
    // Index 0 while collapsed, 1 while expanded.
    Button->SetImages({Parent->style()->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton),
                       Parent->style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)});
    Button->SetImageIndex(0);
    Bar->addWidget(Button);
    return Bar;
}

} // namespace

// The catalogs as the catalog controls and the diagnosis ranking see them:
// records and texts through the catalogs' indexes, which wait for the loads.
class TKatalogControlsSource : public TCatalogControlsSource, public TRankingCatalogs
{
public:
    explicit TKatalogControlsSource(TfmKatalog &Katalog, TADODatenModule *Daten) : FKatalog(Katalog), FDaten(Daten) {}

    // The same object also serves as the ranking catalogs.
    const TRankingCatalogs &RankingCatalogs() override { return *this; }
    TCatalogSource *SymptomCatalog() override { return &FKatalog.GetKatalog(TCatalogState::csSymptome); }
    TADOConnection *PracticeConnection() override { return FDaten ? &FDaten->ADOCKeloDaten() : nullptr; }

    // An ID not in the index gives no node and so a null record through CatalogNodeData.
    const TCatalogNodeData *Term(int ID) const override { return CatalogNodeData(Node(TCatalogState::csTCMDiagnosen, ID)); }
    QString TermText(int ID) const override
    {
        const QTreeWidgetItem *Found = Node(TCatalogState::csTCMDiagnosen, ID);
        return Found ? Found->text(0) : QString();
    }
    const TCatalogNodeData *Symptom(int ID) const override { return CatalogNodeData(Node(TCatalogState::csSymptome, ID)); }
    int SelectableTermCount() const override
    {
        int Count = 0;
        // Counts only nodes whose record marks an item; path nodes and nodes without a record are
        // left out. TreeIndex waits for a running load first, so the count covers the whole loaded
        // catalog.
        FKatalog.GetKatalog(TCatalogState::csTCMDiagnosen).TreeIndex().ForEach([&Count](TVarAVLNode *Entry) {
            const TCatalogNodeData *Record = CatalogNodeData(static_cast<QTreeWidgetItem *>(Entry->Data()));
            if (Record && Record->IsItem)
                ++Count;
        });
        return Count;
    }

private:
    QTreeWidgetItem *Node(TCatalogState State, int ID) const
    {
        // TreeIndex waits for a running load of that catalog before the ID is looked up.
        return FKatalog.GetKatalog(State).TreeIndex().GetTreeNode(ID);
    }

    TfmKatalog &FKatalog;
    TADODatenModule *FDaten;
};

namespace {
TfmKatalog *GKatalog = nullptr;
}

TfmKatalog *TfmKatalog::Instance() { return GKatalog; }

TfmKatalog::TfmKatalog(TADODatenModule *Daten, QWidget *Parent) : QDialog(Parent)
{
    // The most recently constructed window becomes the instance; the destructor clears it only if
    // it is still this one.
    GKatalog = this;
    FDaten = Daten;
    // Registered as the catalog controls' source; the destructor unregisters it only while it is
    // still the registered one.
    FControlsSource = std::make_unique<TKatalogControlsSource>(*this, Daten);
    SetCatalogControlsSource(FControlsSource.get());
    setObjectName(QStringLiteral("fmKatalog"));
    setWindowTitle(QStringLiteral("Katalog"));
    setProperty("HelpContext", HelpContext);

    auto *Main = new QVBoxLayout(this);
    Main->setContentsMargins(0, 0, 0, 0);
    Main->setSpacing(0);
    auto *CatalogPanel = new QWidget(this);
    CatalogPanel->setObjectName(QStringLiteral("pnlKatalog"));
    auto *CatalogLayout = new QHBoxLayout(CatalogPanel);
    CatalogLayout->setContentsMargins(4, 4, 4, 0);
    Main->addWidget(CatalogPanel, 1);

    auto *Overview = new QWidget(CatalogPanel);
    Overview->setObjectName(QStringLiteral("pnlUebersicht"));
    auto *OverviewLayout = new QVBoxLayout(Overview);
    OverviewLayout->setContentsMargins(0, 0, 0, 0);
    auto *OverviewLabel = new QLabel(QStringLiteral("Ü&bersicht"), Overview);
    OverviewLabel->setObjectName(QStringLiteral("laUebersicht"));
    OverviewLayout->addWidget(OverviewLabel);

    FSelector = new TTreeViewSelector(CatalogPanel);
    FSelector->setObjectName(QStringLiteral("trvSelCatalog"));
    // The catalog window never includes a whole overview at once.
    FSelector->SetButtonVisible(nbIncludeAll, false);
    FSelector->SetHints({QStringLiteral("Aktuellen Eintrag der Übersicht auswählen"), QString(),
                         QStringLiteral("Aktuellen Eintrag aus der Auswahl entfernen"),
                         QStringLiteral("Alle selektierbaren Einträge des aktuellen Eintrages aus der Auswahl entfernen")});

    auto *Selection = new QWidget(CatalogPanel);
    Selection->setObjectName(QStringLiteral("pnlAuswahl"));
    auto *SelectionLayout = new QVBoxLayout(Selection);
    SelectionLayout->setContentsMargins(0, 0, 0, 0);
    auto *SelectionLabel = new QLabel(QStringLiteral("&Auswahl"), Selection);
    SelectionLabel->setObjectName(QStringLiteral("laAuswahl"));
    SelectionLayout->addWidget(SelectionLabel);

    for (int K = 0; K < CatalogStateCount; ++K) {
        const TCatalogDesign &D = Design[K];
        TPair &P = FPairs[K];
        // Each TCatalog loads into its overview tree, while the selection tree gets an index of
        // its own.
        P.Catalog = new TCatalog(this);
        P.Catalog->setObjectName(QString::fromLatin1(D.Catalog));
        P.Overview = CatalogTree(Overview, D.Overview, D);
        P.Selection = CatalogTree(Selection, D.Selection, D);
        OverviewLayout->addWidget(P.Overview, 1);
        SelectionLayout->addWidget(P.Selection, 1);
        // The filter turns Enter, Return and Space on these trees into selector clicks (see
        // eventFilter).
        P.Overview->installEventFilter(this);
        P.Selection->installEventFilter(this);
        // These indexes only borrow the catalog's records: no deletion handler.
        P.SelectionIdx = std::make_unique<TTreeIndex>(P.Selection);
        P.Catalog->SetTreeView(P.Overview);
        if (Daten) {
            // Without a data module the catalogs get no queries, and their LoadTree then does
            // nothing.
            P.Catalog->SetDataSet(Daten->NewQuery(QString::fromLatin1(D.Structure), this));
            P.Catalog->SetDetails(Daten->NewQuery(QString::fromLatin1(D.Texts), this));
        }
        const auto State = static_cast<TCatalogState>(K);
        // The captured state tells CatalogTerminate which of the three catalogs has ended its
        // load.
        P.Catalog->OnTerminate = [this, State](TCatalog &) { CatalogTerminate(State); };
    }

    FSrchOverview = new TSrchAVLTrvEdit(Overview);
    FSrchOverview->setObjectName(QStringLiteral("SrchOverview"));
    FSrchOverview->setToolTip(QStringLiteral("Suchbegriff für eine Suche innerhalb des Kataloges"));
    OverviewLabel->setBuddy(FSrchOverview);
    OverviewLayout->addWidget(FSrchOverview);
    OverviewLayout->addWidget(ExpandBar(Overview, QStringLiteral("tbrUebersicht"), QStringLiteral("Übersicht"), FExpandOverview));

    FSrchSelection = new TSrchAVLTrvEdit(Selection);
    FSrchSelection->setObjectName(QStringLiteral("SrchSelection"));
    FSrchSelection->setToolTip(QStringLiteral("Suchbegriff für eine Suche innerhalb der Auswahl aus dem Katalog"));
    SelectionLabel->setBuddy(FSrchSelection);
    SelectionLayout->addWidget(FSrchSelection);
    SelectionLayout->addWidget(ExpandBar(Selection, QStringLiteral("tbrAuswahl"), QStringLiteral("Auswahl"), FExpandSelection));

    CatalogLayout->addWidget(Overview, 1);
    CatalogLayout->addWidget(FSelector);
    CatalogLayout->addWidget(Selection, 1);
    // Every selector button arrives here as a move of the current node (see MoveNode).
    FSelector->OnMove = [this](TSelector *, QTreeWidgetItem *Node, TSelectionEvts Kind) { MoveNode(Node, Kind); };

    FBottom = new QWidget(this);
    FBottom->setObjectName(QStringLiteral("pnlUnten"));
    Main->addWidget(FBottom);
    FButtonPanel = new QWidget(FBottom);
    FButtonPanel->setObjectName(QStringLiteral("pnlButtons"));
    FOk = new QPushButton(QStringLiteral("Ok"), FButtonPanel);
    FOk->setObjectName(QStringLiteral("btnOk"));
    FOk->setToolTip(QStringLiteral("Änderungen übernehmen"));
    FOk->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Abbrechen"), FButtonPanel);
    FCancel->setObjectName(QStringLiteral("btnAbbrechen"));
    FCancel->setToolTip(QStringLiteral("Änderungen nicht übernehmen"));
    FHelp = new QPushButton(QStringLiteral("&Hilfe"), FButtonPanel);
    FHelp->setObjectName(QStringLiteral("btnHilfe"));
    FHelp->setToolTip(QStringLiteral("Allgemeine Hilfe zur Bedienung des Formulars"));
    FHelp->setAutoDefault(false);
    FCancel->setAutoDefault(false);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(HelpContext);
    });

    // Created with the TCM pair active.
    FActiveState = TCatalogState::csSymptome;
    // ActivateState returns at once for the state already active, so a different state is set just
    // before to make it wire the TCM pair.
    ActivateState(TCatalogState::csTCMDiagnosen);
    ApplyLayout();
    if (Daten)
        SetComponents(*Daten, this);
}

TfmKatalog::~TfmKatalog()
{
    // Unregisters only when no other source has replaced this one meanwhile.
    if (CatalogControlsSource() == FControlsSource.get())
        SetCatalogControlsSource(nullptr);
    if (GKatalog == this)
        GKatalog = nullptr;
    // All loads are asked to stop before any is waited for, so they wind down side by side.
    for (TPair &P : FPairs)
        P.Catalog->Terminate();
    for (TPair &P : FPairs)
        P.Catalog->WaitFor();
    // The selections borrow the catalogs' records; they go first, then the
    // catalogs while their trees still exist.
    for (TPair &P : FPairs) {
        // Selection copies only borrow the catalogs' records, so they are removed before the
        // catalogs free those records.
        P.SelectionIdx->Clear();
        P.Selection->clear();
    }
    for (TPair &P : FPairs) {
        // Deleted here, while the overview trees still exist, and not later with the dialog's
        // other children.
        delete P.Catalog;
        P.Catalog = nullptr;
    }
}

TfmKatalog::TPair &TfmKatalog::Pair(TCatalogState State) const { return FPairs[static_cast<int>(State)]; }

TCatalog &TfmKatalog::GetKatalog(TCatalogState State) const { return *Pair(State).Catalog; }

TTreeIndex &TfmKatalog::GetSelection(TCatalogState State) const { return *Pair(State).SelectionIdx; }

TAVLTreeView *TfmKatalog::OverviewTree(TCatalogState State) const { return Pair(State).Overview; }

TAVLTreeView *TfmKatalog::SelectionTree(TCatalogState State) const { return Pair(State).Selection; }

void TfmKatalog::ActivateState(TCatalogState State)
{
    if (State == FActiveState)
        return;
    TPair &Old = Pair(FActiveState);
    for (TAVLTreeView *Tree : {Old.Overview, Old.Selection}) {
        Tree->hide();
        Tree->setEnabled(false);
    }
    FActiveState = State;
    TPair &New = Pair(State);
    FSelector->SetSourceTreeView(New.Overview);
    FSelector->SetDestinationTreeView(New.Selection);
    FSrchOverview->SetSearchTreeView(New.Overview);
    FExpandOverview->SetControl(New.Overview);
    FSrchSelection->SetSearchTreeView(New.Selection);
    FExpandSelection->SetControl(New.Selection);
    for (TAVLTreeView *Tree : {New.Overview, New.Selection}) {
        Tree->setEnabled(true);
        Tree->show();
    }
}

void TfmKatalog::BuildTreeFromSelection(TCatalogState State, TTreeIndex &Idx, const TTreeIndex *RefIdx)
{
    // A selection rebuilt from itself is already what it should be.
    if (RefIdx == &Idx)
        return;
    TCatalog &Catalog = GetKatalog(State);
    QTreeWidget *Tree = Idx.Owner();
    // Idx is emptied in every case; a null RefIdx or a tree-less index leaves an empty selection.
    Idx.Clear();
    if (!Tree)
        return;
    Tree->setUpdatesEnabled(false);
    // The guard switches updates back on at every return below.
    const auto Resume = qScopeGuard([Tree] { Tree->setUpdatesEnabled(true); });
    Tree->clear();
    if (!RefIdx)
        return;
    TTreeIndex &CatalogIdx = Catalog.TreeIndex();
    RefIdx->ForEach([&](const TVarAVLNode *Entry) {
        const auto *Node = static_cast<const QTreeWidgetItem *>(Entry->Data());
        // Only stored items are copied, since AddNodePath brings each item's path nodes along;
        // path entries of the reference are skipped.
        if (!ShowsAsItem(Node))
            return;
        QTreeWidgetItem *Source = CatalogIdx.GetTreeNode(Entry->Key());
        const TCatalogNodeData *Record = CatalogNodeData(Source);
        // IDs no longer in the catalog have no record and are skipped.
        if (!Record)
            return;
        // The copy takes the reference node's image and the unchosen overlay 2 * Bedeutung - 1;
        // for example, Bedeutung 2 gives overlay 3.
        SetCatalogNodeImage(Catalog.AddNodePath(Idx, Source), NodeImageIndex(Node), 2 * Record->Bedeutung - 1);
    });
}

void TfmKatalog::ClearSelection(TCatalogState State)
{
    TPair &P = Pair(State);
    P.SelectionIdx->Clear();
    P.Selection->clear();
}

void TfmKatalog::MarkOverview()
{
    TPair &P = Pair(FActiveState);
    const TTreeIndex &Selection = *P.SelectionIdx;
    const int Base = P.Selection->IndexBase();
    P.Catalog->TreeIndex().ForEach([&](const TVarAVLNode *Entry) {
        auto *Node = static_cast<QTreeWidgetItem *>(Entry->Data());
        const TCatalogNodeData *Record = CatalogNodeData(Node);
        if (!Record)
            return;
        const QTreeWidgetItem *Chosen = Selection.GetTreeNode(Entry->Key());
        // An ID counts as chosen only when its selection copy shows as an item, with an image
        // above the selection tree's base, not when it is a mere path node.
        const bool IsChosen = Chosen && NodeImageIndex(Chosen) > Base;
        // Bedeutung 2 gives overlay 4 when chosen and 3 when not; an overlay is written only when
        // it differs.
        const int Overlay = 2 * Record->Bedeutung - (IsChosen ? 0 : 1);
        if (NodeOverlayIndex(Node) != Overlay)
            Node->setData(0, OverlayIndexRole, Overlay);
    });
}

void TfmKatalog::PrepareModal(TCatalogState State, const TTreeIndex *RefIdx)
{
    // Order matters: the pair is activated and the selection rebuilt and sorted before the
    // overview is marked against it.
    ActivateState(State);
    TPair &P = Pair(State);
    BuildTreeFromSelection(State, *P.SelectionIdx, RefIdx);
    P.Selection->sortItems(0, Qt::AscendingOrder);
    MarkOverview();
    {
        // The selection is expanded fully with updates paused, then scrolled to its first
        // top-level node if it has one.
        P.Selection->setUpdatesEnabled(false);
        const auto Resume = qScopeGuard([&P] { P.Selection->setUpdatesEnabled(true); });
        P.Selection->expandAll();
        if (P.Selection->topLevelItemCount() > 0)
            P.Selection->scrollToItem(P.Selection->topLevelItem(0));
    }
    // The expand button is put into its expanded state with the matching image index 1.
    FExpandSelection->SetExpanded(true);
    FExpandSelection->SetImageIndex(1);
    FSelector->SetButtons();
    ApplyLayout();
    FitIntoWorkArea();
}

int TfmKatalog::ShowModal(TCatalogState State, const TTreeIndex *RefIdx)
{
    PrepareModal(State, RefIdx);
    const int Result = exec();
    // Events still pending after the dialog closes are handled before the result is returned.
    QApplication::processEvents();
    return Result;
}

void TfmKatalog::MoveNode(QTreeWidgetItem *Node, TSelectionEvts Kind)
{
    if (!Node)
        return;
    TPair &P = Pair(FActiveState);
    TTreeIndex &Idx = *P.SelectionIdx;
    P.Selection->setUpdatesEnabled(false);
    const auto Resume = qScopeGuard([&P] { P.Selection->setUpdatesEnabled(true); });
    // Include and include-all both copy the node with its ancestors into the selection, then add
    // its descendants.
    if (Kind == nInclude || Kind == nIncludeAll) {
        const TCatalogNodeData *Record = CatalogNodeData(Node);
        QTreeWidgetItem *Copy = P.Catalog->AddNodePath(Idx, Node);
        if (!Record || !Copy)
            return;
        SetCatalogNodeImage(Copy, NodeImageIndex(Node), 2 * Record->Bedeutung - 1);
        P.Catalog->IncludeDescendants(Idx, Node);
        Copy->setExpanded(true);
        // Every ancestor of the copy is expanded so the copy is visible, then the copy's whole
        // subtree is expanded.
        for (QTreeWidgetItem *Parent = Copy->parent(); Parent; Parent = Parent->parent())
            Parent->setExpanded(true);
        std::function<void(QTreeWidgetItem *)> ExpandAll = [&ExpandAll](QTreeWidgetItem *Item) {
            Item->setExpanded(true);
            for (int I = 0; I < Item->childCount(); ++I)
                ExpandAll(Item->child(I));
        };
        ExpandAll(Copy);
        // Only an item gets the chosen overlay 2 * Bedeutung in the overview; a path node keeps
        // its overlay.
        if (Record->IsItem)
            Node->setData(0, OverlayIndexRole, 2 * Record->Bedeutung);
        P.Selection->sortItems(0, Qt::AscendingOrder);
        P.Selection->scrollToItem(Copy);
        P.Selection->setCurrentItem(Copy);
    } else if (Kind == nExcludeAll) {
        // A chosen entry with chosen children only turns into their path when
        // excluded; exclude-all takes the children first so that the whole
        // top-level node goes and the selection ends up empty.
        std::function<void(QTreeWidgetItem *)> ExcludeBranch = [&](QTreeWidgetItem *Item) {
            // Children are visited from the last one, so removing one does not shift the indexes
            // of those still to come.
            for (int I = Item->childCount() - 1; I >= 0; --I)
                ExcludeBranch(Item->child(I));
            P.Catalog->ExcludeNode(Idx, Item);
        };
        // The parent is taken before the branch is excluded; the empty path is then pruned upward
        // from there.
        QTreeWidgetItem *Parent = Node->parent();
        ExcludeBranch(Node);
        P.Catalog->PruneEmptyPath(Idx, Parent);
    } else {
        // A single exclusion prunes the path upward from the node ExcludeNode returns.
        P.Catalog->PruneEmptyPath(Idx, P.Catalog->ExcludeNode(Idx, Node));
    }
}

bool TfmKatalog::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space) {
            TPair &P = Pair(FActiveState);
            // On the overview these keys are always consumed; they include the current node only
            // when it is an entry whose overlay is not 0.
            if (Watched == P.Overview) {
                QTreeWidgetItem *Node = P.Overview->currentItem();
                // Overlay 0 marks an item chosen at the lowest relevance.
                if (Node && P.Overview->IsEntry(Node) && NodeOverlayIndex(Node) != 0)
                    FSelector->BtnClick(nbInclude);
                return true;
            }
            // On the selection only the TCM pair turns these keys into an exclusion; in other
            // states they pass on to the dialog.
            if (Watched == P.Selection && FActiveState == TCatalogState::csTCMDiagnosen) {
                FSelector->BtnClick(nbExclude);
                return true;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfmKatalog::ApplyLayout()
{
    TBilderModule *Bilder = BilderModule();
    const auto Scaled = [Bilder](int Size) { return Bilder ? Bilder->Scaled(Size) : Size; };
    // The design size of 523 × 375 is scaled by the image module when it exists and used as is
    // otherwise.
    resize(Scaled(523), Scaled(375));
    // The bar has no size hint of its own: without a width the layout
    // squeezes it to nothing and its buttons vanish between the trees.
    FSelector->setFixedWidth(Scaled(24));
    FBottom->setFixedHeight(Scaled(30));
    FButtonPanel->setFixedWidth(Scaled(249));
    for (QPushButton *Button : {FOk, FCancel, FHelp})
        Button->setFixedSize(Scaled(75), Scaled(22));
    PlaceButtons();
}

void TfmKatalog::PlaceButtons()
{
    TBilderModule *Bilder = BilderModule();
    const auto Scaled = [Bilder](int Size) { return Bilder ? Bilder->Scaled(Size) : Size; };
    // The button panel sits at the right end of the bottom panel over its full height, placed by
    // hand rather than by a layout.
    FButtonPanel->setGeometry(FBottom->width() - FButtonPanel->width(), 0, FButtonPanel->width(), FBottom->height());
    const int Top = (FBottom->height() - FHelp->height()) / 2;
    // Buttons are placed from right to left. At scale 1 in the 249-wide panel, Help is at 249 - 2
    // - 75 = 172, Cancel at 172 - 6 - 75 = 91 and Ok at 91 - 6 - 75 = 10.
    const int HelpLeft = FButtonPanel->width() - Scaled(2) - FHelp->width();
    FHelp->move(HelpLeft, Top);
    FCancel->move(HelpLeft - Scaled(6) - FCancel->width(), Top);
    FOk->move(FCancel->x() - Scaled(6) - FOk->width(), Top);
}

void TfmKatalog::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    // The buttons are outside any layout, so they must be placed again on every resize.
    PlaceButtons();
}

void TfmKatalog::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Only a shown window knows its frame.
    QTimer::singleShot(0, this, [this] {
        // This runs after control returns to the event loop, when the frame is known; a window
        // hidden in the meantime is left alone.
        if (isVisible())
            FitIntoWorkArea();
    });
}

void TfmKatalog::FitIntoWorkArea()
{
    // The design size times the magnification is taller than the work area
    // of a small main window at "Groß": the window is cut down to the area
    // (the trees scroll), never below what its controls need, and placed
    // inside it, so that it reaches neither below the main window nor over
    // its menu.
    const QRect Area = KeloToolWindows::WorkArea(parentWidget());
    if (!Area.isValid())
        return;
    // Frame is the extra size of the window frame over the client area.
    const QSize Frame = frameGeometry().size() - size();
    // The client size is capped at the area minus the frame but never below minimumSizeHint, so
    // the window can still be larger than the area.
    const QSize Size = size().boundedTo(Area.size() - Frame).expandedTo(minimumSizeHint());
    if (Size != size())
        resize(Size);
    const QSize Outer = Size + Frame;
    // Until the user moved it, it stands in the middle of the area.
    QPoint Position = testAttribute(Qt::WA_Moved) ? frameGeometry().topLeft()
                                                  : Area.center() - QPoint(Outer.width() / 2, Outer.height() / 2);
    // std::max keeps the upper bound at or above the lower one, as std::clamp needs. With area
    // left 0, right 799 and an outer width of 900, the bound is max(0, 800 - 900) = 0, so x is
    // pinned at the area's left edge.
    Position.setX(std::clamp(Position.x(), Area.left(), std::max(Area.left(), Area.right() + 1 - Outer.width())));
    Position.setY(std::clamp(Position.y(), Area.top(), std::max(Area.top(), Area.bottom() + 1 - Outer.height())));
    if (Position != frameGeometry().topLeft())
        move(Position);
}

void TfmKatalog::CatalogTerminate(TCatalogState State)
{
    // Reports the end of a load to the main window synchronously, with the catalog state in
    // LParam.
    SendMessage(MessageMainWindow(), WM_HOSTNOTIFY, HN_CATALOGLOADED, static_cast<LPARAM>(State));
}

void TfmKatalog::LoadCatalogs()
{
    // Marks that loads were started, which RestartInterruptedCatalogs requires.
    FStarted = true;
    for (TPair &P : FPairs)
        P.Catalog->LoadTree();
}

void TfmKatalog::StopCatalogs()
{
    // Same two-phase stop as the destructor: all loads are asked to stop, then each is waited for.
    for (TPair &P : FPairs)
        P.Catalog->Terminate();
    for (TPair &P : FPairs)
        P.Catalog->WaitFor();
}

void TfmKatalog::RestartInterruptedCatalogs()
{
    // Nothing restarts before LoadCatalogs. After that, a catalog is reloaded only if it is not
    // loading now and its last load did not read every row, whether stopped or ended by a database
    // error.
    if (!FStarted)
        return;
    for (TPair &P : FPairs)
        if (!P.Catalog->Loading() && !P.Catalog->Complete())
            P.Catalog->LoadTree();
}

void TfmKatalog::RefreshCatalogTexts(int K)
{
    if (K < 0 || K >= CatalogStateCount)
        return;
    TPair &P = FPairs[K];
    // Texts are refreshed only for a catalog that is fully loaded and idle.
    if (P.Catalog->Loading() || !P.Catalog->Complete())
        return;
    P.Catalog->RefreshTexts();
    // The selection copies then take the new texts from the catalog.
    P.Catalog->RefreshTreeFromIdx(*P.SelectionIdx);
}
