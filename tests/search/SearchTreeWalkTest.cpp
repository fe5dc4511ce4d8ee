#include "search/SearchTreeWalk.h"

#include <QAbstractItemModel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace SearchTree;

QString TextOf(const QTreeWidgetItem *Node)
{
    return Node ? Node->text(0) : QStringLiteral("-");
}

// Lunge (Husten, Atemnot (nachts)), Milz, Niere (Ruecken) — collapsed
// branches included, as the search walks them.
class SearchTreeWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *Lunge = new QTreeWidgetItem(&Tree, {QStringLiteral("Lunge")});
        new QTreeWidgetItem(Lunge, {QStringLiteral("Husten")});
        auto *Atemnot = new QTreeWidgetItem(Lunge, {QStringLiteral("Atemnot")});
        new QTreeWidgetItem(Atemnot, {QStringLiteral("nachts")});
        new QTreeWidgetItem(&Tree, {QStringLiteral("Milz")});
        auto *Niere = new QTreeWidgetItem(&Tree, {QStringLiteral("Niere")});
        new QTreeWidgetItem(Niere, {QStringLiteral("Ruecken")});
    }

    QTreeWidget Tree;
};

TEST_F(SearchTreeWalkTest, WalksDepthFirstBothWaysThroughCollapsedBranches)
{
    QStringList Forwards;
    for (QTreeWidgetItem *Node = FirstNode(&Tree); Node; Node = NextNode(Node))
        Forwards << Node->text(0);
    EXPECT_EQ(Forwards, (QStringList{"Lunge", "Husten", "Atemnot", "nachts", "Milz", "Niere", "Ruecken"}));
    QStringList Backwards;
    for (QTreeWidgetItem *Node = LastNode(&Tree); Node; Node = PriorNode(Node))
        Backwards << Node->text(0);
    std::reverse(Backwards.begin(), Backwards.end());
    EXPECT_EQ(Backwards, Forwards);
    EXPECT_EQ(NodeLevel(Tree.topLevelItem(0)->child(1)->child(0)), 3);
    EXPECT_EQ(NodeLevel(nullptr), 0);
}

TEST_F(SearchTreeWalkTest, AnEmptyTreeOrNoNodeHasNothingToWalk)
{
    QTreeWidget Empty;
    EXPECT_EQ(FirstNode(&Empty), nullptr);
    EXPECT_EQ(LastNode(&Empty), nullptr);
    EXPECT_EQ(FirstNode(nullptr), nullptr);
    EXPECT_EQ(NextNode(nullptr), nullptr);
    EXPECT_EQ(PriorNode(nullptr), nullptr);
}

TEST_F(SearchTreeWalkTest, SelectingANodeOpensItsBranchesAndActsLikeAClick)
{
    QTreeWidgetItem *Nachts = Tree.topLevelItem(0)->child(1)->child(0);
    QStringList Clicked;
    QObject::connect(&Tree, &QTreeWidget::itemClicked, [&Clicked](QTreeWidgetItem *Node, int) { Clicked << Node->text(0); });
    SelectTreeNode(&Tree, Nachts);
    EXPECT_EQ(Tree.currentItem(), Nachts);
    EXPECT_TRUE(Nachts->parent()->isExpanded() && Nachts->parent()->parent()->isExpanded());
    EXPECT_EQ(Clicked, QStringList{"nachts"});
}

// A window closes: its tree widget is destroyed before its model, and the
// model announces its reset while the tree's own part is already gone. A
// search edit or searcher listening then walks a tree that is no tree any
// more; it must find nothing there rather than reach into what is left.
TEST(SearchTreeWalkTeardown, ATreeBeingDestroyedHasNoNodesToStepTo)
{
    auto Window = std::make_unique<QWidget>();
    auto *Tree = new QTreeWidget(Window.get());
    auto *Erster = new QTreeWidgetItem(Tree, {QStringLiteral("Erster")});
    auto *Zweiter = new QTreeWidgetItem(Tree, {QStringLiteral("Zweiter")});
    auto *Kind = new QTreeWidgetItem(Erster, {QStringLiteral("Kind")});

    bool Announced = false;
    QString First, Last, AfterKind, BeforeZweiter, AfterErster;
    int Clicks = 0;
    QObject::connect(Tree, &QTreeWidget::itemClicked, [&Clicks] { ++Clicks; });
    QObject::connect(Tree->model(), &QAbstractItemModel::modelAboutToBeReset, [&] {
        if (qobject_cast<QTreeWidget *>(static_cast<QObject *>(Tree)))
            return;  // a reset while the tree lives is not what this test is about
        Announced = true;
        First = TextOf(FirstNode(Tree));
        Last = TextOf(LastNode(Tree));
        AfterKind = TextOf(NextNode(Kind));
        BeforeZweiter = TextOf(PriorNode(Zweiter));
        // Within a node's own branch the walk needs no tree.
        AfterErster = TextOf(NextNode(Erster));
        SelectTreeNode(Tree, Zweiter);
    });
    Window.reset();

    ASSERT_TRUE(Announced) << "the model did not announce its reset after the tree was gone";
    EXPECT_EQ(First, QStringLiteral("-"));
    EXPECT_EQ(Last, QStringLiteral("-"));
    EXPECT_EQ(AfterKind, QStringLiteral("-"));
    EXPECT_EQ(BeforeZweiter, QStringLiteral("-"));
    EXPECT_EQ(AfterErster, QStringLiteral("Kind"));
    EXPECT_EQ(Clicks, 0);
}

} // namespace
