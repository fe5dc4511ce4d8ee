/*
 * Presents three catalogs (TCM terms, acupuncture points, symptoms) as tab pages, each with a tree
 * copied from the shared catalog, a bookmark strip and docked windows that show the chosen node.
 * The constructor builds the pages first, then docks the windows into the page hosts, wires the
 * module search over the trees, and only then fills the trees and their ID indexes. Choosing a
 * node in a tree goes through NodeChosen, which sends data messages to that page's docked windows.
 * Chart and point-research windows count as followers: they are locked while a search walks the
 * trees and get the match through SendFollowers afterwards. KeepDockedRoom re-balances each
 * splitter so a docked window gets the width its controls need.
 */
#include "knowledge/Tutorial.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/CatalogNodeData.h"
#include "core/KeloMessages.h"
#include "framework/KeloBaumbreite.h"
#include "framework/BMTabSet.h"
#include "framework/Bilder.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloItemData.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Modulsuche.h"
#include "knowledge/TCMInformationen.h"
#include "knowledge/Wissensteile.h"
#include "search/ControlList.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "search/SrchTrvEdit.h"

#include <QLayout>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace {


// A null form, left by a subsystem whose window is not registered or not a dock form, is skipped,
// so callers send to every slot of FDockForms without checking.
void Send(QObject *Form, int Key, LPARAM Record)
{
    if (Form)
        SendMessage(Form, WM_DATAMESSAGE, MakeWParam(Key, MA_SHOW), Record);
}

} // namespace

