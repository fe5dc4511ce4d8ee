/*
 * Keeps a registry of catalog window factories by key and opens those windows from the context
 * menus of the TCM tree and list views. The acupuncture tree sorts its nodes by stored order, and
 * the symptom tree stores a symptom's relevance in the practice database before updating its own
 * icon, the catalog node and every other symptom tree and diagnostic list. The diagnostic list
 * fills a TTCMRanking from symptom nodes, shows its items as rows in ranking order and marks how
 * each row relates to the selected one. The organ panels colour one label per Funktionskreis that
 * a set contains. GSource supplies the connection and catalogs the database and ranking work
 * needs.
 */
#include "framework/KeloTCMControls.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloForms.h"
#include "framework/KeloItemData.h"
#include "framework/KeloToolWindows.h"
#include "framework/KeloVarAVLTree.h"
#include "framework/PngImageList.h"

#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Set through SetCatalogControlsSource; while it is null, saving relevance and filling the
// diagnostic list report the database as not connected.
TCatalogControlsSource *GSource = nullptr;

QHash<int, TCatalogWindowFactory> &Factories()
{
    // A function-local static is created on first use, so registrations made during start-up
    // always find the table.
    static QHash<int, TCatalogWindowFactory> Registered;
    return Registered;
}

// nullptr without an image module; callers then leave icons out.
const TPngImageList *ViewImages()
{
    TBilderModule *Bilder = BilderModule();
    return Bilder ? &Bilder->ViewImages() : nullptr;
}

// Every action and separator a control adds is also recorded in Handles.
QAction *AddCommand(QMenu *Menu, const QString &Caption, QList<QAction *> &Handles)
{
    QAction *Action = Menu->addAction(Caption);
    Handles << Action;
    return Action;
}

void AddSeparator(QMenu *Menu, QList<QAction *> &Handles)
{
    Handles << Menu->addSeparator();
}

// The TCM commands shared by the TCM tree and the TCM list.
TTCMMenuItems AddTCMCommands(QWidget *Control, QMenu *Menu, QList<QAction *> &Handles,
                             std::function<int()> ActiveID, std::function<QString()> ActiveText)
{
    TTCMMenuItems Items;
    Items.Punktrecherche = AddCommand(Menu, QStringLiteral("Punkt&recherche"), Handles);
    AddSeparator(Menu, Handles);
    Items.Akupunkturtafeln = AddCommand(Menu, QStringLiteral("&Akupunkturtafeln"), Handles);
    Items.Informationen = AddCommand(Menu, QStringLiteral("TCM-&Informationen"), Handles);
    // The lambdas call ActiveID and ActiveText when the item fires, so the record describes the
    // node active at the moment of the choice.
    QObject::connect(Items.Punktrecherche, &QAction::triggered, Control, [=] {
        TTCMBegriffData Data;
        Data.ID = ActiveID();
        Data.Context = ActiveText();
        OpenCatalogWindow(Control, MK_TCMBEGRIFFDATA, RecordParam(&Data));
    });
    QObject::connect(Items.Akupunkturtafeln, &QAction::triggered, Control, [=] {
        TAkupunkturtafelData Data;
        Data.ID = ActiveID();
        Data.Context = ActiveText();
        Data.Tafel = TAkupunkturtafelTyp::atTCMPunkte;
        OpenCatalogWindow(Control, MK_AKUPUNKTURTAFELDATA, RecordParam(&Data));
    });
    QObject::connect(Items.Informationen, &QAction::triggered, Control, [=] {
        TInformationenData Data;
        Data.ID = ActiveID();
        Data.Context = ActiveText();
        OpenCatalogWindow(Control, MK_INFORMATIONENDATA, RecordParam(&Data));
    });
    return Items;
}

void EnableTCMCommands(const TTCMMenuItems &Items, int ActiveID)
{
    // An ID above zero means the menu opened over an item; each item also needs its window
    // registered, so removing a factory disables its item.
    const bool OverItem = ActiveID > 0;
    Items.Punktrecherche->setEnabled(OverItem && CatalogWindowRegistered(MK_TCMBEGRIFFDATA));
    Items.Akupunkturtafeln->setEnabled(OverItem && CatalogWindowRegistered(MK_AKUPUNKTURTAFELDATA));
    Items.Informationen->setEnabled(OverItem && CatalogWindowRegistered(MK_INFORMATIONENDATA));
}

// Every widget of the given class in every window on the screen.
template <typename T>
QList<QPointer<T>> AllControls()
{
    // Top-level windows and all of their descendants are searched; QPointer lets a caller skip a
    // control destroyed by an earlier callback.
    QList<QPointer<T>> Found;
    for (QWidget *Window : QApplication::topLevelWidgets()) {
        if (auto *Self = qobject_cast<T *>(Window))
            Found << Self;
        for (T *Child : Window->findChildren<T *>())
            Found << Child;
    }
    return Found;
}

} // namespace

TCatalogControlsSource *CatalogControlsSource() { return GSource; }

void SetCatalogControlsSource(TCatalogControlsSource *Source) { GSource = Source; }

