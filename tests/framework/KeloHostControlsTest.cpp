/*
 * Checks the host controls. Tree and list views resolve the item under a popup point to a node, a
 * key taken from the item's data and its text. The section also covers the help cursor and the
 * expand button, and LoadTree, which builds a tree from a catalog source and the keys in a
 * dataset's rows. The remaining tests cover the splitter position helpers, a DB grid that paints
 * through OnDrawCell, the host page control's tab bar drawing and its narrowing with "…" and tips,
 * and a dock bar that returns to its host. Each fixture builds a small widget tree, shows it and
 * processes events so that geometry exists before points and rectangles are read.
 */
#include "framework/KeloComCtrls.h"
#include "framework/KeloDBGrids.h"
#include "framework/KeloItemData.h"
#include "framework/KeloVarAVLTree.h"

#include "core/MemoryDataSet.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Record attached to items with SetItemData; its ID is what ItemDataKey and ActiveID report.
struct TEntry
{
    int ID;
};

// Group nodes carry image 1, entries image 6; the index base is 3.
class TreeViewTest : public ::testing::Test
{
protected:
    // Entry and Bare are children of Group, and Bare carries no data; showing and processing
    // events lays the tree out so that visualItemRect yields real positions.
    TreeViewTest()
    {
        Tree.SetIndexBase(3);
        Tree.resize(300, 300);
        Group = new QTreeWidgetItem(&Tree, {QStringLiteral("Leere-Muster")});
        Tree.SetNodeImage(Group, 1);
        // The records are fixture members, so the addresses given to the items stay valid as long
        // as the tree exists.
        SetItemData(Group, &GroupRecord);
        Entry = new QTreeWidgetItem(Group, {QStringLiteral("Qi-Mangel")});
        Tree.SetNodeImage(Entry, 6);
        SetItemData(Entry, &EntryRecord);
        Bare = new QTreeWidgetItem(Group, {QStringLiteral("Ohne Daten")});
        Tree.SetNodeImage(Bare, 6);
        Tree.expandAll();
        Tree.show();
        QApplication::processEvents();
    }

    // Centre of the item's rectangle in viewport coordinates, the point used for popups and mouse
    // moves.
    QPoint At(QTreeWidgetItem *Item) { return Tree.visualItemRect(Item).center(); }

    TAVLTreeView Tree;
    TEntry GroupRecord{10};
    TEntry EntryRecord{42};
    QTreeWidgetItem *Group;
    QTreeWidgetItem *Entry;
    QTreeWidgetItem *Bare;
};

// A popup over an entry fires OnPopup once with the tree as sender and sets the active node, its
// key 42 from EntryRecord and its text.
TEST_F(TreeViewTest, PopupOverAnEntryGivesNodeAndKey)
{
    int Popups = 0;
    Tree.OnPopup = [&](TAVLTreeView *Sender) {
        ++Popups;
        EXPECT_EQ(Sender, &Tree);
    };
    Tree.PopupAt(At(Entry), false);
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(Tree.ActiveNode(), Entry);
    EXPECT_EQ(Tree.ActiveID(), 42);
    EXPECT_EQ(Tree.ActiveText(), QStringLiteral("Qi-Mangel"));
}

// Group carries record 10 yet reports 0, and Bare has no record at all; both still become the
// active node.
TEST_F(TreeViewTest, PopupOverAGroupOrANodeWithoutDataGivesNoKey)
{
    Tree.PopupAt(At(Group), false);
    EXPECT_EQ(Tree.ActiveNode(), Group);
    EXPECT_EQ(Tree.ActiveID(), 0);
    Tree.PopupAt(At(Bare), false);
    EXPECT_EQ(Tree.ActiveNode(), Bare);
    EXPECT_EQ(Tree.ActiveID(), 0);
}

