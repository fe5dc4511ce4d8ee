/*
 * The options window: an outline of option nodes on the left and a page window on the right that
 * builds the page of the chosen node. The outline holds a fixed group of three built-in pages,
 * whose values live in the settings file, followed by the rows of the Optionsgliederung table with
 * their texts from the language database. Choosing a node, by click, key, bookmark or host
 * message, ends in NodeChosen, which sends a show message to the page window with either the node
 * key or a TRegistryData description built by RegistryData. The store callbacks in that
 * description check and write a value the moment the page reports a change, and refuse it through
 * a message when it cannot be stored. TfmOptionenDlg adds an Ok/Abbrechen/Hilfe row and runs the
 * window modally; every way out first stores what an edit still holds.
 */
#include "shell/Optionen.h"

#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/ComponentNames.h"
#include "core/DatabaseError.h"
#include "core/DatensicherungAutomatik.h"
#include "core/Field.h"
#include "core/KeloMessages.h"
#include "core/KeloWindowMessages.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "framework/BMTabSet.h"
#include "framework/Bilder.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloComCtrls.h"
#include "framework/KeloItemData.h"
#include "framework/KeloVarAVLTree.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "search/SearchTreeWalk.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Settings section of the database paths: the Path of the Datenbanken page and the section
// StoreDatabasePath writes.
const QString DatenbankenSection = QStringLiteral("Voreinstellungen\\Datenbanken");
// Settings section of the tips and the display size, written by StoreTipSetting and
// StoreDisplaySize.
const QString TippsSection = QStringLiteral("Voreinstellungen\\Tipps und Darstellung");
// As many as the backup dialog's spin box allows.
constexpr int MaxBackupsKept = 999;
// Each file name serves three roles on the Datenbanken page: the entry's Name, its value name in
// the settings, and the only file name a chosen path may end in.
const QString PictureFile = QStringLiteral("KeloPicture.db");
const QString DataFile = QStringLiteral("KeloData.db");

// Presses of Enter or Space in the outline choose the node as a click does.
class TChooseKeys : public QObject
{
public:
    // Parented to the tree, so it is destroyed with the tree unless the form's destructor deletes
    // it first.
    TChooseKeys(QTreeWidget *Tree, std::function<void()> OnChoose) : QObject(Tree), FOnChoose(std::move(OnChoose))
    {
        // The form's destructor finds the filter by this name.
        setObjectName(QStringLiteral("kelo_choose_keys"));
        Tree->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *Event) override
    {
        // Only key presses are looked at; every other event passes untouched.
        if (Event->type() == QEvent::KeyPress) {
            const int Key = static_cast<QKeyEvent *>(Event)->key();
            if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space)
                FOnChoose();
        }
        // The key is never consumed, so the tree still moves or expands as usual after the choice
        // has run.
        return false;
    }

private:
    std::function<void()> FOnChoose;
};

// Null for an item without data, such as a second node with an already used key, whose record
// AddNode removes; callers return early on null.
TOptionNode *NodeRecord(const QTreeWidgetItem *Node)
{
    return ItemDataAs<TOptionNode>(Node);
}

} // namespace

// Page 0's data: the controls the search treats as the page.
struct TfmOptionen::TPageData
{
    // Holds only the options tab; FControlList points into this list and must be cleared when the
    // data is freed.
    TControlList ControlList;
};