void RegisterCatalogWindow(int Key, TCatalogWindowFactory Factory)
{
    // An empty factory removes the key; a new one replaces any factory already under it.
    if (Factory)
        Factories().insert(Key, std::move(Factory));
    else
        Factories().remove(Key);
}

bool CatalogWindowRegistered(int Key) { return Factories().contains(Key); }

QWidget *CreateCatalogWindow(int Key, QWidget *Owner)
{
    const auto It = Factories().constFind(Key);
    // Unknown keys give nullptr; the factory receives Owner as given.
    return It == Factories().constEnd() ? nullptr : (*It)(Owner);
}

QWidget *OpenCatalogWindow(QWidget *Control, int Key, LPARAM Record)
{
    // The same key picks the factory and the data message.
    return OpenCatalogWindow(Control, Key, Key, Record);
}

// FactoryKey chooses the window and MessageKey the message it receives, as TAkupunkturTree does
// with CW_PUNKTINFORMATIONEN and MK_INFORMATIONENDATA. The factory gets the control's top-level
// window. Nothing opens when the key is unknown, the control is null or the factory returns
// nullptr.
QWidget *OpenCatalogWindow(QWidget *Control, int FactoryKey, int MessageKey, LPARAM Record)
{
    const auto It = Factories().constFind(FactoryKey);
    if (It == Factories().constEnd() || !Control)
        return nullptr;
    QWidget *Window = (*It)(Control->window());
    if (!Window)
        return nullptr;
    // A single-instance window asked again keeps its place and state.
    const bool Neu = !Window->isVisible();
    SendMessage(Window, WM_DATAMESSAGE, MakeWParam(MessageKey, MA_SHOW), Record);
    if (Neu)
        KeloToolWindows::PlaceBesideOwner(Window, Control);
    KeloToolWindows::ShowInFront(Window);
    return Window;
}

QAction *AddSymptomZugehoerigkeit(TTCMDiagnostikList *List, const QString &Caption, std::function<bool(int SymptomID)> Chosen)
{
    QMenu *Menu = List->PopupMenu();
    QAction *First = Menu->actions().value(0);
    auto *Item = new QAction(Caption, Menu);
    Item->setObjectName(QStringLiteral("itmSymptomZugehoerigkeit"));
    Menu->insertAction(First, Item);
    Menu->insertSeparator(First);
    QObject::connect(Item, &QAction::triggered, List, [List, Chosen = std::move(Chosen)] {
        const int ID = List->ActiveID();
        TGliederungData Data;
        Data.Params = &ID;
        Data.ParamCount = 1;
        Data.Context = List->ActiveText();
        Data.Gliederung = TGliederungsTyp::gtTCMDiagnoseSymptome;
        Data.OnLoadNode = [Chosen](QObject *, int SymptomID, bool &Accept) { Accept = Chosen(SymptomID); };
        OpenCatalogWindow(List, MK_GLIEDERUNGDATA, RecordParam(&Data));
    });
    return Item;
}

TCatalogNodeData *CatalogRecord(const QTreeWidgetItem *Node)
{
    return static_cast<TCatalogNodeData *>(ItemData(Node));
}

// Only the parity of the old overlay matters. Old 0 with Bedeutung 1 gives 1 + 2 − 1 = 2; old 1
// with Bedeutung 0 gives 0 + 0 − 1 = −1; old 1 with Bedeutung 1 gives 1.
int RelevanceOverlay(int OldOverlay, int Bedeutung)
{
    return (OldOverlay + 1) % 2 + 2 * Bedeutung - 1;
}

// --- TTCMTree -------------------------------------------------------------------------

TTCMTree::TTCMTree(QWidget *Parent) : TAVLTreeView(Parent)
{
    FItems = AddTCMCommands(this, PopupMenu(), FMenuHandles, [this] { return ActiveID(); },
                            [this] { return ActiveText(); });
}

void TTCMTree::DoPopup() { EnableTCMCommands(FItems, ActiveID()); }

// --- TAkupunkturTree ------------------------------------------------------------------

TAkupunkturTree::TAkupunkturTree(QWidget *Parent) : TAVLTreeView(Parent)
{
    // The channel order is not alphabetical: the tree keeps its own order.
    setSortingEnabled(false);
    FAkupunkturtafeln = AddCommand(PopupMenu(), QStringLiteral("&Akupunkturtafeln"), FMenuHandles);
    FPunktinformationen = AddCommand(PopupMenu(), QStringLiteral("Punkt&informationen"), FMenuHandles);
    connect(FAkupunkturtafeln, &QAction::triggered, this, [this] {
        TAkupunkturtafelData Data;
        Data.ID = ActiveID();
        Data.Context = ActiveText();
        Data.Tafel = TAkupunkturtafelTyp::atAkupunkturpunkt;
        OpenCatalogWindow(this, MK_AKUPUNKTURTAFELDATA, RecordParam(&Data));
    });
    connect(FPunktinformationen, &QAction::triggered, this, [this] {
        TInformationenData Data;
        Data.ID = ActiveID();
        Data.Context = ActiveText();
        // The window comes from the CW_PUNKTINFORMATIONEN factory but receives
        // MK_INFORMATIONENDATA, so DoPopup checks the factory key to enable the item.
        OpenCatalogWindow(this, CW_PUNKTINFORMATIONEN, MK_INFORMATIONENDATA, RecordParam(&Data));
    });
}

