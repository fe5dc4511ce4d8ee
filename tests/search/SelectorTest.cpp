/*
 * Checks TTreeViewSelector, the bar of four buttons between a source tree and a destination tree.
 * Button clicks, key presses and drops between the trees end in OnMove calls, one per node, and
 * the test handler answers each call by moving that node. The enabled state of the buttons follows
 * the trees' contents, the selection and the limit set by SetMaxDestinationEntries. The teardown
 * tests check that the bar lets go of a tree once it is being destroyed, even while its model
 * still signals.
 */
#include "search/Selector.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Texts of the top-level nodes in order; children are not looked at.
QStringList TopTexts(const QTreeWidget &Tree)
{
    QStringList Texts;
    for (int Index = 0; Index < Tree.topLevelItemCount(); ++Index)
        Texts << Tree.topLevelItem(Index)->text(0);
    return Texts;
}

// A catalog on the left, the chosen entries on the right; the handler moves
// each node the bar names to the other tree, as the catalog window does.
class SelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *Text : {"Husten", "Fieber", "Durst"})
            new QTreeWidgetItem(&Source, {QString::fromUtf8(Text)});
        Selector.SetSourceTreeView(&Source);
        Selector.SetDestinationTreeView(&Destination);
        // The bar only reports moves, so without this handler nothing would move. Include events
        // move from Source to Destination and exclude events the other way, each node going to the
        // end of the target tree.
        Selector.OnMove = [this](TSelector *, QTreeWidgetItem *Node, TSelectionEvts Event) {
            Events << Event;
            const bool Including = Event == nInclude || Event == nIncludeAll;
            QTreeWidget &From = Including ? Source : Destination;
            QTreeWidget &To = Including ? Destination : Source;
            To.addTopLevelItem(From.takeTopLevelItem(From.indexOfTopLevelItem(Node)));
        };
    }

    bool Enabled(TSelectionBtn Button) const { return Selector.Button(Button)->isEnabled(); }

    QTreeWidget Source;
    QTreeWidget Destination;
    TTreeViewSelector Selector;
    QList<TSelectionEvts> Events;
};

TEST_F(SelectorTest, IncludeMovesTheSelectedSourceNode)
{
    // Selects "Fieber", the middle node, so the result shows that only that node moved.
    Source.setCurrentItem(Source.topLevelItem(1));
    QList<TSelectionBtn> Clicked;
    Selector.OnSelClick = [&Clicked](TSelector *, TSelectionBtn Button) { Clicked << Button; };
    Selector.Button(nbInclude)->click();
    EXPECT_EQ(TopTexts(Destination), QStringList{"Fieber"});
    EXPECT_EQ(TopTexts(Source), (QStringList{"Husten", "Durst"}));
    EXPECT_EQ(Events, QList<TSelectionEvts>{nInclude});
    EXPECT_EQ(Clicked, QList<TSelectionBtn>{nbInclude}) << "the click event comes after the move";
}

TEST_F(SelectorTest, IncludeAllAndExcludeAllMoveEveryTopLevelNode)
{
    Selector.BtnClick(nbIncludeAll);
    EXPECT_EQ(TopTexts(Destination), (QStringList{"Husten", "Fieber", "Durst"}));
    EXPECT_EQ(Source.topLevelItemCount(), 0);
    EXPECT_TRUE(Source.updatesEnabled() && Destination.updatesEnabled()) << "painting resumes";
    Selector.BtnClick(nbExcludeAll);
    EXPECT_EQ(TopTexts(Source), (QStringList{"Husten", "Fieber", "Durst"}));
    // Bulk moves report each node separately, top to bottom, which is why the destination keeps
    // the source's order.
    EXPECT_EQ(Events, (QList<TSelectionEvts>{nIncludeAll, nIncludeAll, nIncludeAll, nExcludeAll, nExcludeAll,
                                             nExcludeAll}));
}

