/*
 * Joins a search engine and a search dialog to a knowledge module window. The constructor creates
 * both on the host form and routes the engine's three callbacks to BeforeSearch, BeforeScroll and
 * SelectObject. AddRegion and AddDockForm register regions and fields, each tagged with a
 * TSuchsatz that this object owns in FSaetze. SelectObject reads that record back to bring the
 * matched field's window and tab forward. FSelectedNode holds the tree node the search stands on:
 * BeforeScroll sets it, each new search and any reset or row removal in its tree clear it, and
 * SelectObject hands it on after a match.
 */
#include "knowledge/Modulsuche.h"

#include "core/ADODaten.h"
#include "core/KeloMessages.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloForms.h"
#include "search/ControlList.h"
#include "search/DockedControlLists.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

// Where a field lies: the window to bring forward and the tab that shows it.
struct TModulsuche::TSuchsatz
{
    // QPointer turns null once the window is destroyed, so a stale record skips the bring-forward
    // step instead of touching a freed widget.
    QPointer<QWidget> Form;
    // Either a QTabBar or a QTabWidget; ChooseTab ignores any other type.
    QPointer<QObject> TabSet;
    // -1 means the field has no tab to choose.
    int TabIndex = -1;
    // Resource text number of the caption; the fields of a dock form carry 0.
    int Text = 0;
};

namespace {

// A docked form that is not floating is shown by making it the current page of its host, with no
// raising. A floating form, or any other widget, raises and activates its top-level window.
void BringForward(QWidget *Form)
{
    auto *Dock = qobject_cast<TDockForm *>(Form);
    if (Dock && !Dock->Floating()) {
        if (THostPageControl *Host = Dock->DockHost())
            Host->setCurrentWidget(Dock);
        return;
    }
    Form->window()->raise();
    Form->window()->activateWindow();
}

void ChooseTab(QObject *TabSet, int Index)
{
    // A negative index, such as the -1 of records without a tab, chooses nothing.
    if (Index < 0)
        return;
    if (auto *Bar = qobject_cast<QTabBar *>(TabSet))
        Bar->setCurrentIndex(Index);
    else if (auto *Tabs = qobject_cast<QTabWidget *>(TabSet))
        Tabs->setCurrentIndex(Index);
}

} // namespace

TModulsuche::TModulsuche(THostForm *Form, QTabWidget *Pages, const QString &RegistryKey)
    : QObject(Form), FForm(Form), FPages(Pages)
{
    // The engine and the dialog are parented to the host form, not to this object. That is why the
    // destructor unhooks the callbacks instead of relying on deletion.
    FEngine = new TSearchEngine(Form);
    FEngine->setObjectName(QStringLiteral("SearchEngine"));
    FEngine->SetMessageBOF(LoadResourceText(84));
    FEngine->SetMessageEOF(LoadResourceText(85));
    // The lambdas capture this. They stay valid only until the destructor replaces them with
    // nullptr.
    FEngine->SetOnBeforeSearch([this](const TSearchItem &) { BeforeSearch(); });
    FEngine->SetOnBeforeScroll([this](const TSearchItem &Sender, TScrollAction Action) { BeforeScroll(Sender, Action); });
    FEngine->SetOnSelectObject([this](const TSearchItem &Sender) { SelectObject(Sender); });
    FDialog = new TSearchDialog(Form);
    FDialog->setObjectName(QStringLiteral("SearchDialog"));
    FDialog->SetSearchEngine(FEngine);
    FDialog->SetDropDownCount(8);
    FDialog->SetRegistryKey(RegistryKey);
    FDialog->SetSettingsFile(PlacementSettingsFile());
    // Runs whenever the dialog window is created, so that it gets the component texts of the data
    // module when one exists.
    FDialog->OnCreateDlg = [](TfmSearchDlg *Dialog) {
        if (TADODatenModule *Daten = ADODatenModule())
            SetComponents(*Daten, Dialog);
    };
    // FDocked is this object's child and keeps the control lists in step with dock forms that
    // float or dock again.
    FDocked = new TDockedControlLists(FEngine, this);
    Form->SetSearchDialog(FDialog);
}

TModulsuche::~TModulsuche()
{
    // The engine and the dialog are the window's and may outlive this part.
    FEngine->SetOnBeforeSearch(nullptr);
    // All three callbacks are cleared, so the engine cannot call into a destroyed object.
    FEngine->SetOnBeforeScroll(nullptr);
    FEngine->SetOnSelectObject(nullptr);
    FEngine->ClearSearchControls();
    FDocked->Clear();
}

TModulsuche::TSuchsatz *TModulsuche::Satz(THostForm *Form, QObject *TabSet, int TabIndex, int Text)
{
    // Each record lives as long as this object, and the dialog only holds the raw pointer. Records
    // are never removed individually, so every pointer handed out stays valid until destruction.
    FSaetze.push_back(std::make_unique<TSuchsatz>(TSuchsatz{Form, TabSet, TabIndex, Text}));
    return FSaetze.back().get();
}