void TAkupunkturTree::DoPopup()
{
    const bool OverItem = ActiveID() > 0;
    FAkupunkturtafeln->setEnabled(OverItem && CatalogWindowRegistered(MK_AKUPUNKTURTAFELDATA));
    FPunktinformationen->setEnabled(OverItem && CatalogWindowRegistered(CW_PUNKTINFORMATIONEN));
}

// Nodes compare by Reihenfolge first, with 0 for a node without a record; on equal order their
// captions compare case-insensitively. Example: Reihenfolge 2 against 5 gives −1 whatever the
// captions are.
int TAkupunkturTree::CompareNodes(const QTreeWidgetItem *A, const QTreeWidgetItem *B)
{
    const TCatalogNodeData *RA = CatalogRecord(A);
    const TCatalogNodeData *RB = CatalogRecord(B);
    const int OA = RA ? RA->Reihenfolge : 0;
    const int OB = RB ? RB->Reihenfolge : 0;
    if (OA != OB)
        return OA < OB ? -1 : 1;
    return QString::compare(A->text(0), B->text(0), Qt::CaseInsensitive);
}

namespace {

void SortChildren(QTreeWidget *Tree, QTreeWidgetItem *Parent)
{
    // With no Parent, the whole top level is taken out one item at a time.
    QList<QTreeWidgetItem *> Children =
        Parent ? Parent->takeChildren() : [&] {
            QList<QTreeWidgetItem *> Top;
            while (Tree->topLevelItemCount() > 0)
                Top << Tree->takeTopLevelItem(0);
            return Top;
        }();
    // stable_sort leaves nodes that compare equal in their previous order.
    std::stable_sort(Children.begin(), Children.end(), [](const QTreeWidgetItem *A, const QTreeWidgetItem *B) {
        return TAkupunkturTree::CompareNodes(A, B) < 0;
    });
    if (Parent)
        Parent->addChildren(Children);
    else
        Tree->addTopLevelItems(Children);
    // Only nodes with children recurse, so every level below is sorted as well.
    for (QTreeWidgetItem *Child : Children)
        if (Child->childCount() > 0)
            SortChildren(Tree, Child);
}

} // namespace

void TAkupunkturTree::SortNodes()
{
    // Painting is suspended while every level is taken out and put back.
    setUpdatesEnabled(false);
    QList<QTreeWidgetItem *> Expanded;
    // Expanded nodes are recorded first, because items taken out of the tree and put back come
    // back collapsed; they are expanded again afterwards.
    for (QTreeWidgetItemIterator It(this); *It; ++It)
        if ((*It)->isExpanded())
            Expanded << *It;
    SortChildren(this, nullptr);
    for (QTreeWidgetItem *Node : Expanded)
        Node->setExpanded(true);
    setUpdatesEnabled(true);
}

// --- TSymptomTree ---------------------------------------------------------------------

TSymptomTree::TSymptomTree(QWidget *Parent) : TAVLTreeView(Parent)
{
    SetIndexBase(SymptomIndexBase);
    QMenu *Menu = PopupMenu();
    FDiagnostik = AddCommand(Menu, QStringLiteral("TCM-&Diagnostik"), FMenuHandles);
    AddSeparator(Menu, FMenuHandles);
    FWichtig = AddCommand(Menu, QStringLiteral("&wichtig"), FMenuHandles);
    FSehrWichtig = AddCommand(Menu, QStringLiteral("&sehr wichtig"), FMenuHandles);
    auto *Group = new QActionGroup(this);
    // At most one of the two is checked, and both may be unchecked, as they are for a node without
    // a record.
    Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *Action : {FWichtig, FSehrWichtig}) {
        Action->setCheckable(true);
        Group->addAction(Action);
    }
    connect(FDiagnostik, &QAction::triggered, this, &TSymptomTree::OpenDiagnostik);
    // "wichtig" stores Bedeutung 0 and "sehr wichtig" Bedeutung 1.
    connect(FWichtig, &QAction::triggered, this, [this] { SetBedeutung(0); });
    connect(FSehrWichtig, &QAction::triggered, this, [this] { SetBedeutung(1); });
}

// Joins the captions from the root down with backslashes; a node "Schmerz" under "Kopf" gives
// "Kopf\Schmerz".
QString TSymptomTree::NodeText(const QTreeWidgetItem *TreeNode) const
{
    QStringList Parts;
    for (const QTreeWidgetItem *Node = TreeNode; Node; Node = Node->parent())
        Parts.prepend(Node->text(0));
    return Parts.join(QLatin1Char('\\'));
}