TEST_F(SelectorTest, ExcludeMovesTheSelectedDestinationNodeBack)
{
    Selector.BtnClick(nbIncludeAll);
    // Index 2 is "Durst", because the bulk move kept the order.
    Destination.setCurrentItem(Destination.topLevelItem(2));
    Selector.BtnClick(nbExclude);
    EXPECT_EQ(TopTexts(Source), QStringList{"Durst"});
    EXPECT_EQ(TopTexts(Destination), (QStringList{"Husten", "Fieber"}));
}

TEST_F(SelectorTest, ButtonsFollowWhatTheTreesHold)
{
    EXPECT_FALSE(Enabled(nbInclude)) << "nothing selected in the source";
    EXPECT_TRUE(Enabled(nbIncludeAll));
    EXPECT_FALSE(Enabled(nbExclude));
    EXPECT_FALSE(Enabled(nbExcludeAll)) << "the destination is empty";
    Source.setCurrentItem(Source.topLevelItem(0));
    EXPECT_TRUE(Enabled(nbInclude));
    Selector.BtnClick(nbInclude);
    EXPECT_TRUE(Enabled(nbExcludeAll));
    // The destination already holds one entry, so the limit is reached and only the exclude side
    // stays usable.
    Selector.SetMaxDestinationEntries(1);
    EXPECT_FALSE(Enabled(nbInclude));
    EXPECT_FALSE(Enabled(nbIncludeAll));
    EXPECT_TRUE(Enabled(nbExcludeAll));
    // Disabling the bar disables every button, whatever the trees hold.
    Selector.setEnabled(false);
    for (TSelectionBtn Button : {nbInclude, nbIncludeAll, nbExclude, nbExcludeAll})
        EXPECT_FALSE(Enabled(Button));
}

TEST_F(SelectorTest, DroppingADestinationNodeOnTheSourceExcludesIt)
{
    Selector.BtnClick(nbIncludeAll);
    Destination.setCurrentItem(Destination.topLevelItem(0));
    // The drag data names the destination's current node, "Husten".
    std::unique_ptr<QMimeData> Data(Selector.CreateDragData(&Destination));
    ASSERT_TRUE(Source.viewport()->acceptDrops());
    const QPoint Inside(5, 5);
    // The application sends the move and the drop to the widget that took the enter.
    QDragEnterEvent Over(Inside, Qt::MoveAction, Data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Source.viewport(), &Over);
    EXPECT_TRUE(Over.isAccepted());
    QDropEvent Drop(QPointF(Inside), Qt::MoveAction, Data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Source.viewport(), &Drop);
    // Only "Husten" comes back to the source; the other two stay in the destination.
    EXPECT_EQ(TopTexts(Source), QStringList{"Husten"});
    EXPECT_EQ(Events.last(), nExclude);
}

TEST_F(SelectorTest, ATreeTakesNoDragFromItselfOrFromStrangers)
{
    // The first argument is the tree under the drag and the second the tree it came from. Only a
    // move between the bar's own two trees is taken, and none into a full destination.
    EXPECT_FALSE(Selector.DragOver(&Source, &Source));
    QTreeWidget Stranger;
    EXPECT_FALSE(Selector.DragOver(&Destination, &Stranger));
    EXPECT_TRUE(Selector.DragOver(&Destination, &Source));
    Selector.SetMaxDestinationEntries(1);
    EXPECT_FALSE(Selector.DragOver(&Destination, &Source));
}

TEST_F(SelectorTest, ReplacedTreeIsLeftAlone)
{
    QTreeWidget Other;
    // The replaced tree loses the bar's drop handling, and its selection no longer counts.
    Selector.SetSourceTreeView(&Other);
    Source.setCurrentItem(Source.topLevelItem(0));
    Selector.BtnClick(nbInclude);
    EXPECT_TRUE(Events.isEmpty()) << "the new source has no selected node";
    EXPECT_FALSE(Source.viewport()->acceptDrops());
}

