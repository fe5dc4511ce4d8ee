/*
 * A free TCM diagnosis window. A bottom tab bar switches a stacked widget between two pages: the
 * diagnosis page, with a list above organ panels, and the symptom page, with a catalog button
 * above a symptom tree. FIdx indexes the tree's nodes, which are copies of symptom catalog nodes.
 * The list is filled from a single node, from a drop or from the whole index, and the organ panels
 * are repainted from the list after each fill. Content comes from a show-object message, from
 * drops of items out of another symptom tree, or from the catalog dialog. Each rebuild and the
 * destructor clear the list, then the index, then the tree.
 */
#include "clinical/TCMDiagnostik.h"

#include "core/KeloMessages.h"
#include "framework/Bilder.h"
#include "framework/KeloAblage.h"
#include "framework/KeloItemData.h"
#include "framework/KeloToolWindows.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Katalog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The symptom catalog as the controls reach it; nullptr before the catalog window exists.
TCatalogSource *SymptomCatalog()
{
    // With no controls source there is no catalog either, and callers then skip copying nodes and
    // refreshing texts.
    TCatalogControlsSource *Source = CatalogControlsSource();
    return Source ? Source->SymptomCatalog() : nullptr;
}

} // namespace

TfmTCMDiagnostik::TfmTCMDiagnostik(QWidget *Owner) : TDockForm(Owner, QStringLiteral("TCM-Diagnostik"))
{
    setObjectName(QStringLiteral("fmTCMDiagnostik"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Above its owner only: the catalog it opens and every dialog go in front of it.
    setWindowFlag(Qt::Tool);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->setSpacing(2);
    // The tab index is also the page index, so the tabs must be added in the same order as the
    // pages are added to FPages.
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("tabsTCMDiagnostik"));
    FTabs->addTab(QStringLiteral("Diagnostik"));
    FTabs->addTab(QStringLiteral("Symptome"));
    FTabs->setShape(QTabBar::RoundedSouth);
    FPages = new QStackedWidget(this);
    Layout->addWidget(FPages, 1);
    Layout->addWidget(FTabs);

    auto *Diagnostik = new QWidget(FPages);
    Diagnostik->setObjectName(QStringLiteral("pnltabsDiagnostik"));
    auto *DiagnostikLayout = new QVBoxLayout(Diagnostik);
    DiagnostikLayout->setContentsMargins(0, 0, 0, 0);
    DiagnostikLayout->setSpacing(2);
    FList = new TTCMDiagnostikList(Diagnostik);
    FOrgane = new TOrganPanels(Diagnostik);
    DiagnostikLayout->addWidget(FList, 1);
    DiagnostikLayout->addWidget(FOrgane);

    auto *Symptome = new QWidget(FPages);
    Symptome->setObjectName(QStringLiteral("pnltabsSymptome"));
    auto *SymptomeLayout = new QVBoxLayout(Symptome);
    SymptomeLayout->setContentsMargins(0, 0, 0, 0);
    SymptomeLayout->setSpacing(2);
    auto *Bar = new QToolBar(Symptome);
    Bar->setObjectName(QStringLiteral("tlbSymptome"));
    FKatalogButton = new QToolButton(Bar);
    FKatalogButton->setObjectName(QStringLiteral("tbtnLKSymptomKatalog"));
    FKatalogButton->setToolTip(QStringLiteral("Symptom-Katalog"));
    FKatalogButton->setText(QStringLiteral("Symptom-Katalog"));
    if (TBilderModule *Bilder = BilderModule())
        FKatalogButton->setIcon(Bilder->IconAtEverySize(TImageFamily::Application, 11));
    FKatalogButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Bar->addWidget(FKatalogButton);
    FTree = new TSymptomTree(Symptome);
    FTree->setObjectName(QStringLiteral("trvSymptome"));
    if (TBilderModule *Bilder = BilderModule())
        FTree->SetImageList(&Bilder->ViewImages());
    SymptomeLayout->addWidget(Bar);
    SymptomeLayout->addWidget(FTree, 1);
    FPages->addWidget(Diagnostik);
    FPages->addWidget(Symptome);
    // The index maps symptom IDs to FTree's nodes. The membership check, Recompute and RefreshData
    // all read it.
    FIdx = std::make_unique<TTreeIndex>(FTree);
    // What the search dialog of the window this one docks into offers.
    AddSearchItem(LoadResourceText(24), FList, FTabs, TabDiagnostik);
    AddSearchItem(LoadResourceText(97), FTree, FTabs, TabSymptome);

    // The list's own menu starts with the symptoms that lead to a diagnosis.
    FZugehoerigkeit = AddSymptomZugehoerigkeit(FList, QStringLiteral("Symptom-&Zugehörigkeit"), [this](int SymptomID) {
        // True only for symptoms that are currently in this window's tree.
        return FIdx->GetTreeNode(SymptomID) != nullptr;
    });
    FList->OnPopup = [this](TAVLListView *) { lvTCMDiagnostikPopup(); };
    FList->OnRelevanceChange = [this](TTCMDiagnostikList *) { Recompute(); };
    // Setting relevance in the tree only refreshes the tree's display for the active ID. The list
    // is recomputed only when the list reports its own relevance change.
    FTree->OnSetRelevance = [this](TSymptomTree *Sender) { FTree->RefreshRelevance(Sender->ActiveID()); };

    connect(FTabs, &QTabBar::currentChanged, this, &TfmTCMDiagnostik::tabsTCMDiagnostikChange);
    connect(FKatalogButton, &QToolButton::clicked, this, [this] { tbtnLKSymptomKatalogClick(); });
    // The list and the tree accept drops through the same pair of handlers, so a symptom dropped
    // on either one ends up in both.
    for (QWidget *Target : {static_cast<QWidget *>(FList), static_cast<QWidget *>(FTree)}) {
        TAblageZiel::Einrichten(
            static_cast<QAbstractItemView *>(Target),
            [this](QObject *Quelle) { return TCMDiagnostikDragOver(Quelle); },
            [this](QObject *Quelle) { TCMDiagnostikDragDrop(Quelle); });
    }
    // Both tabs always show; the size follows the display size, and the
    // stored placement (loaded next) replaces the size it opens at.
    FTabs->setUsesScrollButtons(false);
    FTabs->setElideMode(Qt::ElideNone);
    // 320×420 is the base size, which is then scaled with the display.
    KeloToolWindows::FollowDisplaySize(this, QSize(320, 420));
    FinishCreation();
    ShowCaption();
}

TfmTCMDiagnostik::~TfmTCMDiagnostik()
{
    // The list and the tree borrow catalog records; they go before the index.
    FList->Clear();
    FIdx->Clear();
    FTree->ClearTree();
}

void TfmTCMDiagnostik::Register()
{
    // The key given here is the one DoShowObject checks before it reads a message.
    RegisterCatalogWindow(MK_TCMDIAGNOSTIKDATA, [](QWidget *Owner) -> QWidget * {
        return new TfmTCMDiagnostik(Owner);
    });
}

TfmTCMDiagnostik *TfmTCMDiagnostik::OpenEmpty(QWidget *Owner)
{
    auto *Window = new TfmTCMDiagnostik(Owner);
    // An empty window opens on the symptom page, since the list has nothing to show until symptoms
    // are chosen.
    Window->FTabs->setCurrentIndex(TabSymptome);
    Window->show();
    return Window;
}

QAction *TfmTCMDiagnostik::AddMenuItem(QMenu &Menu, QWidget *Owner)
{
    auto *Item = new QAction(QStringLiteral("TCM-&Diagnostik"), &Menu);
    Item->setObjectName(QStringLiteral("actTCMDiagnostik"));
    Item->setStatusTip(QStringLiteral("Freie TCM-Diagnostik öffnen"));
    const QList<QAction *> Items = Menu.actions();
    QAction *Before = nullptr;
    // Before becomes the action after the last one named actTheorie. If there is none, or it is
    // the last action, value() returns nullptr and insertAction appends the item at the end.
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i]->objectName() == QStringLiteral("actTheorie"))
            Before = Items.value(i + 1);
    Menu.insertAction(Before, Item);
    // The QPointer turns null if the owner is destroyed first, and OpenEmpty then receives nullptr
    // as owner.
    QPointer<QWidget> Parent(Owner);
    QObject::connect(Item, &QAction::triggered, Item, [Parent] { OpenEmpty(Parent); });
    return Item;
}