void TSymptomTree::DoPopup()
{
    const bool OverItem = ActiveID() > 0;
    FDiagnostik->setEnabled(OverItem && CatalogWindowRegistered(MK_TCMDIAGNOSTIKDATA));
    FWichtig->setEnabled(OverItem);
    FSehrWichtig->setEnabled(OverItem);
    // The checks follow the record's Bedeutung; with no record, neither item is checked.
    const TCatalogNodeData *Record = OverItem ? CatalogRecord(ActiveNode()) : nullptr;
    FWichtig->setChecked(Record && Record->Bedeutung == 0);
    FSehrWichtig->setChecked(Record && Record->Bedeutung == 1);
}

void TSymptomTree::OpenDiagnostik()
{
    if (ActiveID() <= 0)
        return;
    TTCMDiagnostikData Data;
    Data.TreeNode = ActiveNode();
    Data.Context = ActiveText();
    OpenCatalogWindow(this, MK_TCMDIAGNOSTIKDATA, RecordParam(&Data));
}

QTreeWidgetItem *TSymptomTree::FindSymptomNode(int ID) const
{
    // Walks every node in turn and returns the first match; only nodes that IsEntry accepts count,
    // so other nodes with the same ID are passed over.
    for (QTreeWidgetItemIterator It(const_cast<TSymptomTree *>(this)); *It; ++It) {
        const TCatalogNodeData *Record = CatalogRecord(*It);
        if (Record && Record->ID == ID && IsEntry(*It))
            return *It;
    }
    return nullptr;
}

void TSymptomTree::RefreshRelevance(int ID)
{
    QTreeWidgetItem *Node = FindSymptomNode(ID);
    if (!Node)
        return;
    // The node keeps its image; only the overlay is derived anew from the record's Bedeutung.
    SetNodeImage(Node, NodeImageIndex(Node), RelevanceOverlay(NodeOverlayIndex(Node), CatalogRecord(Node)->Bedeutung));
}

bool TSymptomTree::SetBedeutung(int Value)
{
    QTreeWidgetItem *Node = ActiveNode();
    TCatalogNodeData *Record = ActiveID() > 0 ? CatalogRecord(Node) : nullptr;
    // Only 0 and 1 are accepted, and only while a node with a positive ID and a record is active.
    if (!Record || (Value != 0 && Value != 1))
        return false;
    // Stored first: a relevance that only the screen knows would be lost at
    // the next start while every list ranked by it.
    TADOConnection *Connection = GSource ? GSource->PracticeConnection() : nullptr;
    try {
        if (!Connection || !Connection->Connected())
            throw EDatabaseError(QStringLiteral("Die Praxisdatenbank ist nicht verbunden."));
        TADOQuery Update(Connection);
        Update.SetSQL(QStringLiteral("UPDATE Symptomgliederung SET Symptomgliederung.Bedeutung=:Bedeutung "
                                     "WHERE Symptomgliederung.SymptomgliederungsID=:SymptomgliederungsID"));
        Update.ParamByName("Bedeutung").SetValue(Value);
        Update.ParamByName("SymptomgliederungsID").SetValue(Record->ID);
        Update.ExecSQL();
    } catch (const EDatabaseError &Error) {
        MessageDialog(QStringLiteral("Die Bedeutung des Symptoms „%1“ konnte nicht gespeichert werden.\n%2")
                          .arg(Node->text(0), Error.message()),
                      mtError, mbOK, 0);
        return false;
    }
    // The record changes only after the database accepted the update.
    Record->Bedeutung = Value;
    SetNodeImage(Node, NodeImageIndex(Node), RelevanceOverlay(NodeOverlayIndex(Node), Value));
    // The catalog's own node shares the record but keeps its own overlay.
    if (TCatalogSource *Catalog = GSource ? GSource->SymptomCatalog() : nullptr)
        if (QTreeWidgetItem *CatalogNode = Catalog->CatalogNode(Record->ID); CatalogNode && CatalogNode != Node)
            CatalogNode->setData(0, OverlayIndexRole, RelevanceOverlay(NodeOverlayIndex(CatalogNode), Value));
    // This tree is skipped because it has already updated itself; the other symptom trees and
    // every diagnostic list are told through their callbacks, where set.
    for (const QPointer<TSymptomTree> &Tree : AllControls<TSymptomTree>())
        if (Tree && Tree != this && Tree->OnSetRelevance)
            Tree->OnSetRelevance(this);
    for (const QPointer<TTCMDiagnostikList> &List : AllControls<TTCMDiagnostikList>())
        if (List && List->OnRelevanceChange)
            List->OnRelevanceChange(List);
    return true;
}

// --- TTCMList -------------------------------------------------------------------------

TTCMList::TTCMList(QWidget *Parent) : TAVLListView(Parent)
{
    FItems = AddTCMCommands(this, PopupMenu(), FMenuHandles, [this] { return ActiveID(); },
                            [this] { return ActiveText(); });
}

void TTCMList::DoPopup() { EnableTCMCommands(FItems, ActiveID()); }

// --- TTCMDiagnostikList ---------------------------------------------------------------