TfmOptionen::TfmOptionen(QWidget *Owner, const QString &DesignCaption) : THostForm(Owner, DesignCaption)
{
    setObjectName(QStringLiteral("fmOptionen"));
    setWindowTitle(LoadResourceText(71));
    setProperty("HelpContext", 127);
    // Design size; the dialog subclass adds 30 in height for its button row.
    resize(613, 371);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    pgcForm = new QTabWidget(this);
    pgcForm->setObjectName(QStringLiteral("pgcForm"));
    Layout->addWidget(pgcForm, 1);
    tabsOptionen = new QWidget(pgcForm);
    tabsOptionen->setObjectName(QStringLiteral("tabsOptionen"));
    auto *TabLayout = new QVBoxLayout(tabsOptionen);
    TabLayout->setContentsMargins(0, 0, 0, 0);
    auto *Splitter = new QSplitter(Qt::Horizontal, tabsOptionen);
    Splitter->setObjectName(QStringLiteral("splOptionen"));
    Splitter->setChildrenCollapsible(false);
    TabLayout->addWidget(Splitter);
    pnlOptionen = new QWidget(Splitter);
    pnlOptionen->setObjectName(QStringLiteral("pnlOptionen"));
    // Starting width of the outline panel; FitOutlineWidth later sets its minimum.
    pnlOptionen->resize(215, 300);
    auto *PanelLayout = new QVBoxLayout(pnlOptionen);
    PanelLayout->setContentsMargins(2, 2, 2, 2);
    PanelLayout->setSpacing(2);
    trvOptionen = new QTreeWidget(pnlOptionen);
    trvOptionen->setObjectName(QStringLiteral("trvOptionen"));
    trvOptionen->setHeaderHidden(true);
    PanelLayout->addWidget(trvOptionen, 1);
    auto *Marks = new QHBoxLayout;
    Marks->setSpacing(2);
    bmtsBMOptionen = new TBMTabSet(pnlOptionen);
    bmtsBMOptionen->setObjectName(QStringLiteral("bmtsBMOptionen"));
    // Bookmarks are kept in the placement settings file under "Optionen", keyed by node key.
    bmtsBMOptionen->SetRegistryKey(QStringLiteral("Optionen"));
    bmtsBMOptionen->SetSettingsFile(PlacementSettingsFile());
    tbtnBMOptionen = new QToolButton(pnlOptionen);
    tbtnBMOptionen->setObjectName(QStringLiteral("tbtnBMOptionen"));
    tbtnBMOptionen->setText(QStringLiteral("+"));
    tbtnBMOptionen->setToolTip(QStringLiteral("Lesezeichen setzen oder entfernen"));
    // Enabled by NodeChosen once a node with a record has been chosen.
    tbtnBMOptionen->setEnabled(false);
    Marks->addWidget(tbtnBMOptionen);
    Marks->addWidget(bmtsBMOptionen, 1);
    PanelLayout->addLayout(Marks);
    pgcOptionen = new THostPageControl(Splitter);
    pgcOptionen->setObjectName(QStringLiteral("Optionen"));
    // A page is drawn at fixed positions: the outline gives way, never the page.
    pgcOptionen->SetKeepPageMinimumWidth(true);
    Splitter->addWidget(pnlOptionen);
    Splitter->addWidget(pgcOptionen);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    pgcForm->addTab(tabsOptionen, QStringLiteral("&Optionen"));

    // 1. The index frees the node records when nodes go.
    FIdx = std::make_unique<TTreeIndex>(trvOptionen);
    // Set before any node is added, so every record handed to the index is deleted by this
    // callback and by nothing else.
    FIdx->OnDeletion = [](TVarAVLTree *, void *Data) { delete static_cast<TOptionNode *>(Data); };
    // 2. Page 0's data.
    auto *Page = new TPageData;
    Page->ControlList.Add(tabsOptionen);
    // A raw pointer into page 0's data; FreePageData nulls it when that data is freed.
    FControlList = &Page->ControlList;
    // Page 0's data now belongs to the form's data store and is freed through FreePageData.
    AddData(0, Page);
    // 3. The page window.
    FDockForms = new TfmKeloOptionen(this, pgcOptionen, pnlOptionen);
    // 4. Searching the outline.
    FSearchEngine = new TSearchEngine(this);
    FSearchEngine->SetMessageBOF(LoadResourceText(84));
    FSearchEngine->SetMessageEOF(LoadResourceText(85));
    FSearchDialog = new TSearchDialog(this);
    FSearchDialog->SetSearchEngine(FSearchEngine);
    FSearchDialog->SetRegistryKey(QStringLiteral("Suchbegriffe\\Hilfe"));
    FSearchDialog->SetSettingsFile(PlacementSettingsFile());
    // Every search dialog form, when it is created, takes its component texts from the data module
    // if one exists.
    FSearchDialog->OnCreateDlg = [](TfmSearchDlg *Form) {
        if (TADODatenModule *Daten = ADODatenModule())
            SetComponents(*Daten, Form);
    };
    // The outline is searched together with the controls in page 0's list.
    TSearchRegion *Region = FSearchDialog->AddSearchRegion(LoadResourceText(71), trvOptionen, FControlList);
    FSearchDialog->AddSearchField(Region, LoadResourceText(112), trvOptionen);
    SetSearchDialog(FSearchDialog);

    // A click on another node raises both signals, so NodeChosen can run twice for one click; the
    // second run only repeats the show message.
    connect(trvOptionen, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Current) { NodeChosen(Current); });
    connect(trvOptionen, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Node) { NodeChosen(Node); });
    // Enter and Space choose the current node even when it is already current, which
    // currentItemChanged alone would not report.
    new TChooseKeys(trvOptionen, [this] { NodeChosen(trvOptionen->currentItem()); });
    // A bookmark's caption is its node's text; a bookmarked key that has no node in this outline
    // is cancelled.
    bmtsBMOptionen->OnGetTab = [this](TBMTabSet *, int Key, QString &Tab, bool &Cancel) {
        if (QTreeWidgetItem *Node = FIdx->GetTreeNode(Key))
            Tab = Node->text(0);
        else
            Cancel = true;
    };
    connect(bmtsBMOptionen, &TBMTabSet::TabSelected, this, [this](int Index) { BookmarkChosen(Index); });
    connect(tbtnBMOptionen, &QToolButton::clicked, this, [this] { ToggleBookmark(); });

    // 5. The outline shows its first page; a stored bookmark wins.
    BuildOutline();
    // Bookmarks are restored only once the outline exists, so a selected bookmark can find its
    // node.
    bmtsBMOptionen->SetTabs();
    SetOutlineImageSize();
    if (TADODatenModule *Daten = ADODatenModule())
        SetComponents(*Daten, this);
    // Assigned last, after the data module has set its texts on the finished controls.
    FinishCreation();
}