TSearchRegion *TModulsuche::AddRegion(int RegionText, int FieldText, QTreeWidget *Tree, TControlList *List)
{
    // The region and its tree field both point at the module form, with no tab, so a match in the
    // tree only brings the module window forward.
    TSearchRegion *Region =
        FDialog->AddSearchRegion(LoadResourceText(RegionText), Tree, List, Satz(FForm, nullptr, -1, RegionText));
    FDialog->AddSearchField(Region, LoadResourceText(FieldText), Tree, Satz(FForm, nullptr, -1, FieldText));
    // A node the search stands on goes with its tree.
    QAbstractItemModel *Model = Tree->model();
    // Any reset or row removal in the tree forgets the current node if it belongs to this tree,
    // whether or not that node is among the removed rows.
    connect(Model, &QAbstractItemModel::modelAboutToBeReset, this, [this, Tree] { Forget(Tree); });
    connect(Model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this, Tree] { Forget(Tree); });
    return Region;
}

void TModulsuche::AddDockForm(TSearchRegion *Region, TDockForm *Form, TControlList *List)
{
    if (!Form)
        return;
    // Items without a control are skipped. Each kept item records its own place form when it has
    // one, else the dock form itself, together with the tab set and index to choose.
    for (const TFormSearchItem &Item : Form->SearchItems())
        if (Item.Control) {
            // Created with no form, because Form here is a THostForm while a field's window is any
            // QWidget. The form is filled in on the next line.
            auto *Record = Satz(nullptr, Item.Place.TabSet, Item.Place.TabIndex, 0);
            Record->Form = Item.Place.Form ? static_cast<QWidget *>(Item.Place.Form) : Form;
            FDialog->AddSearchField(Region, Item.Caption, Item.Control, Record);
        }
    FDocked->Watch(Form, List);
}

void TModulsuche::Forget(QTreeWidget *Tree)
{
    // Called before the rows go away, so the stored pointer never outlives its item.
    if (FSelectedNode && FSelectedNode->treeWidget() == Tree)
        FSelectedNode = nullptr;
}

void TModulsuche::SelectTreeNode(QTreeWidget *Tree, QTreeWidgetItem *Node)
{
    // A node is only chosen in the tree that owns it. Null arguments or a foreign node do nothing.
    if (!Tree || !Node || Node->treeWidget() != Tree)
        return;
    // Every ancestor is expanded first, so that scrollToItem can reach a node inside closed
    // branches.
    for (QTreeWidgetItem *Up = Node->parent(); Up; Up = Up->parent())
        Up->setExpanded(true);
    Tree->scrollToItem(Node);
    // The tree's listeners hear a new current node; an unchanged one is clicked.
    if (Tree->currentItem() != Node)
        Tree->setCurrentItem(Node);
    else
        emit Tree->itemClicked(Node, 0);
}

void TModulsuche::BeforeSearch()
{
    // A new search starts without a node. The page whose widget leads the region's control list is
    // brought to the front. OnPageShown is only called when that widget is one of the tab pages.
    FSelectedNode = nullptr;
    if (TSearchRegion *Region = FDialog->ActiveRegion())
        if (auto *List = Region->Container().As<TControlList>())
            if (const int Page = FPages->indexOf(List->First()); Page >= 0) {
                FPages->setCurrentIndex(Page);
                if (OnPageShown)
                    OnPageShown(Page);
            }
    if (OnBeforeSearch)
        OnBeforeSearch();
}

void TModulsuche::BeforeScroll(const TSearchItem &Sender, int Action)
{
    // A node searcher starting on a node of the region's tree: the node is
    // chosen, so that the docked windows show the node while it is searched.
    if (Action == saFirst || Action == saLast)
        if (TSearchRegion *Region = FDialog->ActiveRegion())
            if (auto *Node = Sender.As<QTreeWidgetItem>(); Node && Region->Control() &&
                                                             Node->treeWidget() == Region->Control()) {
                FSelectedNode = Node;
                SelectTreeNode(Node->treeWidget(), Node);
            }
    // Lets the chosen node and the docked windows repaint before the engine goes on walking.
    QCoreApplication::processEvents();
}

void TModulsuche::SelectObject(const TSearchItem &Sender)
{
    // Finds the first field of the active region whose control either is the match or holds it in
    // its search collection. The loop stops at that field, even when it has no record.
    if (OnSelecting)
        OnSelecting();
    if (TSearchRegion *Region = FDialog->ActiveRegion())
        for (const auto &[Name, Field] : Region->Items()) {
            QWidget *Control = Field->Control();
            if (!Control)
                continue;
            const TSearchItem Item(Control);
            if (!(Item == Sender) && !FEngine->InSearchCollection(Sender, Item))
                continue;
            if (const auto *Record = static_cast<const TSuchsatz *>(Field->Data())) {
                if (Record->Form) {
                    BringForward(Record->Form);
                    // The search dialog is raised after the field's window, so it stays in front
                    // of the window just brought forward.
                    if (TfmSearchDlg *Dialog = FDialog->SearchDlg())
                        Dialog->raise();
                }
                if (Record->TabSet)
                    ChooseTab(Record->TabSet, Record->TabIndex);
            }
            break;
        }
    // A match inside a tree node goes to OnNodeFound when that is set. Otherwise the node is
    // chosen again, so its listeners hear of it.
    if (QTreeWidgetItem *Node = FSelectedNode) {
        if (OnNodeFound)
            OnNodeFound(Node);
        else
            SelectTreeNode(Node->treeWidget(), Node);
    }
}