namespace {

// The state image of a row is kept on column 0 under this role; a row without it has no mark, and
// StateImage then returns −1.
inline constexpr int StateIndexRole = Qt::UserRole + 3;

TSortOrder StoredSortOrder(const QString &SettingsFile)
{
    // Without a file of its own the list keeps its order with the program's settings.
    TStdRegistry Registry(SettingsFile.isEmpty() ? PlacementSettingsFile() : SettingsFile);
    int Value = 0;
    // The key is only opened, not created; a missing key or value reads as 0.
    if (Registry.OpenKey(QString::fromLatin1(TTCMDiagnostikList::SettingsKey), false))
        Value = Registry.ReadIntegerDef(QString::fromLatin1(TTCMDiagnostikList::SettingsValue), 0);
    // A value no order has (a hand-edited file) means the default.
    return Value >= soHaeufigkeit && Value <= LastSortOrder ? TSortOrder(Value) : soHaeufigkeit;
}

// The row icon: the state image (or a blank) beside the item image, so that
// every row's text starts at the same place.
QIcon RowIcon(const TPngImageList *Images, int ImageIndex, int StateIndex)
{
    // Example: with 16-pixel images the icon is 32 × 16, the state image at x 0 and the item image
    // at x 16. A negative state index leaves the left half transparent; this matches the icon size
    // set in the constructor.
    if (!Images)
        return QIcon();
    const int Size = Images->Width();
    QPixmap Picture(2 * Size, Size);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    if (StateIndex >= 0)
        Painter.drawPixmap(0, 0, Images->Pixmap(StateIndex));
    Painter.drawPixmap(Size, 0, Images->Pixmap(ImageIndex));
    Painter.end();
    return QIcon(Picture);
}

} // namespace

TTCMDiagnostikList::TTCMDiagnostikList(QWidget *Parent, const QString &SettingsFile)
    : TTCMList(Parent), FSettingsFile(SettingsFile), FIdx(std::make_unique<TListIndex>(this))
{
    setObjectName(QStringLiteral("lvTCMDiagnostik"));
    setSortingEnabled(false);
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("TCM-Diagnose"), QString(), QString()});
    if (const TPngImageList *Images = ViewImages()) {
        SetImageList(Images);
        headerItem()->setIcon(1, Images->Icon(StateRoot));
        headerItem()->setIcon(2, Images->Icon(StateBranch));
        setIconSize(QSize(2 * Images->Width(), Images->Height()));
    }
    headerItem()->setToolTip(1, QStringLiteral("Wurzeln"));
    headerItem()->setToolTip(2, QStringLiteral("Zweige"));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    header()->setSectionResizeMode(2, QHeaderView::Fixed);
    // Columns 1 and 2 stay 40 pixels wide while column 0 takes the rest.
    header()->resizeSection(1, 40);
    header()->resizeSection(2, 40);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TTCMDiagnostikList::ColumnClick);
    // The order is read before any ranking exists; EnsureRanking hands it on when it creates one.
    FSortOrder = StoredSortOrder(FSettingsFile);

    QMenu *Menu = PopupMenu();
    AddSeparator(Menu, FMenuHandles);
    auto *Group = new QActionGroup(this);
    const QString Captions[] = {QStringLiteral("Sortiert nach &Häufigkeit"), QStringLiteral("Sortiert nach &Bedeutung"),
                                QStringLiteral("Sortiert nach &Wurzeln"), QStringLiteral("Sortiert nach &Zweigen"),
                                QStringLiteral("Sortiert nach &Spezifität")};
    // Ties the caption table to the range of sort orders, so each order has exactly one menu item.
    static_assert(std::size(Captions) == LastSortOrder + 1, "one menu item per order");
    for (int Order = soHaeufigkeit; Order <= LastSortOrder; ++Order) {
        QAction *Action = AddCommand(Menu, Captions[Order], FMenuHandles);
        Action->setCheckable(true);
        Group->addAction(Action);
        FSortActions << Action;
        connect(Action, &QAction::triggered, this, [this, Order] { SetSortOrder(TSortOrder(Order)); });
    }
    // A change of the focused row's selection re-marks the relations.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        // FUpdating is set while the list changes itself, so its own selection changes do not
        // start UpdateItems.
        if (!FUpdating)
            UpdateItems();
    });
}

TTCMDiagnostikList::~TTCMDiagnostikList()
{
    // Set before clearing, so selection signals sent while the rows go do not start UpdateItems
    // during destruction.
    FUpdating = true;
    FIdx->Clear();
    clear();
}

// The ranking is created lazily on first use and then kept. Without a connected database it
// returns false and shows its message only once, until Clear resets FReadErrorShown.
bool TTCMDiagnostikList::EnsureRanking()
{
    if (FRanking)
        return true;
    TADOConnection *Connection = GSource ? GSource->PracticeConnection() : nullptr;
    if (!Connection || !Connection->Connected()) {
        // An empty list must not look like a choice that indicates nothing.
        if (!FReadErrorShown)
            MessageDialog(QStringLiteral("Die TCM-Diagnosen können nicht ermittelt werden: "
                                         "die Praxisdatenbank ist nicht verbunden."),
                          mtError, mbOK, 0);
        FReadErrorShown = true;
        return false;
    }
    // FRelations is built first and outlives each use because the ranking is given a reference to
    // it.
    FRelations = std::make_unique<TDatabaseTermRelations>(*Connection);
    FRanking = std::make_unique<TTCMRanking>(GSource->RankingCatalogs(), *FRelations);
    FRanking->SetSortOrder(FSortOrder);
    return true;
}

