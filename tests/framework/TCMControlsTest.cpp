/*
 * Checks the TCM tree controls and their helpers: how RelevanceOverlay turns a choice and a
 * relevance into an overlay index, how point trees order their children, the path text and context
 * menus of symptom and TCM trees, the colouring of organ panels, and where the diagnosis list
 * keeps its sort order. Point order is checked twice: once by sorting nodes that are already in
 * the tree, and once by loading from TPointCatalog. TPointCatalog's copied nodes sort themselves
 * by case-sensitive text, so a correct result shows that LoadTree's own order wins.
 */
#include "framework/KeloTCMControls.h"

#include "core/StdRegistry.h"
#include "framework/KeloForms.h"

#include "core/MemoryDataSet.h"
#include "framework/KeloItemData.h"
#include "framework/KeloVarAVLTree.h"
#include "tests/support/CaseNames.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// --- the overlay after a relevance change -------------------------------------------

struct OverlayCase
{
    const char *Name;
    // Old and Expected are overlay indices. The cases encode "not chosen" as -1 (important) and 1
    // (very important), and "chosen" as 0 (important) and 2 (very important). Bedeutung is the new
    // relevance: 0 for important, 1 for very important.
    int Old;
    int Bedeutung;
    int Expected;
};

// Gives the parameterised test a readable name instead of a byte dump of the struct.
void PrintTo(const OverlayCase &Case, std::ostream *Out) { *Out << Case.Name; }

class RelevanceOverlayKeepsTheChoice : public ::testing::TestWithParam<OverlayCase>
{
};

TEST_P(RelevanceOverlayKeepsTheChoice, AndShowsTheNewRelevance)
{
    // Example: old 0, chosen and important, with Bedeutung 1 gives 2, so the choice is kept and
    // the relevance becomes very important.
    EXPECT_EQ(RelevanceOverlay(GetParam().Old, GetParam().Bedeutung), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Overlay, RelevanceOverlayKeepsTheChoice,
    ::testing::Values(OverlayCase{"not chosen important to very important", -1, 1, 1},
                      OverlayCase{"not chosen very important to important", 1, 0, -1},
                      OverlayCase{"chosen important to very important", 0, 1, 2},
                      OverlayCase{"chosen very important to important", 2, 0, 0},
                      OverlayCase{"not chosen stays important", -1, 0, -1},
                      OverlayCase{"chosen stays very important", 2, 1, 2}),
    KeloTest::PrintedName());

// --- point trees ----------------------------------------------------------------------

struct PointNode
{
    const char *Text;
    // The sort key that comes before the text.
    int Reihenfolge;
};

struct PointOrderCase
{
    const char *Name;
    // The points in the order they are inserted; Expected is their order after sorting.
    std::vector<PointNode> Nodes;
    std::vector<std::string> Expected;
};

void PrintTo(const PointOrderCase &Case, std::ostream *Out) { *Out << Case.Name; }

class PointTreeOrder : public ::testing::TestWithParam<PointOrderCase>
{
};

TEST_P(PointTreeOrder, FollowsReihenfolgeThenTextIgnoringCase)
{
    TAkupunkturTree Tree;
    // A deque keeps earlier elements in place when more are appended, so the pointers handed to
    // SetItemData stay valid.
    std::deque<TCatalogNodeData> Records;
    auto *Channel = new QTreeWidgetItem(QStringList{QStringLiteral("Lunge")});
    Tree.addTopLevelItem(Channel);
    for (const PointNode &Point : GetParam().Nodes) {
        Records.push_back(TCatalogNodeData{});
        // IDs are counted from 1 in insertion order, so each point has a distinct key.
        Records.back().ID = int(Records.size());
        Records.back().Reihenfolge = Point.Reihenfolge;
        auto *Node = new QTreeWidgetItem(QStringList{QString::fromUtf8(Point.Text)});
        SetItemData(Node, &Records.back());
        Channel->addChild(Node);
    }
    Channel->setExpanded(true);
    // Children are ordered by Reihenfolge, and equal values fall back to case-insensitive text.
    // Example: Reihenfolge 11, 1, 2 becomes "Lu 1", "Lu 2", "Lu 11", although comparing the texts
    // would place "Lu 11" before "Lu 2".
    Tree.SortNodes();
    std::vector<std::string> Order;
    for (int i = 0; i < Channel->childCount(); ++i)
        Order.push_back(Channel->child(i)->text(0).toStdString());
    EXPECT_EQ(Order, GetParam().Expected);
    // Sorting must not collapse a channel that was open.
    EXPECT_TRUE(Channel->isExpanded()) << "sorting keeps what was open";
}

INSTANTIATE_TEST_SUITE_P(
    Points, PointTreeOrder,
    ::testing::Values(
        PointOrderCase{"channel order before text", {{"Lu 11", 11}, {"Lu 1", 1}, {"Lu 2", 2}}, {"Lu 1", "Lu 2", "Lu 11"}},
        PointOrderCase{"equal order by text ignoring case",
                       {{"b-Punkt", 0}, {"A-Punkt", 0}, {"a-Punkt2", 0}},
                       {"A-Punkt", "a-Punkt2", "b-Punkt"}},
        PointOrderCase{"order wins over text", {{"Zeta", 1}, {"alpha", 2}}, {"Zeta", "alpha"}}),
    KeloTest::PrintedName());

// A catalog whose nodes order themselves by plain text, case and all, the way
// a catalog view may sort them; a point tree must not take that order over.
class TTextOrderedNode : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares the first column with case sensitivity, so an upper-case letter comes before any
    // lower-case one. For example, "Lunge" and "Niere" would sort before "dickdarm".
    bool operator<(const QTreeWidgetItem &Other) const override
    {
        return QString::compare(text(0), Other.text(0), Qt::CaseSensitive) < 0;
    }
};