TfmOptionen::~TfmOptionen()
{
    // The tree and the tab set outlive this part of the window while they are
    // destroyed; what they signal then must not reach it.
    disconnect(trvOptionen, nullptr, this, nullptr);
    // Signals from the tab set would otherwise reach BookmarkChosen and SelectNode while the form
    // is being torn down.
    disconnect(bmtsBMOptionen, nullptr, this, nullptr);
    // The key filter's callback captures this form; removing it keeps keys the tree still receives
    // from reaching NodeChosen.
    delete trvOptionen->findChild<QObject *>(QStringLiteral("kelo_choose_keys"), Qt::FindDirectChildrenOnly);
    // The search engine drops its references to controls that are about to be destroyed.
    if (FSearchEngine)
        FSearchEngine->ClearSearchControls();
    // The index frees the records while the nodes still exist.
    FIdx->Clear();
    // Frees page 0's data through FreePageData, which also nulls FControlList.
    ClearData();
}

// Receives the data stored with AddData; null data is ignored.
void TfmOptionen::FreePageData(void *Data)
{
    auto *Page = static_cast<TPageData *>(Data);
    if (Page == static_cast<void *>(nullptr))
        return;
    // Keeps FControlList from dangling once page 0's list goes.
    if (FControlList == &Page->ControlList)
        FControlList = nullptr;
    delete Page;
}

void TfmOptionen::closeEvent(QCloseEvent *Event)
{
    // An edit or memo that still has the focus would otherwise lose its value when the window
    // closes.
    if (FDockForms)
        FDockForms->StorePending();
    THostForm::closeEvent(Event);
}

// A parent key of 0, or one not yet in the index, places the node at the top: ParentKey 5 with no
// node 5 gives a top-level node. Kind greater than 0 gets image 1, else image 0.
QTreeWidgetItem *TfmOptionen::AddNode(int Key, int ParentKey, int Kind, const QString &Text)
{
    QTreeWidgetItem *Parent = ParentKey ? FIdx->GetTreeNode(ParentKey) : nullptr;
    auto *Node = Parent ? new QTreeWidgetItem(Parent, QStringList(Text)) : new QTreeWidgetItem(trvOptionen, QStringList(Text));
    // The record owns Key, ParentKey and Kind; the node carries it as item data.
    auto *Record = new TOptionNode{Key, ParentKey, Kind};
    SetItemData(Node, Record);
    if (TBilderModule *Bilder = BilderModule())
        Node->setIcon(0, Bilder->OptionImages().Icon(Kind > 0 ? 1 : 0));
    // A second row with a key already used adds a node but not into the
    // index, which keeps the first; its record goes with the node.
    if (FIdx->GetTreeNode(Key)) {
        delete Record;
        SetItemData(Node, static_cast<void *>(nullptr));
    } else {
        // Only an indexed node can be found by SelectNode, bookmarks or the show message.
        FIdx->Add(Key, Node);
    }
    return Node;
}