// The order matters: BuildPage creates the hosts the docked windows go into, the search needs the
// docked windows, and the trees are filled last, once their indexes exist.
TfmTutorial::TfmTutorial(QWidget *Owner) : THostForm(Owner, QStringLiteral("Tutorial"))
{
    setObjectName(QStringLiteral("fmTutorial"));
    setProperty("HelpContext", HelpContext);
    setWindowTitle(QStringLiteral("Tutorial"));
    resize(900, 600);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    pgcForm = new QTabWidget(this);
    pgcForm->setObjectName(QStringLiteral("pgcForm"));
    FStrips = new QStackedWidget(this);
    Layout->addWidget(pgcForm, 1);
    Layout->addWidget(FStrips);
    // Each page's state selects the catalog that CopyCatalog and RefreshData read from, so it is
    // set before any copy.
    FPages[0].State = TCatalogState::csTCMDiagnosen;
    FPages[1].State = TCatalogState::csAkupunkturpunkte;
    FPages[2].State = TCatalogState::csSymptome;
    auto *TCM = new TTCMTree;
    TCM->SetIndexBase(3);
    auto *Punkte = new TAkupunkturTree;
    Punkte->SetIndexBase(9);
    auto *Symptome = new TSymptomTree;
    Symptome->SetIndexBase(TSymptomTree::SymptomIndexBase);
    BuildPage(0, QStringLiteral("&TCM"), 240, TCM, QStringLiteral("TCM"));
    BuildPage(1, QStringLiteral("&Akupunktur"), 265, Punkte, QStringLiteral("Akupunktur"));
    BuildPage(2, QStringLiteral("&Symptome"), 268, Symptome, QStringLiteral("Symptome"));
    // A changed relevance is shown only on the copied node: it is found through the symptom page's
    // index by the tree's active ID, and its overlay is recomputed from the record's Bedeutung.
    Symptome->OnSetRelevance = [this](TSymptomTree *Sender) {
        if (QTreeWidgetItem *Node = FPages[2].Idx->GetTreeNode(Sender->ActiveID()))
            if (const TCatalogNodeData *Record = CatalogRecord(Node))
                FPages[2].Tree->SetNodeImage(Node, NodeImageIndex(Node),
                                             RelevanceOverlay(NodeOverlayIndex(Node), Record->Bedeutung));
    };

    // The docked windows, in their order; those of other subsystems through the registry.
    FDockForms[DiTCMInformationen] = new TfmTCMInformationen(this, FPages[0].Host, FPages[0].Panel);
    // The chart is registered under one key and docked twice; the page number chooses the chart
    // type in DockRegistered. Any of these slots stays null when its subsystem is not registered.
    FDockForms[DiTCMTafel] = DockRegistered(MK_AKUPUNKTURTAFELDATA, 0);
    FDockForms[DiPunktrecherche] = DockRegistered(MK_TCMBEGRIFFDATA, 0);
    // The point-information window is opened under its own key but is sent an information record
    // under MK_INFORMATIONENDATA.
    FDockForms[DiPunktinformationen] = DockRegistered(CW_PUNKTINFORMATIONEN, 1);
    FDockForms[DiPunktTafel] = DockRegistered(MK_AKUPUNKTURTAFELDATA, 1);
    FDockForms[DiTCMDiagnostik] = DockRegistered(MK_TCMDIAGNOSTIKDATA, 2);

    FSuche = new TModulsuche(this, pgcForm, QStringLiteral("Suchbegriffe\\Tutorial"));
    FSuche->OnPageShown = [this](int Page) { FStrips->setCurrentIndex(Page); };
    // While the search steps through nodes, the followers stay locked so they do not redraw for
    // every node passed; on selecting they are unlocked, and the found node is sent to them
    // explicitly.
    FSuche->OnBeforeSearch = [this] { LockFollowers(true); };
    FSuche->OnSelecting = [this] { LockFollowers(false); };
    FSuche->OnNodeFound = [this](QTreeWidgetItem *Node) { SendFollowers(Node); };
    // One region per page, in page order. Each region gets two text numbers, the page's tree and
    // control list, and the information window of that page.
    const int Texte[3][2] = {{101, 103}, {2, 3}, {97, 99}};
    const int Fenster[3] = {DiTCMInformationen, DiPunktinformationen, DiTCMDiagnostik};
    for (int Page = 0; Page < 3; ++Page) {
        TPage &P = FPages[static_cast<size_t>(Page)];
        TSearchRegion *Region = FSuche->AddRegion(Texte[Page][0], Texte[Page][1], P.Tree, P.ControlList);
        // The charts and the point research are not searched.
        FSuche->AddDockForm(Region, FDockForms[static_cast<size_t>(Fenster[Page])], P.ControlList);
    }
    // The bookmark strip at index N belongs to tab N, because BuildPage appends both in the same
    // order.
    connect(pgcForm, &QTabWidget::currentChanged, FStrips, &QStackedWidget::setCurrentIndex);
    // A page or a docked window shown for the first time since a change of
    // the display size is measured again.
    connect(pgcForm, &QTabWidget::currentChanged, this, [this] { QTimer::singleShot(0, this, [this] { KeepDockedRoom(); }); });
    // Switching the window shown inside a page host also re-measures. The zero-delay timer lets
    // the newly shown window be laid out before its size hint is read.
    for (TPage &P : FPages)
        connect(P.Host, &QTabWidget::currentChanged, this,
                [this] { QTimer::singleShot(0, this, [this] { KeepDockedRoom(); }); });

    // The copy fills the index that OnGetTab relies on, because it resolves a bookmark key to its
    // node only through that index.
    for (int Page = 0; Page < 3; ++Page) {
        CopyCatalog(Page);
        FPages[static_cast<size_t>(Page)].TabSet->SetTabs();
    }
    ApplyTreeImages();
    if (TADODatenModule *Daten = ADODatenModule())
        SetComponents(*Daten, this);
    FinishCreation();
}

// Called from the constructor and again on each display change.
void TfmTutorial::ApplyTreeImages()
{
    // Only the trees: the walk over the whole window would also give it the
    // display size's window size, undoing the one the user gave it. The
    // copied nodes carry the pictures of the size they were copied at until
    // the trees take the new family.
    if (TBilderModule *Bilder = BilderModule())
        for (TPage &P : FPages)
            Bilder->SetComponents(P.Tree, 8);
}