class TPointCatalog : public TCatalogSource
{
public:
    // Creates a node under Parent, or at the top level of the hidden Source tree when Parent is
    // null. It attaches a new record with the next ID and registers the node for lookup by
    // CatalogNode.
    QTreeWidgetItem *Add(QTreeWidgetItem *Parent, const char *Text, int Reihenfolge)
    {
        Records.push_back(TCatalogNodeData{});
        Records.back().ID = int(Records.size());
        Records.back().Reihenfolge = Reihenfolge;
        auto *Node = Parent ? new QTreeWidgetItem(Parent, {QString::fromUtf8(Text)})
                            : new QTreeWidgetItem(&Source, {QString::fromUtf8(Text)});
        SetItemData(Node, &Records.back());
        Nodes[Records.back().ID] = Node;
        return Node;
    }

    // Everything is built synchronously, so there is nothing to wait for.
    void WaitFor() override {}
    QTreeWidgetItem *CatalogNode(int ID) const override
    {
        const auto Found = Nodes.find(ID);
        // Returns null for an ID that was never added.
        return Found == Nodes.end() ? nullptr : Found->second;
    }
    QTreeWidgetItem *AddNodePath(TTreeIndex *Idx, QTreeWidget *View, QTreeWidgetItem *Node) override
    {
        // Ancestors are copied first, because a node needs its parent's copy before it can be
        // inserted under it.
        QTreeWidgetItem *Parent = Node->parent() ? AddNodePath(Idx, View, Node->parent()) : nullptr;
        const int ID = ItemDataKey(Node).value_or(0);
        // A copy already registered under this ID is reused, so a channel with several listed
        // points appears only once.
        if (QTreeWidgetItem *Existing = Idx->GetTreeNode(ID))
            return Existing;
        // Copies are TTextOrderedNode, whose case-sensitive ordering differs from the order the
        // point tree is expected to produce.
        QTreeWidgetItem *Copy = Parent ? new TTextOrderedNode(Parent, {Node->text(0)})
                                       : new TTextOrderedNode(View, {Node->text(0)});
        SetItemData(Copy, ItemData(Node));
        Idx->Add(ID, Copy);
        return Copy;
    }
    // Every node gets relevance 0.
    int Bedeutung(const QTreeWidgetItem *) const override { return 0; }

    std::map<int, QTreeWidgetItem *> Nodes;

private:
    QTreeWidget Source;
    std::deque<TCatalogNodeData> Records;
};

class LoadedPointTreeOrder : public ::testing::TestWithParam<PointOrderCase>
{
};