void TfmTCMDiagnostik::ShowCaption()
{
    // Only a floating window gets a title here. With a context, the title reads BaseCaption()
    // followed by ": " and the context.
    if (!Floating())
        return;
    setWindowTitle(FContext.isEmpty() ? BaseCaption() : BaseCaption() + QStringLiteral(": ") + FContext);
}

void TfmTCMDiagnostik::DoFloated() { ShowCaption(); }

void TfmTCMDiagnostik::PaintOrgans() { FOrgane->Paint(FList->Funktionskreise()); }

QTreeWidgetItem *TfmTCMDiagnostik::CopySymptom(QTreeWidgetItem *Node)
{
    TCatalogSource *Catalog = SymptomCatalog();
    const TCatalogNodeData *Record = CatalogRecord(Node);
    if (!Catalog || !Record)
        return nullptr;
    // The catalog is awaited before AddNodePath copies the node's path into FTree, with FIdx
    // passed along.
    Catalog->WaitFor();
    QTreeWidgetItem *Copy = Catalog->AddNodePath(FIdx.get(), FTree, Node);
    // The second image value is 2·Bedeutung−1: Bedeutung 1 gives 1, and 2 gives 3.
    if (Copy)
        FTree->SetNodeImage(Copy, NodeImageIndex(Node), 2 * Record->Bedeutung - 1);
    return Copy;
}