// Signals are blocked while nodes are added, so no node is chosen until the final SelectNode; the
// built-in group comes first, the database rows follow.
void TfmOptionen::BuildOutline()
{
    const QSignalBlocker Blocker(trvOptionen);
    trvOptionen->setUpdatesEnabled(false);
    AddNode(VoreinstellungenKey, 0, OptionNodeGroup, LoadResourceText(74));
    AddNode(DatenbankenKey, VoreinstellungenKey, OptionNodeBuiltInPage, LoadResourceText(72));
    AddNode(DatensicherungKey, VoreinstellungenKey, OptionNodeBuiltInPage, QStringLiteral("Datensicherung"));
    AddNode(TippsKey, VoreinstellungenKey, OptionNodeBuiltInPage, LoadResourceText(73));
    int First = 0;
    TADODatenModule *Daten = ADODatenModule();
    // Without a connection the outline has only the built-in group, and the Datenbanken page is
    // chosen.
    if (Daten && Daten->Connected()) {
        try {
            // The texts are matched by key: a page without a text row (or a
            // text row without its page) must not shift the texts of the rest.
            QHash<int, QString> Texts;
            // Texts come from the language database, the structure from the data database; each is
            // read completely before the next query.
            TADOQuery TextRows(&Daten->ADOCKeloLng());
            TextRows.SetSQL(QStringLiteral("SELECT Optionsgliederungsangaben.OptionsgliederungsID, "
                                           "Optionsgliederungsangaben.Text FROM Optionsgliederungsangaben ORDER BY 1"));
            TextRows.Open();
            for (TextRows.First(); !TextRows.Eof(); TextRows.Next())
                Texts.insert(TextRows.Fields(0)->AsInteger(), TextRows.Fields(1)->AsString());
            TextRows.Close();
            TADOQuery Rows(&Daten->ADOCKeloDaten());
            Rows.SetSQL(QStringLiteral("SELECT Optionsgliederung.OptionsgliederungsID, Optionsgliederung.ParentID, "
                                       "Optionsgliederung.Option FROM Optionsgliederung ORDER BY 1"));
            Rows.Open();
            for (Rows.First(); !Rows.Eof(); Rows.Next()) {
                // Example: row 7 with ParentID 3 goes under node 3 when 3 was added earlier; with
                // ParentID 7 or 9 it goes to the top. A key without a text row is shown as its
                // number, such as "12".
                const int Key = Rows.Fields(0)->AsInteger();
                const int ParentKey = Rows.Fields(1)->AsInteger();
                const bool IsPage = Rows.Fields(2)->AsBoolean();
                // A parent must come first; a row pointing at itself or a later row sits at the top.
                AddNode(Key, ParentKey < Key ? ParentKey : 0, IsPage ? OptionNodeDatabasePage : OptionNodeGroup,
                        Texts.value(Key, QString::number(Key)));
                // Rows come in key order, so First is the smallest key read.
                if (!First)
                    First = Key;
            }
            Rows.Close();
        } catch (const EDatabaseError &Error) {
            // Nodes added before the error stay, and First may already point at one of them.
            MessageDialog(Error.message(), mtError, mbOK, 0);
        }
    }
    trvOptionen->expandAll();
    trvOptionen->setUpdatesEnabled(true);
    // Measured after updates are enabled again and all nodes are expanded, so nested entries are
    // measured with their indentation.
    FitOutlineWidth();
    // The first database page if there is one, else the Datenbanken page; SelectNode does nothing
    // for an unknown key.
    SelectNode(First ? First : DatenbankenKey);
}

void TfmOptionen::SetOutlineImageSize()
{
    if (TBilderModule *Bilder = BilderModule())
        trvOptionen->setIconSize(QSize(Bilder->OptionImages().Width(), Bilder->OptionImages().Height()));
}

void TfmOptionen::DoNotify(TMessage &Message)
{
    THostForm::DoNotify(Message);
    // Only the display-change notification with no message key renews pictures and width; every
    // message first goes to the base.
    if (MessageKey(Message.WParam) != MK_NONE || Message.LParam != NC_DISPLAYCHANGED)
        return;
    // The nodes keep the pictures they were given; those of the new size
    // replace them.
    if (TBilderModule *Bilder = BilderModule())
        for (QTreeWidgetItemIterator It(trvOptionen); *It; ++It)
            if (const TOptionNode *Record = NodeRecord(*It))
                (*It)->setIcon(0, Bilder->OptionImages().Icon(Record->Kind > 0 ? 1 : 0));
    SetOutlineImageSize();
    // The tree hears of the application's new font only from the event
    // loop; measured now, the entries would still have the old letters.
    QTimer::singleShot(0, this, [this] { FitOutlineWidth(); });
}

// The width is measured by the view, not computed from the texts, so style and font changes are
// followed without knowing them here.
void TfmOptionen::FitOutlineWidth()
{
    // Every entry whole ("Anrede und Versicherung", "Bankverbindung und
    // Steuer", …) in the font of the display size: the panel may grow the
    // dialog beyond its design width, never cut an entry to "…". The view
    // measures its entries itself (indentation, branch, icon, margins of the
    // style) when its only column is fitted to them.
    QHeaderView *Header = trvOptionen->header();
    // With stretching on, the column would report the view's width instead of its contents.
    Header->setStretchLastSection(false);
    trvOptionen->resizeColumnToContents(0);
    const int Widest = trvOptionen->columnWidth(0);
    Header->setStretchLastSection(true);
    const QMargins Margins = pnlOptionen->layout()->contentsMargins();
    // Example: widest entry 180, frame 1 on each side, scroll bar 16, margins 2 and 2 gives a
    // minimum of 202, so a vertical scroll bar never covers text.
    pnlOptionen->setMinimumWidth(Widest + 2 * trvOptionen->frameWidth()
                                 + trvOptionen->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + Margins.left()
                                 + Margins.right());
}