void TTCMDiagnostikList::Clear()
{
    FUpdating = true;
    FIdx->Clear();
    clear();
    if (FRanking)
        FRanking->Clear();
    // Reset so that the next filling reports its errors again.
    FReadErrorShown = false;
    FUpdating = false;
}

void TTCMDiagnostikList::ShowRow(QTreeWidgetItem *Row, const TDiagnostikItemData &Data)
{
    Row->setText(0, Data.Caption());
    Row->setData(0, ImageIndexRole, Data.ImageIndex());
    Row->setIcon(0, RowIcon(ImageList(), Data.ImageIndex(), StateImage(Row)));
}

void TTCMDiagnostikList::AddItem(int ID, int Relevance, std::int64_t Weight)
{
    if (!EnsureRanking())
        return;
    // The count grows only when the term is new: a new term gets a fresh row registered in the
    // index, and a term already listed has its existing row, looked up by ID, shown anew.
    const int Before = FRanking->Count();
    TDiagnostikItemData *Data = nullptr;
    try {
        Data = FRanking->AddItem(ID, Relevance, Weight);
    } catch (const EDatabaseError &Error) {
        // Said once per filling: a list of fifty terms would say it fifty times.
        if (!FReadErrorShown)
            MessageDialog(QStringLiteral("Die Beziehungen der TCM-Diagnosen konnten nicht gelesen werden; die Liste "
                                         "ist unvollständig.\n") + Error.message(),
                          mtError, mbOK, 0);
        FReadErrorShown = true;
        return;
    }
    if (!Data)
        return;
    QTreeWidgetItem *Item = nullptr;
    if (FRanking->Count() > Before) {
        Item = new QTreeWidgetItem;
        // The record's first member is the term ID, as the list index expects.
        SetItemData(Item, static_cast<void *>(Data));
        // The previous flag is restored rather than cleared, so a row added during a larger update
        // does not end that update's protection early.
        const bool Was = FUpdating;
        FUpdating = true;
        addTopLevelItem(Item);
        FUpdating = Was;
        FIdx->Add(ID, Item);
    } else {
        Item = Row(ID);
    }
    if (Item)
        ShowRow(Item, *Data);
}

void TTCMDiagnostikList::AddItems(QTreeWidgetItem *Node)
{
    const TCatalogNodeData *Record = CatalogRecord(Node);
    if (!Record || !Record->IsItem || !EnsureRanking())
        return;
    // The catalog's record, not the node's copy, says what the symptom indicates now.
    const TCatalogNodeData *Symptom = GSource->RankingCatalogs().Symptom(Record->ID);
    // A symptom the catalog does not know, or one that indicates no term, adds nothing.
    if (!Symptom || Symptom->IDList.isEmpty())
        return;
    setUpdatesEnabled(false);
    // The weight is computed once per symptom and shared by every term it indicates.
    const std::int64_t Weight = FRanking->SymptomWeight(Symptom->IDList);
    for (const int ID : IndicatedTermIDs(Symptom->IDList))
        AddItem(ID, Symptom->Bedeutung, Weight);
    setUpdatesEnabled(true);
}

void TTCMDiagnostikList::AddItems(TSymptomTree *Tree)
{
    // The current item is preferred while it is selected; otherwise the first selected item is
    // taken.
    if (Tree && Tree->currentItem() && Tree->currentItem()->isSelected())
        AddItems(Tree->currentItem());
    else if (Tree && !Tree->selectedItems().isEmpty())
        AddItems(Tree->selectedItems().first());
}

void TTCMDiagnostikList::AddItemsFromIndex(const TTreeIndex &Index)
{
    setUpdatesEnabled(false);
    Index.ForEach([this](TVarAVLNode *Entry) {
        auto *Node = static_cast<QTreeWidgetItem *>(Entry->Data());
        auto *Tree = Node ? qobject_cast<TAVLTreeView *>(Node->treeWidget()) : nullptr;
        // Path nodes only hold their items; they indicate nothing themselves.
        if (Node && (Tree ? Tree->IsEntry(Node) : NodeImageIndex(Node) > TSymptomTree::SymptomIndexBase))
            AddItems(Node);
    });
    setUpdatesEnabled(true);
}