void TfmTCMDiagnostik::DoShowObject(TMessage &Message)
{
    // Messages for other keys, or without a record, leave Result untouched.
    if (MessageKey(Message.WParam) != MK_TCMDIAGNOSTIKDATA)
        return;
    const auto *Data = ParamRecord<TTCMDiagnostikData>(Message.LParam);
    if (!Data)
        return;
    FContext = Data->Context;
    // The list is replaced by what this one node yields, and the tree is reset to this symptom's
    // copied path alone.
    FList->Clear();
    FList->AddItems(Data->TreeNode);
    FList->UpdateItems();
    PaintOrgans();
    // The index reads the records of the tree's nodes as it lets them go:
    // it goes before the nodes do.
    FIdx->Clear();
    FTree->ClearTree();
    if (QTreeWidgetItem *Copy = CopySymptom(Data->TreeNode)) {
        FTree->sortItems(0, Qt::AscendingOrder);
        FTree->expandAll();
        FTree->scrollToItem(Copy);
    }
    ShowCaption();
    // Result 1 marks the message as handled.
    Message.Result = 1;
}

bool TfmTCMDiagnostik::TCMDiagnostikDragOver(QObject *Source) const
{
    auto *Tree = qobject_cast<TSymptomTree *>(Source);
    // Drags from this window's own tree and from non-symptom sources are refused. Only a current
    // item whose record has IsItem set is accepted.
    if (!Tree || Tree == FTree)
        return false;
    const TCatalogNodeData *Record = CatalogRecord(Tree->currentItem());
    return Record && Record->IsItem;
}

void TfmTCMDiagnostik::TCMDiagnostikDragDrop(QObject *Source)
{
    // Repeating the drag test guarantees that the cast below only ever sees a foreign
    // TSymptomTree.
    if (!TCMDiagnostikDragOver(Source))
        return;
    AddSymptom(static_cast<TSymptomTree *>(Source)->currentItem());
}