TfmTutorial::~TfmTutorial()
{
    // The signals are cut first, so clearing the trees below cannot call NodeChosen or
    // BookmarkChosen on a form being destroyed.
    for (TPage &Page : FPages) {
        disconnect(Page.Tree, nullptr, this, nullptr);
        disconnect(Page.TabSet, nullptr, this, nullptr);
    }
    // The search was given the trees and control lists, so it is deleted before they are cleared
    // and freed.
    delete FSuche;
    FSuche = nullptr;
    // The nodes share the catalog's records: the indexes free nothing.
    for (TPage &Page : FPages) {
        // The index is cleared before the tree deletes its items, so it never holds pointers to
        // deleted nodes.
        Page.Idx->Clear();
        Page.Tree->clear();
        delete Page.ControlList;
        Page.ControlList = nullptr;
    }
}

// Builds page Page. The left panel holds the tree, its search edit and a tool row, and the right
// side holds the host for docked windows. The bookmark strip goes into FStrips. Pages must be
// built as 0, 1, 2 so that tab, strip and FPages indexes agree.
void TfmTutorial::BuildPage(int Page, const QString &Caption, int Help, TAVLTreeView *Tree, const QString &Name)
{
    TPage &P = FPages[static_cast<size_t>(Page)];
    auto *Tab = new QWidget(pgcForm);
    Tab->setObjectName(QStringLiteral("tabs%1").arg(Name));
    Tab->setProperty("HelpContext", Help);
    auto *TabLayout = new QVBoxLayout(Tab);
    TabLayout->setContentsMargins(0, 0, 0, 0);
    auto *Splitter = new QSplitter(Qt::Horizontal, Tab);
    Splitter->setObjectName(QStringLiteral("spl%1").arg(Name));
    Splitter->setChildrenCollapsible(false);
    TabLayout->addWidget(Splitter);
    P.Panel = new QWidget(Splitter);
    P.Panel->setObjectName(QStringLiteral("pnl%1").arg(Name));
    auto *PanelLayout = new QVBoxLayout(P.Panel);
    PanelLayout->setContentsMargins(2, 2, 2, 2);
    PanelLayout->setSpacing(2);
    P.Tree = Tree;
    Tree->setParent(P.Panel);
    const QString Katalog = Page == 0 ? QStringLiteral("TCM-Katalog")
                                      : Page == 1 ? QStringLiteral("Akupunktur-Katalog") : QStringLiteral("Symptom-Katalog");
    Tree->setObjectName(Page == 0 ? QStringLiteral("trvTCMKatalog")
                                  : Page == 1 ? QStringLiteral("trvAkupunkturKatalog") : QStringLiteral("trvSymptomKatalog"));
    Tree->setStatusTip(Katalog);
    if (TBilderModule *Bilder = BilderModule())
        Tree->SetImageList(&Bilder->ViewImages());
    auto *Search = new TSrchAVLTrvEdit(P.Panel);
    Search->setObjectName(QStringLiteral("Srch%1Katalog").arg(Name));
    Search->setStatusTip(QStringLiteral("Suchbegriff für eine Suche innerhalb des %1es").arg(Katalog));
    Search->SetSearchTreeView(Tree);
    auto *Bar = new QToolBar(Name, P.Panel);
    auto *Expand = new TExpandTreeViewButton(Bar);
    Expand->setToolTip(QStringLiteral("Ansicht umschalten"));
    Expand->SetControl(Tree);
    SetExpandImages(Expand);
    Bar->addWidget(Expand);
    Bar->addSeparator();
    P.ToolButton = new QToolButton(Bar);
    P.ToolButton->setObjectName(QStringLiteral("tbtnBM%1").arg(Name));
    P.ToolButton->setText(QStringLiteral("+"));
    P.ToolButton->setToolTip(QStringLiteral("Lesezeichen setzen"));
    // Stays disabled until NodeChosen finds a node with a catalog record.
    P.ToolButton->setEnabled(false);
    Bar->addWidget(P.ToolButton);
    // The catalog shows a usual term whole beside every docked window; the
    // docked windows give way to it down to what their controls need.
    if (Page == 0)
        KeloBaumbreite::Mindestens(Tree, QStringLiteral("Blut-Mangel"), 1);
    PanelLayout->addWidget(Tree, 1);
    PanelLayout->addWidget(Search);
    PanelLayout->addWidget(Bar);
    P.Host = new THostPageControl(Splitter);
    P.Host->setObjectName(Name);
    // A docked window (the chart's tool row) is laid out for the room its
    // controls need: the tree panel gives way, never the docked window.
    P.Host->SetKeepPageMinimumWidth(true);
    Splitter->addWidget(P.Panel);
    Splitter->addWidget(P.Host);
    // Extra width goes to the docked side. The 253/600 split is only a start that KeepDockedRoom
    // corrects.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({253, 600});
    pgcForm->addTab(Tab, Caption);
    P.TabSet = new TBMTabSet(FStrips);
    P.TabSet->setObjectName(QStringLiteral("bmtsBM%1").arg(Name));
    P.TabSet->SetRegistryKey(Name);
    P.TabSet->SetSettingsFile(PlacementSettingsFile());
    FStrips->addWidget(P.TabSet);
    P.ControlList = new TControlList;
    // The control list carries the tab into the page's search region.
    P.ControlList->Add(Tab);
    // Maps record IDs to the copied nodes. Selecting, bookmarks, relevance updates and RefreshData
    // all find nodes through it.
    P.Idx = std::make_unique<TTreeIndex>(Tree);

    // A click, a change of the current item and the choose keys all end in NodeChosen, so clicking
    // the current node again sends it to the docked windows again.
    connect(Tree, &QTreeWidget::itemClicked, this, [this, Page](QTreeWidgetItem *Node) { NodeChosen(Page, Node); });
    connect(Tree, &QTreeWidget::currentItemChanged, this,
            [this, Page](QTreeWidgetItem *Node) { NodeChosen(Page, Node); });
    new TChooseKeys(Tree, [this, Page] { NodeChosen(Page, FPages[static_cast<size_t>(Page)].Tree->currentItem()); });
    // Each bookmark is named after its node's text. A key that the index cannot find cancels the
    // tab.
    P.TabSet->OnGetTab = [this, Page](TBMTabSet *, int Key, QString &Text, bool &Cancel) {
        if (QTreeWidgetItem *Node = FPages[static_cast<size_t>(Page)].Idx->GetTreeNode(Key))
            Text = Node->text(0);
        else
            Cancel = true;
    };
    connect(P.TabSet, &TBMTabSet::TabSelected, this, [this, Page](int Index) { BookmarkChosen(Page, Index); });
    connect(P.ToolButton, &QToolButton::clicked, this, [this, Page] { ToggleBookmark(Page); });
}