// Returns false for a key without a node. The selection moves with signals blocked, so NodeChosen
// runs exactly once here, even when the node was already current.
bool TfmOptionen::SelectNode(int Key)
{
    QTreeWidgetItem *Node = FIdx->GetTreeNode(Key);
    if (!Node)
        return false;
    if (trvOptionen->currentItem() != Node) {
        const QSignalBlocker Blocker(trvOptionen);
        SearchTree::SelectTreeNode(trvOptionen, Node);
    }
    NodeChosen(Node);
    return true;
}

// Nodes without a record are ignored. The bookmark button shows a minus when the node is
// bookmarked and a plus otherwise.
void TfmOptionen::NodeChosen(QTreeWidgetItem *Node)
{
    const TOptionNode *Record = NodeRecord(Node);
    if (!Record)
        return;
    tbtnBMOptionen->setEnabled(true);
    bmtsBMOptionen->SetTabIndex(bmtsBMOptionen->Index(Record->Key));
    tbtnBMOptionen->setText(bmtsBMOptionen->Index(Record->Key) >= 0 ? QStringLiteral("\u2212") : QStringLiteral("+"));
    if (Record->Kind == OptionNodeDatabasePage) {
        WindowMessage(WM_HOSTMESSAGE, WPARAM(Record->Kind | MA_SHOW), Record->Key);
    } else if (Record->Kind == OptionNodeBuiltInPage) {
        // A path still in its edit is stored under the page it was typed on.
        if (Record->Key != FDockForms->OptionsgliederungsID())
            FDockForms->StorePending();
        // Held in a member: the page receives a pointer to it, and StoreDatabasePath later looks
        // its entries up here, so the pending store above must run before it is replaced.
        FRegistryData = RegistryData(Record->Key);
        WindowMessage(WM_HOSTMESSAGE, WPARAM(Record->Kind | MA_SHOW), RecordParam(&FRegistryData));
    } else {
        // A grouping node keeps the page shown.
        WindowMessage(WM_HOSTMESSAGE, MA_SHOW, 0);
    }
}

LRESULT TfmOptionen::WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam)
{
    // Show requests for outline nodes are handled here and go no further; everything else goes to
    // the base form.
    if (Msg == WM_HOSTMESSAGE && MessageKey(WParam) == MK_GLIEDERUNGSKNOTEN && MessageAction(WParam) == MA_SHOW) {
        TMessage Message{Msg, WParam, LParam, 0};
        DoShowObject(Message);
        return 0;
    }
    return THostForm::WindowMessage(Msg, WParam, LParam);
}

// The message's LParam is a node key; a request for the node already current does nothing, and an
// unknown key is ignored by SelectNode.
void TfmOptionen::DoShowObject(TMessage &Message)
{
    if (MessageKey(Message.WParam) != MK_GLIEDERUNGSKNOTEN)
        return;
    const TOptionNode *Current = NodeRecord(trvOptionen->currentItem());
    if (!Current || Current->Key != Message.LParam)
        SelectNode(static_cast<int>(Message.LParam));
}