TEST_P(LoadedPointTreeOrder, IsTheOrderOfSortNodes)
{
    // Channels in their own order, which is not the order of their names.
    TPointCatalog Catalog;
    // The Reihenfolge values 3, 2, 1 run against the names' order, and "dickdarm" in lower case
    // would sort last when compared with case sensitivity.
    QTreeWidgetItem *Niere = Catalog.Add(nullptr, "Niere", 3);
    QTreeWidgetItem *Dickdarm = Catalog.Add(nullptr, "dickdarm", 2);
    QTreeWidgetItem *Lunge = Catalog.Add(nullptr, "Lunge", 1);
    std::vector<int> Listed{ItemDataKey(Catalog.Add(Niere, "Ni 1", 1)).value_or(0),
                            ItemDataKey(Catalog.Add(Dickdarm, "Di 1", 1)).value_or(0)};
    for (const PointNode &Point : GetParam().Nodes)
        Listed.push_back(ItemDataKey(Catalog.Add(Lunge, Point.Text, Point.Reihenfolge)).value_or(0));
    // One PunktID row per listed point tells LoadTree which catalog nodes to show.
    TMemoryDataSet Rows;
    Rows.AddFieldDef(QStringLiteral("PunktID"), TFieldType::ftInteger);
    for (int ID : Listed)
        Rows.AppendRecord({ID});

    TAkupunkturTree Tree;
    TTreeIndex Idx(&Tree);
    Tree.LoadTree(&Idx, &Catalog, &Rows, QStringLiteral("PunktID"));

    std::vector<std::string> Channels;
    for (int i = 0; i < Tree.topLevelItemCount(); ++i)
        Channels.push_back(Tree.topLevelItem(i)->text(0).toStdString());
    // The channels follow Reihenfolge 1, 2, 3, which neither case-sensitive nor case-insensitive
    // text order would produce.
    EXPECT_EQ(Channels, (std::vector<std::string>{"Lunge", "dickdarm", "Niere"}));
    ASSERT_GT(Tree.topLevelItemCount(), 0);
    QTreeWidgetItem *Loaded = Tree.topLevelItem(0);
    std::vector<std::string> Order;
    for (int i = 0; i < Loaded->childCount(); ++i)
        Order.push_back(Loaded->child(i)->text(0).toStdString());
    // In the second case, case-sensitive text order would place "B-Punkt2" before "b-Punkt". The
    // expected order is case-insensitive and does not do that.
    EXPECT_EQ(Order, GetParam().Expected);
    // If the view sorted itself, the copies' own comparison would replace the order set by
    // LoadTree.
    EXPECT_FALSE(Tree.isSortingEnabled()) << "the view does not sort the tree over again";
    EXPECT_TRUE(Loaded->isExpanded());
}

INSTANTIATE_TEST_SUITE_P(
    Points, LoadedPointTreeOrder,
    ::testing::Values(
        PointOrderCase{"channel order before text", {{"Lu 11", 11}, {"Lu 1", 1}, {"Lu 2", 2}}, {"Lu 1", "Lu 2", "Lu 11"}},
        PointOrderCase{"equal order by text ignoring case",
                       {{"b-Punkt", 0}, {"A-Punkt", 0}, {"B-Punkt2", 0}},
                       {"A-Punkt", "b-Punkt", "B-Punkt2"}},
        PointOrderCase{"order wins over text", {{"Zeta", 1}, {"alpha", 2}}, {"Zeta", "alpha"}}),
    KeloTest::PrintedName());

// --- symptom trees --------------------------------------------------------------------

TEST(SymptomTree, NodeTextIsThePathFromTheRoot)
{
    TSymptomTree Tree;
    // The value is checked as given and not interpreted further.
    EXPECT_EQ(Tree.IndexBase(), 14);
    auto *Root = new QTreeWidgetItem(QStringList{QStringLiteral("Allgemeinsymptome")});
    auto *Group = new QTreeWidgetItem(QStringList{QStringLiteral("Schwitzen")});
    auto *Leaf = new QTreeWidgetItem(QStringList{QStringLiteral("Nachtschweiß")});
    Tree.addTopLevelItem(Root);
    Root->addChild(Group);
    Group->addChild(Leaf);
    // The path joins the first column of each level from the root, separated by backslashes. A
    // root alone gives just its own text, and null gives an empty string.
    EXPECT_EQ(Tree.NodeText(Leaf), QStringLiteral("Allgemeinsymptome\\Schwitzen\\Nachtschweiß"));
    EXPECT_EQ(Tree.NodeText(Root), QStringLiteral("Allgemeinsymptome"));
    EXPECT_EQ(Tree.NodeText(nullptr), QString());
}