// Keeps the window alive when it is closed, so its pointer in FDockForms stays usable. A null form
// passes through as null.
TDockForm *TfmTutorial::Dock(TDockForm *Form, int Page)
{
    if (!Form)
        return nullptr;
    TPage &P = FPages[static_cast<size_t>(Page)];
    Form->setAttribute(Qt::WA_DeleteOnClose, false);
    Form->SetDockHost(P.Host);
    Form->ManualDock();
    return Form;
}

// Returns null when nothing is registered under Key. Only the record that matches the key is sent.
// For example, MK_AKUPUNKTURTAFELDATA on page 1 asks for the point chart type, and any other key
// sends an empty information record. All records are locals, valid only during the open call.
TDockForm *TfmTutorial::DockRegistered(int Key, int Page)
{
    if (!CatalogWindowRegistered(Key))
        return nullptr;
    // A window of another subsystem: made empty through its factory, then docked here.
    TInformationenData Empty;
    TAkupunkturtafelData Tafel;
    TTCMBegriffData Begriff;
    TTCMDiagnostikData Diagnostik;
    LPARAM Record = RecordParam(&Empty);
    int MessageKey = Key;
    if (Key == MK_AKUPUNKTURTAFELDATA) {
        Tafel.Tafel = Page == 0 ? TAkupunkturtafelTyp::atTCMPunkte : TAkupunkturtafelTyp::atAkupunkturpunktPunkte;
        Record = RecordParam(&Tafel);
    } else if (Key == MK_TCMBEGRIFFDATA) {
        Record = RecordParam(&Begriff);
    } else if (Key == MK_TCMDIAGNOSTIKDATA) {
        Record = RecordParam(&Diagnostik);
    } else if (Key == CW_PUNKTINFORMATIONEN) {
        MessageKey = MK_INFORMATIONENDATA;
    }
    QWidget *Window = OpenCatalogWindow(this, Key, MessageKey, Record);
    // The cast yields null when the opened window is not a dock form, and Dock then returns null.
    return Dock(qobject_cast<TDockForm *>(Window), Page);
}