// Describes a built-in page by key; any other key gives a description with an empty path and no
// controls. Each entry reads: kind, name, left, top, width, height, change handler, value name,
// default.
TRegistryData TfmOptionen::RegistryData(int Key)
{
    TRegistryData Data;
    Data.RegistryID = Key;
    // Defaults are the files of those names in the data module's data folder; without a data
    // module only the bare names.
    if (Key == DatenbankenKey) {
        TADODatenModule *Daten = ADODatenModule();
        const QString Folder = Daten ? Daten->DataFolder() : QString();
        Data.Path = DatenbankenSection;
        const auto Store = [this](QWidget *Sender) { StoreDatabasePath(Sender); };
        Data.Entries = {
            {QStringLiteral("TFileName"), PictureFile, 9, 24, 348, 21, Store, PictureFile, Folder + PictureFile},
            {QStringLiteral("TFileName"), DataFile, 9, 84, 348, 21, Store, DataFile, Folder + DataFile},
            {QStringLiteral("TDatenquelle"), QStringLiteral("Datenquelle"), 9, 142, 348, 165,
             [this](QWidget *) { FConnectionChanged = true; }, QStringLiteral("Datenquelle"), QString()},
        };
    } else if (Key == DatensicherungKey) {
        // The very values the automatic backup and the backup dialog read.
        Data.Path = Datensicherung::AutoAbschnitt;
        const auto Store = [this](QWidget *Sender) { StoreBackupSetting(Sender); };
        const QString Automatisch = QStringLiteral("Automatisch");
        Data.Entries = {
            {QStringLiteral("TFolderName"), QStringLiteral("Ordner f\u00FCr die Datensicherung"), 9, 24, 348, 21, Store,
             QStringLiteral("Ordner"), QString()},
            {QStringLiteral("TRadioButton"), QStringLiteral("Nie"), 24, 110, 115, 17, Store, Automatisch,
             QStringLiteral("1, 0")},
            {QStringLiteral("TRadioButton"), QStringLiteral("T\u00E4glich"), 24, 130, 115, 17, Store, Automatisch,
             QStringLiteral("0, 1")},
            {QStringLiteral("TRadioButton"), QStringLiteral("W\u00F6chentlich"), 24, 150, 115, 17, Store, Automatisch,
             QStringLiteral("0, 2")},
            {QStringLiteral("TEdit"), QStringLiteral("Sicherungen behalten"), 217, 110, 60, 21, Store,
             QStringLiteral("Behalten"), QString::number(Datensicherung::TAutoEinstellungen().Behalten)},
        };
    } else if (Key == TippsKey) {
        Data.Path = TippsSection;
        const auto Tip = [this](QWidget *Sender) { StoreTipSetting(Sender); };
        const auto Size = [this](QWidget *Sender) { StoreDisplaySize(Sender); };
        const QString Komponenten = QStringLiteral("Komponenten");
        Data.Entries = {
            {QStringLiteral("TCheckBox"), QStringLiteral("Symbolleiste"), 24, 44, 135, 17, Tip,
             QStringLiteral("Symbolleiste"), QStringLiteral("1")},
            {QStringLiteral("TCheckBox"), QStringLiteral("Screentipps"), 24, 24, 135, 17, Tip,
             QStringLiteral("Screentipps"), QStringLiteral("1")},
            {QStringLiteral("TRadioButton"), QStringLiteral("Klein"), 217, 44, 115, 17, Size, Komponenten,
             QStringLiteral("1, 1")},
            {QStringLiteral("TRadioButton"), QStringLiteral("Mittel"), 217, 64, 115, 17, Size, Komponenten,
             QStringLiteral("0, 2")},
            {QStringLiteral("TRadioButton"), QStringLiteral("Gro\u00DF"), 217, 84, 115, 17, Size, Komponenten,
             QStringLiteral("0, 3")},
        };
    }
    return Data;
}

// An unchanged text does nothing, so leaving the field again after a refusal or a store writes
// nothing. Checks run in order: file exists, file name fits the row, the database opens; only then
// is the path written.
void TfmOptionen::StoreDatabasePath(QWidget *Sender)
{
    auto *Edit = qobject_cast<QLineEdit *>(Sender);
    if (!Edit || Edit->text() == Edit->property("kelo_shown_text").toString())
        return;
    const TRegistryEntry *Entry = nullptr;
    // Matched by control name; with two entries of the same name the last one wins.
    for (const TRegistryEntry &Candidate : std::as_const(FRegistryData.Entries))
        if (ComponentTexts::ValidComponentName(Candidate.Name) == Edit->objectName())
            Entry = &Candidate;
    if (!Entry)
        return;
    const QString Shown = Edit->property("kelo_shown_text").toString();
    const QString Path = QDir::fromNativeSeparators(Edit->text().trimmed());
    // The old path is shown again before any message, so that the focus
    // change of the message box finds nothing left to store.
    auto Refuse = [&](const QString &Message) {
        Edit->setText(Shown);
        MessageDialog(Message, mtError, mbOK, 0);
    };
    if (!QFileInfo(Path).isFile()) {
        Refuse(QStringLiteral("%1: Die Datei \u201E%2\u201C gibt es nicht; der bisherige Pfad bleibt.")
                   .arg(Entry->Key, QDir::toNativeSeparators(Path)));
        return;
    }
    // Only a database of ours of the row's kind may take the place: a copy of
    // the picture database under the practice data's row would connect and
    // then fail at every query.
    if (QFileInfo(Path).fileName().compare(Entry->Key, Qt::CaseInsensitive) != 0) {
        Refuse(QStringLiteral("%1 kann nicht verbunden werden.\nFalsche Datenbank oder falsche Version.")
                   .arg(QFileInfo(Path).fileName()));
        return;
    }
    if (TADODatenModule *Daten = ADODatenModule()) {
        // A connection of its own opened and closed again, only to prove the file can be used; the
        // application's connection is not touched.
        TADOConnection Probe;
        if (!Daten->OpenDatabase(Probe, Path, nullptr)) {
            // The data module has told why.
            Edit->setText(Shown);
            return;
        }
        Probe.Close();
    }
    try {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(DatenbankenSection, true);
        Registry.WriteString(Entry->Key, Path);
    } catch (const ESettingsWriteError &Error) {
        Refuse(Error.message());
        return;
    }
    // The stored path is shown in native form and becomes the new unchanged text.
    Edit->setText(QDir::toNativeSeparators(Path));
    Edit->setProperty("kelo_shown_text", Edit->text());
    // Marks that the stored connection differs from the one in use.
    FConnectionChanged = true;
}