// The point lies below the three rows of this 300 pixel tree, so a popup there clears the node set
// by the first popup.
TEST_F(TreeViewTest, PopupOverEmptySpaceClearsTheActiveNode)
{
    Tree.PopupAt(At(Entry), false);
    Tree.PopupAt(QPoint(150, 290), false);
    EXPECT_EQ(Tree.ActiveNode(), nullptr);
    EXPECT_EQ(Tree.ActiveID(), 0);
    EXPECT_EQ(Tree.ActiveText(), QString());
}

// Over an entry the viewport gets a bitmap cursor with HelpCursor's hot spot; over a group it
// falls back to the arrow.
TEST_F(TreeViewTest, HelpCursorOnlyOverEntries)
{
    QTest::mouseMove(Tree.viewport(), At(Entry));
    EXPECT_EQ(Tree.viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(Tree.viewport()->cursor().hotSpot(), HelpCursor().hotSpot());
    QTest::mouseMove(Tree.viewport(), At(Group));
    EXPECT_EQ(Tree.viewport()->cursor().shape(), Qt::ArrowCursor);
}

// The new top-level "Fülle-Muster" sorts ahead of the existing "Leere-Muster".
TEST_F(TreeViewTest, ViewIsReadOnlyAndSortedByText)
{
    EXPECT_EQ(Tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    new QTreeWidgetItem(&Tree, {QStringLiteral("Fülle-Muster")});
    EXPECT_EQ(Tree.topLevelItem(0)->text(0), QStringLiteral("Fülle-Muster"));
}

// Each click expands or collapses the whole linked tree, flips Expanded and switches the image
// from the design index 2 to 3 and back. The connected clicked handler already sees the new state,
// so the toggle runs before it. SetExpanded changes only the state.
TEST_F(TreeViewTest, ExpandButtonTogglesTreeAndImage)
{
    TExpandTreeViewButton Button;
    Button.SetControl(&Tree);
    Button.SetImages({QIcon(), QIcon(), QIcon(), QIcon()});
    Button.SetImageIndex(2);
    std::vector<bool> SeenByClickHandler;
    QObject::connect(&Button, &QToolButton::clicked, [&] { SeenByClickHandler.push_back(Button.Expanded()); });
    Tree.collapseAll();
    EXPECT_FALSE(Button.Expanded());

    Button.click();
    EXPECT_TRUE(Button.Expanded());
    EXPECT_TRUE(Group->isExpanded());
    EXPECT_EQ(Button.ImageIndex(), 3);

    Button.click();
    EXPECT_FALSE(Button.Expanded());
    EXPECT_FALSE(Group->isExpanded());
    EXPECT_EQ(Button.ImageIndex(), 2) << "the design image returns";
    EXPECT_EQ(SeenByClickHandler, (std::vector<bool>{true, false})) << "the normal click runs last";

    Button.SetExpanded(true);
    EXPECT_FALSE(Group->isExpanded()) << "setting the state leaves the tree alone";
}

// The list follows the same popup rules: an item with data gives key 7, a plain item 0, and empty
// space no item; OnPopup fires for all three popups, the empty one included.
TEST(ListView, PopupGivesTheItemAndItsKey)
{
    TAVLListView List;
    List.setHeaderLabels({QStringLiteral("Name")});
    List.resize(300, 200);
    TEntry Record{7};
    auto *Item = new QTreeWidgetItem(&List, {QStringLiteral("Blut-Stase")});
    SetItemData(Item, &Record);
    auto *Plain = new QTreeWidgetItem(&List, {QStringLiteral("Ohne")});
    List.show();
    QApplication::processEvents();
    int Popups = 0;
    List.OnPopup = [&](TAVLListView *) { ++Popups; };
    List.PopupAt(List.visualItemRect(Item).center(), false);
    EXPECT_EQ(List.ActiveItem(), Item);
    EXPECT_EQ(List.ActiveID(), 7);
    EXPECT_EQ(List.ActiveText(), QStringLiteral("Blut-Stase"));
    List.PopupAt(List.visualItemRect(Plain).center(), false);
    EXPECT_EQ(List.ActiveItem(), Plain);
    EXPECT_EQ(List.ActiveID(), 0);
    List.PopupAt(QPoint(100, 190), false);
    EXPECT_EQ(List.ActiveItem(), nullptr);
    EXPECT_EQ(Popups, 3);
}

// A catalog of three levels: group 100 > group 110 > entries 1, 2; entry 3
// directly under group 100.
class TFakeCatalog : public TCatalogSource
{
public:
    // Arguments are parent, ID, text, image index and Bedeutung.
    TFakeCatalog()
    {
        auto *Root = Add(nullptr, 100, QStringLiteral("Symptome"), 1, 0);
        auto *Sub = Add(Root, 110, QStringLiteral("Kopf"), 1, 0);
        Add(Sub, 1, QStringLiteral("Kopfschmerz"), 14, 0);
        Add(Sub, 2, QStringLiteral("Schwindel"), 14, 1);
        Add(Root, 3, QStringLiteral("Appetitlosigkeit"), 15, 0);
    }

    // Counts calls, so tests can see that LoadTree waits exactly once, and not at all when it
    // returns early.
    void WaitFor() override { ++Waited; }
    // Source node for an ID, or nullptr for a key like 99 that the catalog lacks.
    QTreeWidgetItem *CatalogNode(int ID) const override
    {
        const auto Found = Nodes.find(ID);
        return Found == Nodes.end() ? nullptr : Found->second;
    }
    // Copies Node with its ancestors into View, from the top down: the parent's copy is made
    // first, and a node Idx already holds for this ID is reused. Example: after entry 1 has
    // created 100, 110 and 1, entry 2 finds 100 and 110 in Idx and only creates 2 under 110.
    QTreeWidgetItem *AddNodePath(TTreeIndex *Idx, QTreeWidget *View, QTreeWidgetItem *Node) override
    {
        QTreeWidgetItem *Parent = Node->parent() ? AddNodePath(Idx, View, Node->parent()) : nullptr;
        const int ID = ItemDataKey(Node).value_or(0);
        if (QTreeWidgetItem *Existing = Idx->GetTreeNode(ID))
            return Existing;
        auto *Copy = Parent ? new QTreeWidgetItem(Parent, {Node->text(0)}) : new QTreeWidgetItem(View, {Node->text(0)});
        SetItemData(Copy, ItemData(Node));
        Copy->setData(0, ImageIndexRole, NodeImageIndex(Node));
        Idx->Add(ID, Copy);
        return Copy;
    }
    // Looks up the relevance by key; std::map::at throws for an ID missing from the catalog.
    int Bedeutung(const QTreeWidgetItem *Node) const override
    {
        return Relevance.at(ItemDataKey(Node).value_or(0));
    }

    int Waited = 0;

private:
    // Builds the node in the private Source tree and keeps its record in Records, where unique_ptr
    // holds the address steady as the vector grows; it stores the image in ImageIndexRole and
    // indexes the ID in Nodes and Relevance.
    QTreeWidgetItem *Add(QTreeWidgetItem *Parent, int ID, const QString &Text, int Image, int Bedeutung)
    {
        auto *Node = Parent ? new QTreeWidgetItem(Parent, {Text}) : new QTreeWidgetItem(&Source, {Text});
        Records.push_back(std::make_unique<TEntry>(TEntry{ID}));
        SetItemData(Node, Records.back().get());
        Node->setData(0, ImageIndexRole, Image);
        Nodes[ID] = Node;
        Relevance[ID] = Bedeutung;
        return Node;
    }

    // Owns every catalog node; it is never shown.
    QTreeWidget Source;
    std::vector<std::unique_ptr<TEntry>> Records;
    std::map<int, QTreeWidgetItem *> Nodes;
    std::map<int, int> Relevance;
};

class LoadTreeTest : public ::testing::Test
{
protected:
    // The rows list keys 2, 99, 3 and 1 in SymptomID; 99 is not in the catalog and must be
    // skipped.
    LoadTreeTest()
    {
        Rows.AddFieldDef(QStringLiteral("Nummer"), TFieldType::ftInteger);
        Rows.AddFieldDef(QStringLiteral("SymptomID"), TFieldType::ftInteger);
        for (int ID : {2, 99, 3, 1})
            Rows.AppendRecord({0, ID});
        Tree.SetIndexBase(13);
    }

    // Walks every item in Tree; an item without data shows up as -1, so a leftover item would be
    // caught.
    std::set<int> ShownKeys()
    {
        std::set<int> Keys;
        for (QTreeWidgetItemIterator It(&Tree); *It; ++It)
            Keys.insert(ItemDataKey(*It).value_or(-1));
        return Keys;
    }

    TFakeCatalog Catalog;
    TMemoryDataSet Rows;
    TAVLTreeView Tree;
    TTreeIndex Idx{&Tree};
};

// The leftover "alt" item must be gone. LoadTree waits for the catalog once, copies each listed
// entry with its groups, skips 99, expands the root, sorts by text, copies the image and sets the
// overlay from Bedeutung (Schwindel 1 gives 1, Kopfschmerz 0 gives -1), and leaves the dataset
// closed.
TEST_F(LoadTreeTest, ShowsTheListedEntriesInTheirHierarchyAndSkipsUnknownKeys)
{
    new QTreeWidgetItem(&Tree, {QStringLiteral("alt")});
    Tree.LoadTree(&Idx, &Catalog, &Rows, QStringLiteral("SymptomID"));
    EXPECT_EQ(Catalog.Waited, 1);
    EXPECT_EQ(ShownKeys(), (std::set<int>{100, 110, 1, 2, 3}));
    ASSERT_EQ(Tree.topLevelItemCount(), 1);
    QTreeWidgetItem *Root = Tree.topLevelItem(0);
    EXPECT_TRUE(Root->isExpanded());
    // Sorted by text: "Appetitlosigkeit" before "Kopf".
    EXPECT_EQ(Root->child(0)->text(0), QStringLiteral("Appetitlosigkeit"));
    QTreeWidgetItem *Schwindel = Idx.GetTreeNode(2);
    ASSERT_NE(Schwindel, nullptr);
    EXPECT_EQ(NodeImageIndex(Schwindel), 14);
    EXPECT_EQ(NodeOverlayIndex(Schwindel), 1) << "2 × Bedeutung − 1";
    EXPECT_EQ(NodeOverlayIndex(Idx.GetTreeNode(1)), -1);
    EXPECT_FALSE(Rows.Active()) << "the dataset is closed again";
}

// OnLoadNode refuses key 3, and an empty field name reads column 0; entry 1 still brings its
// groups 100 and 110 along.
TEST_F(LoadTreeTest, OnLoadNodeRefusesKeysAndColumnZeroIsTheDefault)
{
    Tree.OnLoadNode = [](TAVLTreeView *, int ID, bool &Accept) { Accept = ID != 3; };
    Rows.Close();
    TMemoryDataSet FirstColumn;
    FirstColumn.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    for (int ID : {1, 3})
        FirstColumn.AppendRecord({ID});
    Tree.LoadTree(nullptr, &Catalog, &FirstColumn, QString());
    EXPECT_EQ(ShownKeys(), (std::set<int>{100, 110, 1}));
}

// With either the catalog or the dataset missing, LoadTree returns before clearing the tree or
// waiting.
TEST_F(LoadTreeTest, NothingHappensWithoutCatalogOrDataSet)
{
    new QTreeWidgetItem(&Tree, {QStringLiteral("bleibt")});
    Tree.LoadTree(&Idx, nullptr, &Rows, QString());
    Tree.LoadTree(&Idx, &Catalog, nullptr, QString());
    EXPECT_EQ(Tree.topLevelItemCount(), 1);
    EXPECT_EQ(Catalog.Waited, 0);
}

struct TSplitterCase
{
    Qt::Orientation Orientation;
    int FirstStretch;
    int LastStretch;
    // Index of the pane expected to hold the position: the pane with stretch factor 0.
    int ResizedPane;
};

void PrintTo(const TSplitterCase &Case, std::ostream *Out)
{
    *Out << (Case.Orientation == Qt::Horizontal ? "horizontal" : "vertical") << " stretch " << Case.FirstStretch << " "
         << Case.LastStretch << " resized " << Case.ResizedPane;
}

class SplitterPositionTest : public ::testing::TestWithParam<TSplitterCase>
{
};

// SetSplitterPosition gives the non-stretching pane 205 pixels, whether it comes first or last and
// in either orientation, and GetSplitterPosition reads that back. A negative value changes
// nothing, and growing the window goes to the stretching pane.
TEST_P(SplitterPositionTest, PositionIsTheSizeOfTheResizedPane)
{
    const TSplitterCase &Case = GetParam();
    QSplitter Splitter(Case.Orientation);
    Splitter.addWidget(new QLabel(QStringLiteral("A")));
    Splitter.addWidget(new QLabel(QStringLiteral("B")));
    Splitter.setStretchFactor(0, Case.FirstStretch);
    Splitter.setStretchFactor(1, Case.LastStretch);
    Splitter.resize(600, 600);
    Splitter.show();
    QApplication::processEvents();
    SetSplitterPosition(&Splitter, 205);
    QApplication::processEvents();
    EXPECT_EQ(GetSplitterPosition(&Splitter), 205);
    EXPECT_EQ(Splitter.sizes().at(Case.ResizedPane), 205);
    SetSplitterPosition(&Splitter, -5);
    EXPECT_EQ(GetSplitterPosition(&Splitter), 205) << "negative positions are ignored";
    // The resized pane keeps its size when the window grows.
    Splitter.resize(800, 800);
    QApplication::processEvents();
    EXPECT_EQ(GetSplitterPosition(&Splitter), 205);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitterPositionTest,
                         ::testing::Values(TSplitterCase{Qt::Horizontal, 0, 1, 0}, TSplitterCase{Qt::Vertical, 0, 1, 0},
                                           TSplitterCase{Qt::Horizontal, 1, 0, 1},
                                           TSplitterCase{Qt::Vertical, 1, 0, 1}), KeloTest::PrintedName());

// Without a second pane, or with no splitter at all, there is no position, so -1 is returned.
TEST(SplitterPosition, SplitterWithOnePaneHasNone)
{
    QSplitter Splitter;
    Splitter.addWidget(new QLabel);
    EXPECT_EQ(GetSplitterPosition(&Splitter), -1);
    EXPECT_EQ(GetSplitterPosition(nullptr), -1);
}

// The model mirrors the dataset, with field names as headers. OnDrawCell runs for every cell,
// including row 0 above the two records, so with two fields it is called 6 times. Moving the
// current index moves the dataset to record 2, and closing the dataset empties the model.
TEST(KeloDBGrid, ShowsTheDataSetAndLetsTheWindowPaintEveryCell)
{
    TMemoryDataSet Kinds;
    Kinds.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    Kinds.AddFieldDef(QStringLiteral("Text"), TFieldType::ftString, 40);
    Kinds.AppendRecord({1, QStringLiteral("Befragung")});
    Kinds.AppendRecord({2, QStringLiteral("Behandlung")});
    Kinds.Open();
    TKeloDBGrid Grid;
    Grid.SetDataSet(&Kinds);
    Grid.resize(400, 200);
    std::set<std::pair<int, int>> Painted;
    Grid.OnDrawCell = [&](TKeloDBGrid *Sender, QPainter &, int ACol, int ARow, const QRect &Rect, QStyle::State) {
        EXPECT_EQ(Sender, &Grid);
        EXPECT_FALSE(Rect.isEmpty());
        Painted.insert({ACol, ARow});
    };
    Grid.show();
    // grab renders the widget at once, so all cells are drawn before Painted is compared.
    Grid.grab();
    EXPECT_EQ(Grid.model()->rowCount(), 2);
    EXPECT_EQ(Grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Text"));
    EXPECT_EQ(Grid.model()->index(1, 1).data().toString(), QStringLiteral("Behandlung"));
    const std::set<std::pair<int, int>> Expected{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(Painted, Expected);
    // The window's row follows the grid's current row.
    Grid.setCurrentIndex(Grid.model()->index(1, 0));
    EXPECT_EQ(Kinds.RecNo(), 2);
    Kinds.Close();
    EXPECT_EQ(Grid.model()->rowCount(), 0);
}

TEST(HostTabBar, SideTabsAreDrawnAndADrawHandlerReplacesTheDrawing)
{
    QWidget Window;
    Window.resize(420, 260);
    THostPageControl Pages(&Window);
    Pages.setGeometry(0, 0, 420, 260);
    Pages.setTabPosition(QTabWidget::West);
    Pages.addTab(new QLabel(QStringLiteral("Seite 1")), QStringLiteral("Befunde"));
    Pages.addTab(new QLabel(QStringLiteral("Seite 2")), QStringLiteral("Therapie"));
    Window.show();
    // The image is also saved under KELO_TEST_TMP, or the system temp path, for inspection.
    const QImage Drawn = Pages.grab().toImage();
    const QString Folder = qEnvironmentVariable("KELO_TEST_TMP", QDir::tempPath());
    QDir().mkpath(Folder);
    EXPECT_TRUE(Drawn.save(QDir(Folder).filePath(QStringLiteral("Seitenreiter_links.png"))));
    // The active tab's strip runs along its outer (left) edge in orange.
    const QRect Active = Pages.HostTabBar()->tabRect(0).translated(Pages.HostTabBar()->pos());
    const QColor Strip = Drawn.pixelColor(Active.left() + 1, Active.center().y());
    EXPECT_EQ(Strip.red(), 255);
    EXPECT_GT(Strip.green(), 100);
    EXPECT_LT(Strip.blue(), 100);

    std::vector<int> Drawing;
    Pages.HostTabBar()->OnDrawTab = [&](QPainter &, int Index, const QRect &, bool Active) {
        // The active tab is stored as -(Index + 1), so an active tab 0 is told apart from an
        // inactive tab 0; here tab 0 is active, giving -1, and tab 1 gives 1.
        Drawing.push_back(Active ? -Index - 1 : Index);
    };
    Pages.grab();
    EXPECT_EQ(Drawing, (std::vector<int>{-1, 1}));
}

// A row of docked pages too narrow for its captions narrows its tabs with
// "…" instead of scrolling them behind arrows, and a cut tab shows its whole
// caption as its tip; given room again, the tabs show whole without tips.
struct TReiterFall
{
    const char *Name;
    QTabWidget::TabPosition Lage;
    int Laenge; // of the row along its tabs
    // Whether every tab is expected to be cut at this length.
    bool Gekuerzt;
};

void PrintTo(const TReiterFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class HostTabRow : public ::testing::TestWithParam<TReiterFall>
{
};

TEST_P(HostTabRow, NarrowsCutTabsWithTipsInsteadOfScrolling)
{
    const TReiterFall &Fall = GetParam();
    const QStringList Titel = {QStringLiteral("Akupunkturtafeln: Magen-Meridian"),
                               QStringLiteral("Akupunkturtafeln: Blasen-Meridian"),
                               QStringLiteral("Akupunkturtafeln: Lenkergefäß")};
    THostPageControl Pages;
    Pages.setTabPosition(Fall.Lage);
    for (const QString &T : Titel)
        Pages.addTab(new QLabel(T), T);
    // Tabs at West or East stand in a column, so Laenge becomes the height rather than the width.
    const bool Seitlich = Fall.Lage == QTabWidget::West || Fall.Lage == QTabWidget::East;
    Pages.resize(Seitlich ? QSize(300, Fall.Laenge) : QSize(Fall.Laenge, 300));
    Pages.show();
    QApplication::processEvents();

    THostTabBar *Bar = Pages.HostTabBar();
    // A QToolButton child of the bar is one of its scroll arrows; none may be visible.
    for (const QToolButton *Pfeil : Bar->findChildren<QToolButton *>())
        EXPECT_FALSE(Pfeil->isVisible()) << "scroll arrows beside the tabs";
    const QRect Letzter = Bar->tabRect(Bar->count() - 1);
    EXPECT_LE(Seitlich ? Letzter.bottom() : Letzter.right(), Seitlich ? Bar->height() : Bar->width())
        << "the last tab runs out of the row";
    for (int I = 0; I < Bar->count(); ++I) {
        SCOPED_TRACE(Titel[I].toStdString());
        EXPECT_EQ(Bar->tabText(I), Titel[I]) << "the caption itself stays whole";
        if (Fall.Gekuerzt) {
            // U+2026 is the "…" that marks a cut caption.
            EXPECT_TRUE(Bar->ShownText(I).endsWith(QChar(0x2026)));
            EXPECT_EQ(Bar->tabToolTip(I), Titel[I]);
        } else {
            EXPECT_EQ(Bar->ShownText(I), Titel[I]);
            EXPECT_TRUE(Bar->tabToolTip(I).isEmpty());
        }
    }

    // Another term in a cut tab: its tip follows the caption.
    const QString Neu = QStringLiteral("Akupunkturtafeln: Gallenblasen-Meridian");
    Bar->setTabText(1, Neu);
    QApplication::processEvents();
    // A tip is expected only if the new caption is still cut.
    EXPECT_EQ(Bar->tabToolTip(1), Bar->ShownText(1) == Neu ? QString() : Neu);

    // Room for every tab: whole captions, the tips given are taken back,
    // a tip set from outside stays.
    Bar->setTabToolTip(2, QStringLiteral("Eigener Hinweis"));
    Pages.resize(Seitlich ? QSize(300, 2000) : QSize(2000, 300));
    QApplication::processEvents();
    // Only the first two tabs are checked here, since tab 2 now has a tip set from outside.
    for (int I = 0; I < 2; ++I) {
        EXPECT_EQ(Bar->ShownText(I), Bar->tabText(I));
        EXPECT_TRUE(Bar->tabToolTip(I).isEmpty()) << I;
    }
    EXPECT_EQ(Bar->tabToolTip(2), QStringLiteral("Eigener Hinweis"));
}

INSTANTIATE_TEST_SUITE_P(Faelle, HostTabRow,
                         ::testing::Values(TReiterFall{"Oben_schmal", QTabWidget::North, 360, true},
                                           TReiterFall{"Oben_breit", QTabWidget::North, 1200, false},
                                           TReiterFall{"Links_schmal", QTabWidget::West, 360, true}),
                         KeloTest::PrintedName());

// A dock bar belongs to the host it was created in, and another host refuses it. A bar made
// floating becomes a child of that host again when shown, and it stays visible.
TEST(ControlBars, AFloatingDockBarReturnsToItsHostWhenShown)
{
    QWidget Window;
    THostControlBar Host(&Window);
    TDockControlBar Bar(&Host);
    THostControlBar Other(&Window);
    EXPECT_EQ(Bar.DockHost(), &Host);
    EXPECT_FALSE(Other.DockBar(&Bar)) << "bars dock only into their own host";
    Window.show();
    Bar.MakeFloating(QPoint(200, 200));
    EXPECT_TRUE(Bar.IsFloating());
    Bar.show();
    EXPECT_FALSE(Bar.IsFloating());
    EXPECT_EQ(Bar.parentWidget(), &Host);
    EXPECT_TRUE(Bar.isVisible());
}

} // namespace