// Replaces the page tree with a copy of the loaded catalog. The copied nodes share the catalog's
// records instead of owning copies, which is why the destructor and the indexes free no records.
void TfmTutorial::CopyCatalog(int Page)
{
    TPage &P = FPages[static_cast<size_t>(Page)];
    TfmKatalog *Katalog = TfmKatalog::Instance();
    if (!Katalog)
        return;
    TCatalog &Catalog = Katalog->GetKatalog(P.State);
    // The catalog may still be loading; the copy waits for it to finish.
    Catalog.WaitFor();
    QTreeWidget *Source = Catalog.TreeView();
    // Clearing and inserting would otherwise raise currentItemChanged and reach NodeChosen with
    // half-built trees.
    const QSignalBlocker Blocker(P.Tree);
    P.Tree->setUpdatesEnabled(false);
    // With sorting off, the nodes keep the catalog's order.
    P.Tree->setSortingEnabled(false);
    P.Idx->Clear();
    P.Tree->clear();
    // The copy takes the catalog's whole shape and order, collapsed or not.
    std::function<void(QTreeWidgetItem *, QTreeWidgetItem *)> CopyChildren = [&](QTreeWidgetItem *From,
                                                                               QTreeWidgetItem *To) {
        for (int I = 0; I < From->childCount(); ++I) {
            QTreeWidgetItem *Node = From->child(I);
            auto *Copy = new QTreeWidgetItem(To, QStringList(Node->text(0)));
            const TCatalogNodeData *Record = CatalogRecord(Node);
            SetItemData(Copy, static_cast<void *>(const_cast<TCatalogNodeData *>(Record)));
            // The overlay is derived from the relevance: Bedeutung 1 gives overlay 1, Bedeutung 2
            // gives 3, and a node without record gets -1.
            P.Tree->SetNodeImage(Copy, NodeImageIndex(Node), Record ? 2 * Record->Bedeutung - 1 : -1);
            // Group and item nodes alike are indexed by their record ID.
            if (Record)
                P.Idx->Add(Record->ID, Copy);
            CopyChildren(Node, Copy);
        }
    };
    // Without a source view the page stays empty.
    if (Source)
        CopyChildren(Source->invisibleRootItem(), P.Tree->invisibleRootItem());
    P.Tree->setUpdatesEnabled(true);
}