// The value name is the box's object name, not the entry's Key; for both check boxes the Name and
// Key are the same text.
void TfmOptionen::StoreTipSetting(QWidget *Sender)
{
    auto *Box = qobject_cast<QCheckBox *>(Sender);
    if (!Box)
        return;
    // The assistant's visibility level ("Assistenz" + hints shown) has no
    // assistant to go to yet; the main window applies the setting itself.
    try {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(TippsSection, true);
        Registry.WriteBool(Box->objectName(), Box->isChecked());
    } catch (const ESettingsWriteError &Error) {
        MessageDialog(Error.message(), mtError, mbOK, 0);
    }
}

// Reads the whole backup setting, changes the one field the sender stands for, and writes all of
// it back, so other fields keep their stored values.
void TfmOptionen::StoreBackupSetting(QWidget *Sender)
{
    if (!Sender || !FDockForms)
        return;
    const QString File = PlacementSettingsFile();
    Datensicherung::TAutoEinstellungen Auto = Datensicherung::LiesAutoEinstellungen(File);
    auto *Edit = qobject_cast<QLineEdit *>(Sender);
    if (Edit && Edit->text() == Edit->property("kelo_shown_text").toString())
        return;
    bool FolderStored = false;
    if (auto *Button = qobject_cast<QRadioButton *>(Sender)) {
        // The button that was unchecked also reports its change; only the newly checked one
        // stores.
        if (!Button->isChecked())
            return;
        const int Tag = Button->property("Tag").toInt();
        Auto.Automatik = Tag == 1   ? Datensicherung::TAutomatik::Taeglich
                         : Tag == 2 ? Datensicherung::TAutomatik::Woechentlich
                                    : Datensicherung::TAutomatik::Nie;
    } else if (Edit && Edit->property("kelo_option_kind").toString() == QLatin1String("TFolderName")) {
        const QString Folder = QDir::fromNativeSeparators(Edit->text().trimmed());
        // An empty folder is refused rather than stored, which would leave the automatic backup
        // without a target.
        if (Folder.isEmpty()) {
            FDockForms->Refuse(Edit, QStringLiteral("Bitte w\u00E4hlen Sie einen Ordner; der gespeicherte Ordner bleibt."));
            return;
        }
        if (!QFileInfo(Folder).isDir()) {
            FDockForms->Refuse(Edit, QStringLiteral("Den Ordner \u201E%1\u201C gibt es nicht; der gespeicherte Ordner "
                                                    "bleibt.")
                                         .arg(QDir::toNativeSeparators(Folder)));
            return;
        }
        // Stored as an absolute path, so a relative entry does not depend on the working
        // directory.
        Auto.Ordner = QFileInfo(Folder).absoluteFilePath();
        FolderStored = true;
    } else if (Edit) {
        bool Ok = false;
        const int Count = Edit->text().trimmed().toInt(&Ok);
        // Example: "0", "1000" and "zehn" are refused; " 007 " is stored as 7.
        if (!Ok || Count < 1 || Count > MaxBackupsKept) {
            FDockForms->Refuse(Edit, QStringLiteral("\u201E%1\u201C ist nicht zul\u00E4ssig. Bitte geben Sie eine ganze "
                                                    "Zahl von 1 bis %2 ein; der gespeicherte Wert bleibt.")
                                         .arg(Edit->text().trimmed())
                                         .arg(MaxBackupsKept));
            return;
        }
        Auto.Behalten = Count;
    } else {
        return;
    }
    try {
        Datensicherung::SchreibeAutoEinstellungen(File, Auto);
    } catch (const ESettingsWriteError &Error) {
        // An edit shows its stored value again through Refuse; a radio button has nothing of its
        // own to restore.
        if (Edit)
            FDockForms->Refuse(Edit, Error.message());
        else
            MessageDialog(Error.message(), mtError, mbOK, 0);
        return;
    }
    if (Edit) {
        // The edit shows the value as stored, such as "7" for " 007 ", and that text becomes the
        // unchanged text.
        Edit->setText(FolderStored ? QDir::toNativeSeparators(Auto.Ordner) : QString::number(Auto.Behalten));
        Edit->setProperty("kelo_shown_text", Edit->text());
    }
    // Without a folder the automatic backup would never run, and nobody would notice.
    if (!Edit && Auto.Automatik != Datensicherung::TAutomatik::Nie && Auto.Ordner.isEmpty())
        MessageDialog(QStringLiteral("Die automatische Datensicherung l\u00E4uft erst, wenn ein Ordner f\u00FCr die "
                                     "Datensicherung gew\u00E4hlt ist."),
                      mtWarning, mbOK, 0);
}