void TfmTCMDiagnostik::AddSymptom(QTreeWidgetItem *Node)
{
    const TCatalogNodeData *Record = CatalogRecord(Node);
    if (!Record || !Record->IsItem)
        return;
    // Unlike DoShowObject, nothing is cleared here: the list and the tree both grow by this node.
    FList->AddItems(Node);
    FList->UpdateItems();
    PaintOrgans();
    if (QTreeWidgetItem *Copy = CopySymptom(Node)) {
        FTree->sortItems(0, Qt::AscendingOrder);
        FTree->expandAll();
        FTree->scrollToItem(Copy);
    }
}

void TfmTCMDiagnostik::Recompute()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FList->Clear();
    // The list is rebuilt from every symptom in the index, not only from the last one added.
    FList->AddItemsFromIndex(*FIdx);
    FList->UpdateItems();
    PaintOrgans();
    QGuiApplication::restoreOverrideCursor();
}

int TfmTCMDiagnostik::tbtnLKSymptomKatalogClick()
{
    TfmKatalog *Katalog = TfmKatalog::Instance();
    // Without a catalog window this returns Rejected and nothing else changes.
    if (!Katalog)
        return QDialog::Rejected;
    const int Result = Katalog->ShowModal(TCatalogState::csSymptome, FIdx.get());
    if (Result == QDialog::Accepted) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The list borrows nothing from the tree, but its rows name what the
        // tree showed: both are rebuilt together.
        FList->Clear();
        // The tree is rebuilt from the symptoms chosen in the dialog, through the same index.
        Katalog->BuildTreeFromSelection(TCatalogState::csSymptome, *FIdx,
                                        &Katalog->GetSelection(TCatalogState::csSymptome));
        FTree->sortItems(0, Qt::AscendingOrder);
        FTree->expandAll();
        if (FTree->topLevelItemCount() > 0)
            FTree->scrollToItem(FTree->topLevelItem(0));
        // Recompute clears the list again and sets its own wait cursor inside this one. Override
        // cursors stack, so the two restores balance.
        Recompute();
        QGuiApplication::restoreOverrideCursor();
    }
    // The dialog's symptom selection is cleared whether it was accepted or not, so the next
    // opening starts empty.
    Katalog->ClearSelection(TCatalogState::csSymptome);
    return Result;
}

void TfmTCMDiagnostik::tabsTCMDiagnostikChange(int Index)
{
    // Out-of-range indices, such as −1 when the bar has no current tab, leave the page unchanged.
    if (Index >= 0 && Index < FPages->count())
        FPages->setCurrentIndex(Index);
}

void TfmTCMDiagnostik::lvTCMDiagnostikPopup()
{
    // The item is enabled only when the list has an active row with a positive ID and a window is
    // registered for MK_GLIEDERUNGDATA.
    FZugehoerigkeit->setEnabled(FList->ActiveID() > 0 && CatalogWindowRegistered(MK_GLIEDERUNGDATA));
}

void TfmTCMDiagnostik::RefreshData()
{
    if (TCatalogSource *Catalog = SymptomCatalog()) {
        Catalog->WaitFor();
        // The current item is read before sorting, so the view can scroll back to it afterwards.
        QTreeWidgetItem *Selected = FTree->currentItem();
        // Each tree copy takes the current catalog text for its key, which is narrowed from Int64
        // to int. IDs the catalog no longer holds keep their old text.
        FIdx->ForEach([Catalog](TVarAVLNode *Entry) {
            auto *Node = static_cast<QTreeWidgetItem *>(Entry->Data());
            if (QTreeWidgetItem *Original = Catalog->CatalogNode(int(Entry->Key().Int64())); Original && Node)
                Node->setText(0, Original->text(0));
        });
        FTree->sortItems(0, Qt::AscendingOrder);
        if (Selected)
            FTree->scrollToItem(Selected);
    }
    // The list captions are refreshed even without a catalog, in which case the tree is left as it
    // was.
    FList->RefreshCaptions();
}

void TfmTCMDiagnostik::closeEvent(QCloseEvent *Event)
{
    // A free diagnosis has nothing to keep and no page to dock back into:
    // closing ends it (the window deletes itself on close).
    Event->accept();
}