// Enables the bookmark button and selects the matching bookmark tab (-1 when the node has none).
// Then sends the node to the page's docked windows. The information and diagnostics windows always
// follow; the charts and the point research only while unlocked.
void TfmTutorial::NodeChosen(int Page, QTreeWidgetItem *Node)
{
    if (!Node)
        return;
    TPage &P = FPages[static_cast<size_t>(Page)];
    const TCatalogNodeData *Record = CatalogRecord(Node);
    P.ToolButton->setEnabled(Record != nullptr);
    P.TabSet->SetTabIndex(Record ? P.TabSet->Index(Record->ID) : -1);
    if (!Record)
        return;
    // A group node sends ID 0 with its text, so the windows show the text without a term record.
    const int ID = Record->IsItem ? Record->ID : 0;
    const QString Text = Node->text(0);
    switch (Page) {
    case 0: {
        TInformationenData Info{ID, Text};
        Send(FDockForms[DiTCMInformationen], MK_INFORMATIONENDATA, RecordParam(&Info));
        TAkupunkturtafelData Tafel;
        Tafel.ID = ID;
        Tafel.Context = Text;
        Tafel.Tafel = TAkupunkturtafelTyp::atTCMPunkte;
        if (!Locked(FDockForms[DiTCMTafel]))
            Send(FDockForms[DiTCMTafel], MK_AKUPUNKTURTAFELDATA, RecordParam(&Tafel));
        TTCMBegriffData Begriff{ID, Text};
        if (!Locked(FDockForms[DiPunktrecherche]))
            Send(FDockForms[DiPunktrecherche], MK_TCMBEGRIFFDATA, RecordParam(&Begriff));
        break;
    }
    case 1: {
        TInformationenData Info{ID, Text};
        Send(FDockForms[DiPunktinformationen], MK_INFORMATIONENDATA, RecordParam(&Info));
        TAkupunkturtafelData Tafel;
        Tafel.ID = ID;
        Tafel.Context = Text;
        Tafel.Tafel = TAkupunkturtafelTyp::atAkupunkturpunktPunkte;
        if (!Locked(FDockForms[DiPunktTafel]))
            Send(FDockForms[DiPunktTafel], MK_AKUPUNKTURTAFELDATA, RecordParam(&Tafel));
        break;
    }
    default: {
        // The symptom page passes the node itself rather than an ID.
        TTCMDiagnostikData Diagnostik{Node, Text};
        Send(FDockForms[DiTCMDiagnostik], MK_TCMDIAGNOSTIKDATA, RecordParam(&Diagnostik));
        break;
    }
    }
}

// Returns false when the ID is not in the page's index. Otherwise it switches to the page and
// makes the node current.
bool TfmTutorial::SelectNode(int Page, int ID)
{
    TPage &P = FPages[static_cast<size_t>(Page)];
    QTreeWidgetItem *Node = P.Idx->GetTreeNode(ID);
    if (!Node)
        return false;
    pgcForm->setCurrentIndex(Page);
    // Setting the item that is already current emits no change, so NodeChosen is called directly
    // to still update the docked windows.
    if (P.Tree->currentItem() == Node)
        NodeChosen(Page, Node);
    else
        P.Tree->setCurrentItem(Node);
    P.Tree->scrollToItem(Node);
    return true;
}

int TfmTutorial::FrontStrip() const
{
    return FStrips->currentIndex();
}

// A floating window is raised and activated, and a docked one becomes its host's current page. An
// empty slot is ignored.
void TfmTutorial::BringForward(int Index)
{
    TDockForm *Form = FDockForms[static_cast<size_t>(Index)];
    if (!Form)
        return;
    if (Form->Floating()) {
        Form->raise();
        Form->activateWindow();
    } else if (THostPageControl *Host = Form->DockHost()) {
        Host->setCurrentWidget(Form);
    }
}

// Maps a command number to a page and a window. For example, 4 shows the acupuncture page with the
// point information; numbers not listed, 2 among them, do nothing.
void TfmTutorial::Command(int Number)
{
    int Page = -1;
    int Window = -1;
    switch (Number) {
    case 1: Page = 0; Window = DiTCMInformationen; break;
    case 3: Page = 0; Window = DiPunktrecherche; break;
    case 4: Page = 1; Window = DiPunktinformationen; break;
    case 5: Page = 1; Window = DiPunktTafel; break;
    case 6: Page = 2; Window = DiTCMDiagnostik; break;
    default: return;
    }
    pgcForm->setCurrentIndex(Page);
    BringForward(Window);
    // Synced explicitly because currentChanged fires only when the tab actually changed.
    FStrips->setCurrentIndex(pgcForm->currentIndex());
}