// The radio buttons of one frame share a parent; whichever of them reports, the checked one's tag
// is written, such as 2 for Mittel.
void TfmOptionen::StoreDisplaySize(QWidget *Sender)
{
    QWidget *Panel = Sender ? Sender->parentWidget() : nullptr;
    if (!Panel)
        return;
    for (QRadioButton *Button : Panel->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!Button->isChecked())
            continue;
        try {
            TStdRegistry Registry(PlacementSettingsFile());
            Registry.OpenKey(TippsSection, true);
            Registry.WriteInteger(QStringLiteral("Komponenten"), Button->property("Tag").toInt());
        } catch (const ESettingsWriteError &Error) {
            MessageDialog(Error.message(), mtError, mbOK, 0);
            return;
        }
        // Marks that the window's display size should follow the new stored value.
        FComponentSizeChanged = true;
    }
}

// Adds the current node as a bookmark and selects its tab, or removes it; then the button caption
// shows the new state.
void TfmOptionen::ToggleBookmark()
{
    const TOptionNode *Record = NodeRecord(trvOptionen->currentItem());
    if (!Record)
        return;
    if (bmtsBMOptionen->Index(Record->Key) >= 0) {
        bmtsBMOptionen->DeleteKey(Record->Key);
    } else {
        bmtsBMOptionen->SetTabIndex(bmtsBMOptionen->AddKey(Record->Key));
    }
    tbtnBMOptionen->setText(bmtsBMOptionen->Index(Record->Key) >= 0 ? QStringLiteral("\u2212") : QStringLiteral("+"));
}

void TfmOptionen::BookmarkChosen(int Index)
{
    // A negative key means no tab; choosing the tab of the current node does nothing.
    const int Key = bmtsBMOptionen->Key(Index);
    const TOptionNode *Record = NodeRecord(trvOptionen->currentItem());
    if (Key >= 0 && (!Record || Record->Key != Key))
        SelectNode(Key);
}

// --- TfmOptionenDlg ------------------------------------------------------------

TfmOptionenDlg::TfmOptionenDlg(QWidget *Owner) : TfmOptionen(Owner, QStringLiteral("Optionen"))
{
    setObjectName(QStringLiteral("fmOptionenDlg"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Sizes of the button row follow the magnification, rounded up: at 1.25 the row is 38 high,
    // each button 94 by 28.
    const double M = BilderModule() ? BilderModule()->Magnification() : 1.0;
    const auto Scaled = [M](int Value) { return int(std::ceil(Value * M)); };
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(Scaled(30));
    auto *Row = new QHBoxLayout(pnlButtons);
    Row->setContentsMargins(2, 4, Scaled(2), 4);
    Row->setSpacing(Scaled(6));
    Row->addStretch();
    auto Button = [&](const char *Name, const QString &Caption, const QString &Hint) {
        auto *B = new QPushButton(Caption, pnlButtons);
        B->setObjectName(QString::fromLatin1(Name));
        B->setFixedSize(Scaled(75), Scaled(22));
        B->setToolTip(Hint);
        Row->addWidget(B);
        return B;
    };
    btnOk = Button("btnOk", QStringLiteral("Ok"), QStringLiteral("\u00C4nderungen \u00FCbernehmen"));
    btnOk->setDefault(true);
    btnAbbrechen =
        Button("btnAbbrechen", QStringLiteral("Abbrechen"), QStringLiteral("\u00C4nderungen nicht \u00FCbernehmen"));
    btnHilfe = Button("btnHilfe", QStringLiteral("&Hilfe"),
                      QStringLiteral("Allgemeine Hilfe zur Bedienung des Formulars"));
    // Added below the tab widget in the base form's layout; the window is 30 higher than the base
    // design.
    layout()->addWidget(pnlButtons);
    resize(613, 401);
    // Both buttons only close: every change is stored already.
    connect(btnOk, &QPushButton::clicked, this, [this] { Done(mrOk); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { Done(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(property("HelpContext").toInt());
    });
    // Called again because the button row did not exist when the base constructor gave out texts.
    if (TADODatenModule *Daten = ADODatenModule())
        SetComponents(*Daten, this);
}

TfmOptionenDlg::~TfmOptionenDlg() = default;

// Stores again after the modal loop ends, covering every way the loop can end besides Done.
int TfmOptionenDlg::ShowModal()
{
    const int Result = FModal.Exec(*this);
    PageWindow()->StorePending();
    return Result;
}

void TfmOptionenDlg::Done(int Result)
{
    // What an edit still holds is stored before the dialog goes.
    PageWindow()->StorePending();
    // Ends the modal loop with Ok or Cancel; both results leave the stored values as they are.
    FModal.Done(Result);
}

void TfmOptionenDlg::closeEvent(QCloseEvent *Event)
{
    // Closing the window frame while the loop runs becomes a cancel through Done, so pending edits
    // are stored and the loop ends normally.
    if (FModal.Running()) {
        Event->ignore();
        Done(mrCancel);
        return;
    }
    TfmOptionen::closeEvent(Event);
}