TEST_F(SelectorTest, ArrowKeysMoveTheFocusAndSpaceClicks)
{
    Selector.SetButtonVisible(nbIncludeAll, false);
    Source.setCurrentItem(Source.topLevelItem(0));
    // Down from Include skips the hidden Include-all button and lands on Exclude.
    QKeyEvent Down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&Selector, &Down);
    EXPECT_EQ(Selector.FocusedBtn(), nbExclude) << "the hidden button is skipped";
    QKeyEvent Up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(&Selector, &Up);
    EXPECT_EQ(Selector.FocusedBtn(), nbInclude);
    QKeyEvent Space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // Space clicks the focused Include button, moving the selected "Husten".
    QCoreApplication::sendEvent(&Selector, &Space);
    EXPECT_EQ(TopTexts(Destination), QStringList{"Husten"});
}

// A window closes with its trees made before the bar: each tree is destroyed
// first, and its model announces the reset of its rows after the tree's own
// part is gone. The bar hears it and must not take what is left for a tree.
TEST(SelectorTeardown, ATreeBeingDestroyedIsNoLongerTheBarsTree)
{
    // The trees are created before the bar, so the window destroys them first.
    auto Window = std::make_unique<QWidget>();
    auto *Source = new QTreeWidget(Window.get());
    auto *Destination = new QTreeWidget(Window.get());
    new QTreeWidgetItem(Source, {QStringLiteral("Husten")});
    Source->setCurrentItem(Source->topLevelItem(0));
    new QTreeWidgetItem(Destination, {QStringLiteral("Fieber")});
    auto *Selector = new TTreeViewSelector(Window.get());
    Selector->SetSourceTreeView(Source);
    Selector->SetDestinationTreeView(Destination);
    ASSERT_TRUE(Selector->Button(nbInclude)->isEnabled());

    // Heard after the bar's own listener, which was connected first.
    bool Heard = false;
    QTreeWidget *SeenSource = Source;
    bool IncludeEnabled = true;
    QObject::connect(Source->model(), &QAbstractItemModel::modelReset, [&] {
        // While the tree lives the cast succeeds. Once its QTreeWidget destructor has run, the
        // same address no longer casts, which marks this reset as the one that comes from
        // teardown.
        if (qobject_cast<QTreeWidget *>(static_cast<QObject *>(Source)))
            return;
        Heard = true;
        // Both answers are read from the bar as it stands after its own listener ran.
        SeenSource = Selector->SourceTreeView();
        IncludeEnabled = Selector->Button(nbInclude)->isEnabled();
    });
    Window.reset();

    ASSERT_TRUE(Heard) << "the model did not announce its reset after the tree was gone";
    EXPECT_EQ(SeenSource, nullptr);
    EXPECT_FALSE(IncludeEnabled) << "the bar took the dying tree's rows for choosable nodes";
}

TEST(SelectorTeardown, ABarThatOutlivesItsTreesIsLeftWithoutTrees)
{
    // Declared before the inner block, so the bar outlives both trees made inside it.
    TTreeViewSelector Selector;
    {
        QTreeWidget Source;
        new QTreeWidgetItem(&Source, {QStringLiteral("Husten")});
        Selector.SetSourceTreeView(&Source);
        QTreeWidget Destination;
        Selector.SetDestinationTreeView(&Destination);
        Source.setCurrentItem(Source.topLevelItem(0));
        EXPECT_TRUE(Selector.Button(nbInclude)->isEnabled());
    }
    EXPECT_EQ(Selector.SourceTreeView(), nullptr);
    EXPECT_EQ(Selector.DestinationTreeView(), nullptr);
    // Recomputes the buttons with no trees attached; Include must then be off.
    Selector.SetButtons();
    EXPECT_FALSE(Selector.Button(nbInclude)->isEnabled());
    Selector.BtnClick(nbIncludeAll);  // nothing to move, nothing to reach
}

} // namespace