// Walks the TCM tree from the term with ID onward, the term itself included and continuing past
// its subtree through the rest of the tree. It selects the first item term with a row in
// SymptomTCMBegriffe. Returns false when the ID is not indexed, there is no connection, or no
// later term has symptoms.
bool TfmTutorial::ShowTermWithSymptoms(int ID)
{
    QTreeWidgetItem *Start = FPages[0].Idx->GetTreeNode(ID);
    TADODatenModule *Daten = ADODatenModule();
    if (!Start || !Daten || !Daten->Connected())
        return false;
    TADOQuery Query(&Daten->ADOCKeloDaten());
    Query.SetSQL(QStringLiteral("SELECT SymptomTCMBegriffe.SymptomID FROM SymptomTCMBegriffe WHERE "
                                "SymptomTCMBegriffe.TCMBegriffsID=:TCMBegriffsgliederungsID"));
    for (QTreeWidgetItemIterator It(Start); *It; ++It) {
        const TCatalogNodeData *Record = CatalogRecord(*It);
        // Group nodes are skipped; only item terms are looked up.
        if (!Record || !Record->IsItem)
            continue;
        // One prepared query is reused: only the parameter changes per node, and it is closed
        // before the next open.
        Query.ParamByName("TCMBegriffsgliederungsID").SetValue(Record->ID);
        Query.Open();
        const bool Symptome = !Query.Eof();
        Query.Close();
        if (Symptome)
            return SelectNode(0, Record->ID);
    }
    return false;
}

void TfmTutorial::DoShowObject(TMessage &Message)
{
    // LParam carries the term ID to start from.
    if (MessageKey(Message.WParam) == MK_INFORMATION)
        ShowTermWithSymptoms(static_cast<int>(Message.LParam));
}

void TfmTutorial::DoNotify(TMessage &Message)
{
    // Any LParam other than NC_DISPLAYCHANGED is taken as a command number.
    if (Message.LParam == NC_DISPLAYCHANGED) {
        ApplyTreeImages();
        FStrips->setCurrentIndex(pgcForm->currentIndex());
        // The docked windows take the new size one after another: their room
        // is measured once all of them have.
        QTimer::singleShot(0, this, [this] { KeepDockedRoom(); });
    } else
        Command(static_cast<int>(Message.LParam));
}