void TTCMDiagnostikList::UpdateItems()
{
    if (!FRanking)
        return;
    FUpdating = true;
    setUpdatesEnabled(false);
    // The ranking recomputes its items before the counts are shown; 3 roots, for example, appear
    // as "3x" in column 1.
    FRanking->UpdateItems();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *Item = topLevelItem(i);
        if (const TDiagnostikItemData *Data = RowData(Item)) {
            Item->setText(1, QString::number(Data->Wurzeln) + QLatin1Char('x'));
            Item->setText(2, QString::number(Data->Zweige) + QLatin1Char('x'));
            Item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            Item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    Reorder();
    setUpdatesEnabled(true);
    // The flag is cleared before MarkRelations, which changes rows but not the selection.
    FUpdating = false;
    MarkRelations();
}

// All rows are taken out and mapped by term ID (0 for a row without one), then put back in ranking
// order. Rows whose term is no longer ranked are deleted. The current row and the selection are
// restored only for rows that stay, and NoUpdate keeps setting the current row from changing the
// selection.
void TTCMDiagnostikList::Reorder()
{
    const bool Was = FUpdating;
    FUpdating = true;
    QTreeWidgetItem *Current = currentItem();
    const QList<QTreeWidgetItem *> Selected = selectedItems();
    QHash<int, QTreeWidgetItem *> Rows;
    while (topLevelItemCount() > 0) {
        QTreeWidgetItem *Item = takeTopLevelItem(0);
        Rows.insert(ItemDataKey(Item).value_or(0), Item);
    }
    QList<QTreeWidgetItem *> Ordered;
    for (int i = 0; i < FRanking->Count(); ++i)
        if (QTreeWidgetItem *Item = Rows.take(FRanking->Item(i)->ID))
            Ordered << Item;
    addTopLevelItems(Ordered);
    qDeleteAll(Rows);
    if (Current && Ordered.contains(Current))
        setCurrentItem(Current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem *Item : Selected)
        if (Ordered.contains(Item))
            Item->setSelected(true);
    FUpdating = Was;
}

void TTCMDiagnostikList::Resort()
{
    // Without a ranking only FSortOrder is kept; EnsureRanking applies it later.
    if (!FRanking)
        return;
    FRanking->SetSortOrder(FSortOrder);
    FRanking->Sort();
    Reorder();
}

TSortOrder TTCMDiagnostikList::SortOrder() const { return FSortOrder; }

void TTCMDiagnostikList::SetSortOrder(TSortOrder Value)
{
    // Choosing the current order again does nothing, not even a write to the settings.
    if (Value == FSortOrder)
        return;
    FSortOrder = Value;
    try {
        TStdRegistry Registry(FSettingsFile.isEmpty() ? PlacementSettingsFile() : FSettingsFile);
        if (Registry.OpenKey(QString::fromLatin1(SettingsKey), true))
            Registry.WriteInteger(QString::fromLatin1(SettingsValue), int(Value));
    } catch (const ESettingsWriteError &Error) {
        // The order still applies now; only the next start will not know it.
        MessageDialog(QStringLiteral("Die Sortierreihenfolge konnte nicht gespeichert werden.\n") + Error.message(),
                      mtWarning, mbOK, 0);
    }
    // A failed write only warns; the list is still resorted.
    Resort();
}

// Column 0 switches between Häufigkeit and Bedeutung, so a click on it from soWurzel gives
// soHaeufigkeit; columns 1 and 2 choose Wurzel and Zweig. Unlike SetSortOrder, a click is not
// written to the settings.
void TTCMDiagnostikList::ColumnClick(int Column)
{
    if (Column == 0)
        FSortOrder = FSortOrder == soHaeufigkeit ? soBedeutung : soHaeufigkeit;
    else if (Column == 1)
        FSortOrder = soWurzel;
    else if (Column == 2)
        FSortOrder = soZweig;
    else
        return;
    Resort();
}

// Without a ranking no Funktionskreis is reported.
TFunktionskreise TTCMDiagnostikList::Funktionskreise() const { return FRanking ? FRanking->Funktionskreise() : 0; }

QTreeWidgetItem *TTCMDiagnostikList::Row(int ID) const { return FIdx->GetListItem(ID); }

int TTCMDiagnostikList::StateImage(const QTreeWidgetItem *Row)
{
    const QVariant Value = Row ? Row->data(0, StateIndexRole) : QVariant();
    return Value.isValid() ? Value.toInt() : -1;
}

const TDiagnostikItemData *TTCMDiagnostikList::RowData(const QTreeWidgetItem *Row) const
{
    return static_cast<const TDiagnostikItemData *>(ItemData(Row));
}

void TTCMDiagnostikList::MarkRelations()
{
    // The reference row is the current row when it is selected, else the first selected row; with
    // none, the marks stay as they were.
    QTreeWidgetItem *Selected = currentItem() && currentItem()->isSelected() ? currentItem() : nullptr;
    if (!Selected && !selectedItems().isEmpty())
        Selected = selectedItems().first();
    const TDiagnostikItemData *S = RowData(Selected);
    if (!S)
        return;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *Item = topLevelItem(i);
        const TDiagnostikItemData *X = RowData(Item);
        if (!X)
            continue;
        // Each row gets the mark RelationMark gives it against the reference term, and only rows
        // whose mark changed are drawn again.
        const int Mark = RelationMark(*X, S->ID);
        if (Mark != StateImage(Item)) {
            Item->setData(0, StateIndexRole, Mark);
            ShowRow(Item, *X);
        }
    }
}

void TTCMDiagnostikList::RefreshCaptions()
{
    if (!FRanking)
        return;
    // Only column 0's captions are renewed; icons and counts stay.
    FRanking->RefreshTexts();
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (const TDiagnostikItemData *Data = RowData(topLevelItem(i)))
            topLevelItem(i)->setText(0, Data->Caption());
}