TEST(SymptomTree, ItsMenuHoldsTheDiagnosisAndTheTwoRelevances)
{
    TSymptomTree Tree;
    QStringList Captions;
    for (QAction *Action : Tree.MenuHandles())
        Captions << Action->text();
    // The empty caption is the separator between the diagnosis command and the two relevance
    // actions.
    EXPECT_EQ(Captions, (QStringList{"TCM-&Diagnostik", "", "&wichtig", "&sehr wichtig"}));
    EXPECT_TRUE(Tree.WichtigAction()->isCheckable());
    EXPECT_TRUE(Tree.SehrWichtigAction()->isCheckable());
}

TEST(TCMTree, ItsMenuHoldsTheThreeTCMCommands)
{
    TTCMTree Tree;
    QStringList Captions;
    for (QAction *Action : Tree.MenuHandles())
        Captions << Action->text();
    // Again, the empty caption is a separator.
    EXPECT_EQ(Captions, (QStringList{"Punkt&recherche", "", "&Akupunkturtafeln", "TCM-&Informationen"}));
    TAkupunkturTree Points;
    Captions.clear();
    for (QAction *Action : Points.MenuHandles())
        Captions << Action->text();
    EXPECT_EQ(Captions, (QStringList{"&Akupunkturtafeln", "Punkt&informationen"}));
}

// --- organ panels ---------------------------------------------------------------------

TEST(OrganPanels, ShowTheColourOfListedOrgansOnly)
{
    TOrganPanels Panels;
    // Panels are selected by a bit mask built from FunktionskreisBit. Only the two organs set in
    // it count as listed.
    Panels.Paint(FunktionskreisBit(fkHerz) | FunktionskreisBit(fkGallenblase));
    for (int k = 0; k < FunktionskreisCount; ++k) {
        const auto Kreis = TFunktionskreis(k);
        const QPalette Colours = Panels.Panel(Kreis)->palette();
        const bool Listed = Kreis == fkHerz || Kreis == fkGallenblase;
        EXPECT_EQ(Panels.Shown(Kreis), Listed) << k;
        // A listed organ's panel background takes its own colour and its text is black. An
        // unlisted panel keeps its background and shows grey text.
        EXPECT_EQ(Colours.color(QPalette::Window) == TOrganPanels::Colour(Kreis), Listed) << k;
        EXPECT_EQ(Colours.color(QPalette::WindowText), Listed ? QColor(Qt::black) : QColor(Qt::gray)) << k;
    }
    EXPECT_EQ(TOrganPanels::Colour(fkHerz), QColor(0xFF, 0x53, 0x53));
    EXPECT_EQ(TOrganPanels::Colour(fkGallenblase), QColor(0x00, 0xA2, 0x51));
    // The panels' captions and object names are fixed, not taken from the catalog.
    EXPECT_EQ(Panels.Panel(fkDuenndarm)->text(), QStringLiteral("Dü"));
    EXPECT_EQ(Panels.Panel(fkGallenblase)->objectName(), QStringLiteral("pnlGallenblase"));
}

// A diagnosis list that is given no file of its own keeps the order chosen
// in the program's settings file (where the window placements go), so a
// program started on another settings file finds it there again.
TEST(TCMDiagnostikListOrder, WithoutAFileOfItsOwnIsKeptInTheProgramsSettingsFile)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Settings = Dir.filePath(QStringLiteral("Kelo.ini"));
    SetPlacementSettingsFile(Settings);
    // The guard resets the settings file even when an ASSERT ends the test early, so later tests
    // do not write into the temporary folder.
    const auto Restore = qScopeGuard([] { SetPlacementSettingsFile(QString()); });
    {
        TTCMDiagnostikList List;
        List.SetSortOrder(soZweig);
    }
    TStdRegistry Registry(Settings);
    ASSERT_TRUE(Registry.OpenKey(QString::fromLatin1(TTCMDiagnostikList::SettingsKey), false));
    EXPECT_EQ(Registry.ReadIntegerDef(QString::fromLatin1(TTCMDiagnostikList::SettingsValue), -1), int(soZweig));
    TTCMDiagnostikList Again;
    // A new list reads the stored order back from the same file.
    EXPECT_EQ(Again.SortOrder(), soZweig);
}

} // namespace