// For each shown page, moves width between the tree panel and the docked side. Example: sizes
// [253, 600] with Need 700 and panel minimum 150 give Give = min(100, 103) = 100, so [153, 700].
// Sizes [180, 700] with Need 500 and Design 205 give Give = -min(25, 200) = -25, so [205, 675].
void TfmTutorial::KeepDockedRoom()
{
    for (TPage &P : FPages) {
        // The host's parent is the splitter that BuildPage made. Any other layout is left alone.
        auto *Splitter = qobject_cast<QSplitter *>(P.Host->parentWidget());
        // A hidden page's splitter tells no sizes; it is measured when shown.
        if (!Splitter || Splitter->count() != 2 || !Splitter->isVisible())
            continue;
        // The page stack keeps the minimum it had when a page was last
        // laid out; a hidden page grown by the display size has not told it.
        if (auto *Stack = P.Host->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (QLayout *Layout = Stack->layout())
                Layout->invalidate();
        P.Host->updateGeometry();
        QList<int> Sizes = Splitter->sizes();
        const int Host = Splitter->indexOf(P.Host);
        const int Panel = 1 - Host;
        const int Need = P.Host->minimumSizeHint().width();
        const int PanelMinimum = std::max(P.Panel->minimumWidth(), P.Panel->minimumSizeHint().width());
        // The panel gives way as far as the docked window needs and takes
        // back its design width where the window needs less (a splitter
        // squeezed while the window was small hands all it grows by later
        // to the docked side).
        // The panel's design width; the one the host took over at docking
        // may be what a window not yet laid out happened to give it.
        const int Design = std::max(P.Host->PanelWidth(), BilderModule() ? BilderModule()->Scaled(205) : 205);
        // A positive value means the host is short of its need, capped by how far the panel can
        // shrink above its minimum.
        int Give = std::min(Need - Sizes[Host], Sizes[Panel] - PanelMinimum);
        if (Give <= 0)
            Give = -std::max(0, std::min(Design - Sizes[Panel], Sizes[Host] - Need));
        if (Give != 0) {
            Sizes[Host] += Give;
            Sizes[Panel] -= Give;
            Splitter->setSizes(Sizes);
        }
    }
}

// Adds a bookmark for the current node and selects its tab, or removes the bookmark when one
// exists. A node without record does nothing.
void TfmTutorial::ToggleBookmark(int Page)
{
    TPage &P = FPages[static_cast<size_t>(Page)];
    const TCatalogNodeData *Record = CatalogRecord(P.Tree->currentItem());
    if (!Record)
        return;
    if (P.TabSet->Index(Record->ID) < 0) {
        const int Index = P.TabSet->AddKey(Record->ID);
        if (Index >= 0)
            P.TabSet->SetTabIndex(Index);
    } else {
        P.TabSet->DeleteKey(Record->ID);
    }
}

// The button shows "+" when no bookmark tab is selected and "−" otherwise. A valid key selects its
// node unless that node is already current, which avoids re-sending on the tab change that
// NodeChosen itself causes.
void TfmTutorial::BookmarkChosen(int Page, int Index)
{
    TPage &P = FPages[static_cast<size_t>(Page)];
    P.ToolButton->setText(Index < 0 ? QStringLiteral("+") : QStringLiteral("−"));
    const int Key = P.TabSet->Key(Index);
    const TCatalogNodeData *Record = CatalogRecord(P.Tree->currentItem());
    if (Key >= 0 && (!Record || Record->ID != Key))
        SelectNode(Page, Key);
}

// Lets each catalog update the copied nodes through the page index, then sorts the tree ascending
// and scrolls back to the selection. Bookmark texts are renamed from the refreshed nodes, and the
// search engine is reset for the changed texts.
void TfmTutorial::RefreshData()
{
    TfmKatalog *Katalog = TfmKatalog::Instance();
    for (TPage &P : FPages) {
        QTreeWidgetItem *Selected = P.Tree->currentItem();
        if (Katalog)
            Katalog->GetKatalog(P.State).RefreshTreeFromIdx(*P.Idx);
        P.Tree->sortItems(0, Qt::AscendingOrder);
        if (Selected)
            P.Tree->scrollToItem(Selected);
        for (int I = 0; I < P.TabSet->count(); ++I)
            if (QTreeWidgetItem *Node = P.Idx->GetTreeNode(P.TabSet->Key(I)))
                P.TabSet->SetText(I, Node->text(0));
    }
    FSuche->Engine()->Reset();
}

// Only the charts and the point research are locked; the information and diagnostics windows keep
// following.
void TfmTutorial::LockFollowers(bool Lock)
{
    // The explicit this-> is needed because the parameter Lock hides the member function.
    for (int Index : {DiTCMTafel, DiPunktrecherche, DiPunktTafel})
        if (TDockForm *Form = FDockForms[static_cast<size_t>(Index)]) {
            if (Lock)
                this->Lock(Form);
            else
                Unlock(Form);
        }
}

// Sends regardless of the lock state, and uses the record's ID where NodeChosen sends 0 for a
// group node. A node of the symptom page has no followers and sends nothing.
void TfmTutorial::SendFollowers(QTreeWidgetItem *Node)
{
    // The search passed every node with the followers locked: now they show
    // the match, by the record's ID even for a group node.
    const TCatalogNodeData *Record = CatalogRecord(Node);
    if (!Record)
        return;
    const QString Text = Node->text(0);
    if (Node->treeWidget() == FPages[0].Tree) {
        TAkupunkturtafelData Tafel;
        Tafel.ID = Record->ID;
        Tafel.Context = Text;
        Tafel.Tafel = TAkupunkturtafelTyp::atTCMPunkte;
        Send(FDockForms[DiTCMTafel], MK_AKUPUNKTURTAFELDATA, RecordParam(&Tafel));
        TTCMBegriffData Begriff{Record->ID, Text};
        Send(FDockForms[DiPunktrecherche], MK_TCMBEGRIFFDATA, RecordParam(&Begriff));
    } else if (Node->treeWidget() == FPages[1].Tree) {
        TAkupunkturtafelData Tafel;
        Tafel.ID = Record->ID;
        Tafel.Context = Text;
        Tafel.Tafel = TAkupunkturtafelTyp::atAkupunkturpunktPunkte;
        Send(FDockForms[DiPunktTafel], MK_AKUPUNKTURTAFELDATA, RecordParam(&Tafel));
    }
}