void TTCMDiagnostikList::DoPopup()
{
    TTCMList::DoPopup();
    // The action whose index equals FSortOrder is checked, which relies on FSortActions having
    // been built in enum order from 0.
    for (int Order = 0; Order < FSortActions.size(); ++Order)
        FSortActions[Order]->setChecked(Order == FSortOrder);
}

void TTCMDiagnostikList::mousePressEvent(QMouseEvent *Event)
{
    // The base class handles the press first, so the selection has already changed when the
    // relations are marked again.
    TTCMList::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton)
        MarkRelations();
}

void TTCMDiagnostikList::keyReleaseEvent(QKeyEvent *Event)
{
    TTCMList::keyReleaseEvent(Event);
    // Runs after every key release, so moving with the arrow keys also updates the marks.
    MarkRelations();
}

// --- TOrganPanels ---------------------------------------------------------------------

namespace {

// One entry per Funktionskreis: the object name, the caption shown and the panel colour.
struct TOrganDesign
{
    const char *Name;
    const char *Caption;
    QRgb Colour;
};

// In the order of TFunktionskreis; the first five form the upper row.
const TOrganDesign OrganDesign[FunktionskreisCount] = {
    {"pnlHerz", "He", qRgb(0xFF, 0x53, 0x53)},      {"pnlMilz", "Mi", qRgb(0xA4, 0xA4, 0x00)},
    {"pnlLunge", "Lu", qRgb(0x80, 0x80, 0x80)},     {"pnlNiere", "Ni", qRgb(0x68, 0x53, 0xFF)},
    {"pnlLeber", "Le", qRgb(0x00, 0x80, 0x40)},     {"pnlDuenndarm", "Dü", qRgb(0xFF, 0x84, 0x84)},
    {"pnlMagen", "Ma", qRgb(0xFF, 0xFF, 0x00)},     {"pnlDickdarm", "Di", qRgb(0xA5, 0xA5, 0xA5)},
    {"pnlBlase", "Bl", qRgb(0x53, 0x8B, 0xFF)},     {"pnlGallenblase", "Gbl", qRgb(0x00, 0xA2, 0x51)},
};

} // namespace

// Each fifth panel starts a new row, and every panel and row stretches equally with one pixel of
// spacing.
TOrganPanels::TOrganPanels(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("pnlSkala"));
    auto *Rows = new QVBoxLayout(this);
    Rows->setContentsMargins(0, 0, 0, 0);
    Rows->setSpacing(1);
    QHBoxLayout *Row = nullptr;
    for (int k = 0; k < FunktionskreisCount; ++k) {
        if (k % 5 == 0) {
            Row = new QHBoxLayout;
            Row->setSpacing(1);
            Rows->addLayout(Row, 1);
        }
        auto *Panel = new QLabel(QString::fromUtf8(OrganDesign[k].Caption), this);
        Panel->setObjectName(QString::fromLatin1(OrganDesign[k].Name));
        Panel->setAlignment(Qt::AlignCenter);
        Panel->setFrameShape(QFrame::Panel);
        Panel->setFrameShadow(QFrame::Raised);
        Panel->setAutoFillBackground(true);
        // The colour is kept in the "Tag" property with the alpha masked off; QColor built from a
        // QRgb ignores alpha anyway, and Paint reads the value back from here.
        Panel->setProperty("Tag", int(OrganDesign[k].Colour & 0xFFFFFF));
        // A minimum width of 1 lets the panels shrink with a narrow pane instead of holding it
        // open.
        Panel->setMinimumWidth(1);
        Row->addWidget(Panel, 1);
        FPanels[size_t(k)] = Panel;
    }
    const TBilderModule *Bilder = BilderModule();
    // A magnification of 1.5, for example, gives 51 pixels; without an image module the height is
    // 34.
    setFixedHeight(int(34 * (Bilder ? Bilder->Magnification() : 1.0)));
    // The panels start unlit.
    Paint(0);
}

// The colour is taken from the design table, not from a panel's property, so it needs no panels to
// exist.
QColor TOrganPanels::Colour(TFunktionskreis Kreis) { return QColor(OrganDesign[Kreis].Colour); }

bool TOrganPanels::Shown(TFunktionskreis Kreis) const { return HasFunktionskreis(FKreise, Kreis); }

void TOrganPanels::Paint(TFunktionskreise Kreise)
{
    FKreise = Kreise;
    for (int k = 0; k < FunktionskreisCount; ++k) {
        QLabel *Panel = FPanels[size_t(k)];
        QPalette Colours = Panel->palette();
        const bool Listed = HasFunktionskreis(Kreise, TFunktionskreis(k));
        // Listed panels show their own colour with black text; the others take this widget's
        // button colour with grey text.
        Colours.setColor(QPalette::Window,
                         Listed ? QColor(QRgb(Panel->property("Tag").toInt())) : palette().color(QPalette::Button));
        Colours.setColor(QPalette::WindowText, Listed ? QColor(Qt::black) : QColor(Qt::gray));
        Panel->setPalette(Colours);
    }
}
