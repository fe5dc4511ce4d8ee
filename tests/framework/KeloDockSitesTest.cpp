/*
 * Tests TSideDockSites, which surrounds a QMdiArea with left, right and bottom dock sites,
 * together with the mouse dragger TDockDragger. The fixture builds a frame with the sites around
 * the MDI area and a site predicate that accepts only TTestNavigator. It points placement settings
 * at a temporary file, and its Settle step flushes posted events and deferred deletions; every
 * state change is followed by Settle before anything is asserted. The tests expect a closed site
 * to be 1 px thick and an open one to be 259 px at a side or 100 px at the bottom. They check how
 * a site opens and closes as windows dock, hide, close, die or move, how drop rectangles and drop
 * lookup map points to sites, how dragging docks, floats, moves or cancels, and how a side is
 * capped at a third of the main window.
 */
#include "framework/KeloDockSites.h"
#include "framework/KeloForms.h"
#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// Stands in for the navigator: the one class the main window's sites accept.
class TTestNavigator : public THostForm
{
public:
    // Resized to 220 × 160 so that its floating size is known; the drag tests expect this size
    // back after undocking.
    explicit TTestNavigator(QWidget *Owner = nullptr) : THostForm(Owner, QStringLiteral("Testnavigator"))
    {
        auto *Layout = new QVBoxLayout(this);
        Layout->addWidget(new QLabel(QStringLiteral("Überblick"), this));
        Button = new QPushButton(QStringLiteral("Patient anlegen"), this);
        Layout->addWidget(Button);
        Layout->addStretch(1);
        resize(220, 160);
    }
    // Public so that the no-drag case can press the button itself rather than the form's
    // background.
    QPushButton *Button;
};

// Any other tool window, which the sites must refuse.
class TOtherTool : public QWidget
{
public:
    // Not a THostForm subclass, so the AcceptClass predicate must reject it wherever it is
    // offered.
    TOtherTool() { resize(200, 150); }
};

// Supplies readable parameter names for the edge suite. The return after the switch covers an enum
// value outside the three cases, which control could otherwise run past.
std::string EdgeName(TDockEdge Edge)
{
    switch (Edge) {
    case TDockEdge::Left:
        return "Links";
    case TDockEdge::Right:
        return "Rechts";
    case TDockEdge::Bottom:
        return "Unten";
    }
    return "?";
}

class DockSitesFixture
{
protected:
    // Each fixture writes placement settings to a file inside its own QTemporaryDir. The frame is
    // 1000 × 700 and is shown and settled before any test body runs, so the layout and the client
    // area already have their final sizes.
    DockSitesFixture()
    {
        // Tests run side by side: each process keeps its own settings file.
        SetPlacementSettingsFile(SettingsFolder.filePath(QStringLiteral("Platzierung.ini")));
        Frame = std::make_unique<QWidget>();
        Frame->setWindowTitle(QStringLiteral("KeloProfessional"));
        auto *Layout = new QVBoxLayout(Frame.get());
        Layout->setContentsMargins(0, 0, 0, 0);
        Mdi = new QMdiArea;
        Sites = new TSideDockSites(Mdi, Frame.get());
        // Without a predicate a site accepts nothing (see AcceptsNothingWithoutAPredicate), so
        // every fixture-based test relies on this line.
        Sites->SetAcceptPredicate(TSideDockSite::AcceptClass<TTestNavigator>());
        Layout->addWidget(Sites);
        Frame->setGeometry(100, 80, 1000, 700);
        Frame->show();
        Settle();
    }
    // The frame goes first, taking its floating and docked children with it, and Settle then runs
    // the deferred deletions. The settings file is cleared last, before the members are destroyed,
    // so nothing writes into SettingsFolder after the folder has been removed.
    ~DockSitesFixture()
    {
        Frame.reset();
        Settle();
        SetPlacementSettingsFile(QString());
    }

    // The second processEvents pass delivers events that were posted while the deferred deletions
    // ran.
    static void Settle()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // A floating navigator owned by the frame, as the main window creates it.
    TTestNavigator *NewNavigator()
    {
        // Parented to the frame but flagged Qt::Tool, so it is a separate top-level window that
        // still belongs to the frame, the state the undock tests expect to get back.
        auto *Navigator = new TTestNavigator(Frame.get());
        Navigator->setWindowFlags(Qt::Tool);
        Navigator->move(400, 300);
        Navigator->show();
        Settle();
        return Navigator;
    }

    // A site without a splitter handle counts as not showing one.
    static bool HandleShown(const TSideDockSite *Site)
    {
        return Site->SplitterHandle() && !Site->SplitterHandle()->isHidden();
    }

    QTemporaryDir SettingsFolder;
    std::unique_ptr<QWidget> Frame;
    QMdiArea *Mdi = nullptr;
    TSideDockSites *Sites = nullptr;
};

// --- sizes for each edge -----------------------------------------------------------------

class SiteEdgeTest : public DockSitesFixture, public ::testing::TestWithParam<TDockEdge>
{
protected:
    TSideDockSite *Site() const { return Sites->Site(GetParam()); }
};

TEST_P(SiteEdgeTest, OpensWithTheFirstWindowAndShrinksWhenItFloatsAgain)
{
    TSideDockSite *S = Site();
    // DockedExtent is not used here, so the test pins the actual numbers: 100 px at the bottom and
    // 259 px at either side.
    const int Expected = GetParam() == TDockEdge::Bottom ? 100 : 259;
    EXPECT_EQ(S->Extent(), 1);
    EXPECT_FALSE(HandleShown(S));

    TTestNavigator *Navigator = NewNavigator();
    const QSize FloatingSize = Navigator->size();
    // Docking turns the form into a child widget; the size it had while floating is kept to check
    // the return trip.
    ASSERT_TRUE(S->DockDrop(Navigator));
    Settle();
    EXPECT_EQ(S->Extent(), Expected);
    EXPECT_TRUE(HandleShown(S));
    EXPECT_EQ(S->DockedForms(), QList<QWidget *>{Navigator});
    EXPECT_EQ(TSideDockSite::SiteOf(Navigator), S);
    EXPECT_FALSE(Navigator->isWindow());
    EXPECT_TRUE(Navigator->isVisible());
    // The other sites stay closed.
    for (TSideDockSite *Other : Sites->Sites())
        if (Other != S) {
            EXPECT_EQ(Other->Extent(), 1) << Other->objectName().toStdString();
        }

    // The rectangle has a null size, so only its position is used. The test expects the navigator
    // to float at (300, 200) with its earlier 220 × 160 size, still owned by the frame.
    S->Undock(Navigator, QRect(QPoint(300, 200), QSize()));
    Settle();
    EXPECT_EQ(S->Extent(), 1);
    EXPECT_FALSE(HandleShown(S));
    EXPECT_TRUE(S->DockedForms().isEmpty());
    EXPECT_EQ(TSideDockSite::SiteOf(Navigator), nullptr);
    // A floating tool window above the main window, at its size from before.
    EXPECT_TRUE(Navigator->isWindow());
    EXPECT_EQ(Navigator->windowType(), Qt::Tool);
    EXPECT_EQ(Navigator->parentWidget(), Frame.get());
    EXPECT_TRUE(Navigator->isVisible());
    EXPECT_EQ(Navigator->size(), FloatingSize);
    EXPECT_EQ(Navigator->pos(), QPoint(300, 200));
}

TEST_P(SiteEdgeTest, RefusesEveryOtherClass)
{
    TSideDockSite *S = Site();
    TOtherTool Other;
    Other.show();
    EXPECT_FALSE(S->DockDrop(&Other));
    // A null form must be refused like a foreign one, and the site must stay closed.
    EXPECT_FALSE(S->DockDrop(nullptr));
    Settle();
    EXPECT_TRUE(Other.isWindow());
    EXPECT_EQ(Other.parentWidget(), nullptr);
    EXPECT_EQ(S->Extent(), 1);
    EXPECT_FALSE(HandleShown(S));
    EXPECT_TRUE(S->DockedForms().isEmpty());
}

TEST_P(SiteEdgeTest, StaysOpenUntilTheLastOfTwoWindowsLeaves)
{
    TSideDockSite *S = Site();
    // Read before docking, which shows the open extent is known while the site is still closed.
    const int Expected = S->DockedExtent();
    TTestNavigator *First = NewNavigator();
    TTestNavigator *Second = NewNavigator();
    ASSERT_TRUE(S->DockDrop(First));
    ASSERT_TRUE(S->DockDrop(Second));
    Settle();
    EXPECT_EQ(S->DockedForms().size(), 2);

    // With one of two forms left, the site must keep its full extent and its handle.
    S->Undock(First, QRect(200, 200, 220, 160));
    Settle();
    EXPECT_EQ(S->Extent(), Expected);
    EXPECT_TRUE(HandleShown(S));

    S->Undock(Second, QRect(250, 250, 220, 160));
    Settle();
    EXPECT_EQ(S->Extent(), 1);
    EXPECT_FALSE(HandleShown(S));
}

TEST_P(SiteEdgeTest, ReopensWhenAHiddenWindowIsShownAgain)
{
    TSideDockSite *S = Site();
    TTestNavigator *Navigator = NewNavigator();
    ASSERT_TRUE(S->DockDrop(Navigator));
    // Hiding the only docked form closes the site but keeps the form listed, so showing it again
    // must reopen the site to DockedExtent without docking again.
    Navigator->hide();
    Settle();
    EXPECT_EQ(S->Extent(), 1);
    EXPECT_EQ(S->DockedForms().size(), 1);
    Navigator->show();
    Settle();
    EXPECT_EQ(S->Extent(), S->DockedExtent());
}

TEST_P(SiteEdgeTest, WindowDockedBeforeTheMainWindowShowsGetsTheFullExtent)
{
    // At start the navigator docks into its remembered site before the main window appears.
    Frame->hide();
    TTestNavigator *Navigator = new TTestNavigator(Frame.get());
    // Docked while the frame is hidden and then resized. The site must still open to its full
    // extent once the frame is shown.
    ASSERT_TRUE(Site()->DockDrop(Navigator));
    Frame->resize(900, 650);
    Frame->show();
    Settle();
    EXPECT_EQ(Site()->Extent(), Site()->DockedExtent());
    EXPECT_TRUE(HandleShown(Site()));
    EXPECT_TRUE(Navigator->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Edges, SiteEdgeTest, ::testing::Values(TDockEdge::Left, TDockEdge::Right, TDockEdge::Bottom),
                         [](const auto &Info) { return EdgeName(Info.param); });

// --- the ways a window leaves --------------------------------------------------------

enum class TLeaving { Undocked, Closed, Hidden, Destroyed, MovedToOtherSite };

struct TLeaveCase
{
    const char *Name;
    TLeaving Leaving;
};

class SiteLeaveTest : public DockSitesFixture, public ::testing::TestWithParam<TLeaveCase>
{
};

TEST_P(SiteLeaveTest, LastVisibleWindowLeavingClosesTheSite)
{
    TSideDockSite *Left = Sites->Site(TDockEdge::Left);
    // QPointer turns null when the form is deleted, so the Closed and Destroyed cases can test it
    // without dangling.
    QPointer<TTestNavigator> Navigator = NewNavigator();
    ASSERT_TRUE(Left->DockDrop(Navigator));
    Settle();
    // ASSERT rather than EXPECT: every leaving case below needs an open left site to start from.
    ASSERT_EQ(Left->Extent(), 259);

    switch (GetParam().Leaving) {
    case TLeaving::Undocked:
        Left->Undock(Navigator, QRect(300, 300, 220, 160));
        break;
    case TLeaving::Closed:
        Navigator->close();
        break;
    case TLeaving::Hidden:
        Navigator->hide();
        break;
    case TLeaving::Destroyed:
        // Deletes the form directly, without undocking first; the site must still notice and
        // close.
        delete Navigator.data();
        break;
    case TLeaving::MovedToOtherSite:
        // Docking into the right site alone must take the form out of the left one.
        ASSERT_TRUE(Sites->Site(TDockEdge::Right)->DockDrop(Navigator));
        break;
    }
    Settle();
    EXPECT_EQ(Left->Extent(), 1);
    EXPECT_FALSE(HandleShown(Left));
    // Closing must free the form, which the QPointer shows by being null.
    if (GetParam().Leaving == TLeaving::Closed) {
        // The navigator is freed on closing.
        EXPECT_TRUE(Navigator.isNull());
    }
    // A hidden form stays docked, as in ReopensWhenAHiddenWindowIsShownAgain, so only the other
    // cases expect an empty list.
    if (GetParam().Leaving != TLeaving::Hidden) {
        EXPECT_TRUE(Left->DockedForms().isEmpty());
    }
    if (GetParam().Leaving == TLeaving::MovedToOtherSite) {
        EXPECT_EQ(Sites->Site(TDockEdge::Right)->Extent(), 259);
        EXPECT_EQ(TSideDockSite::SiteOf(Navigator), Sites->Site(TDockEdge::Right));
    }
}

INSTANTIATE_TEST_SUITE_P(Leaving, SiteLeaveTest,
                         ::testing::Values(TLeaveCase{"Undocked", TLeaving::Undocked},
                                           TLeaveCase{"Closed", TLeaving::Closed},
                                           TLeaveCase{"Hidden", TLeaving::Hidden},
                                           TLeaveCase{"Destroyed", TLeaving::Destroyed},
                                           TLeaveCase{"MovedToOtherSite", TLeaving::MovedToOtherSite}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// --- accepting -----------------------------------------------------------------------

TEST(SideDockSite, AcceptsNothingWithoutAPredicate)
{
    // A standalone site with no predicate and no parent. It must refuse the form, leave it without
    // a parent and stay 1 px wide.
    TTestNavigator Navigator;
    TSideDockSite Site(TDockEdge::Left, QStringLiteral("pnlDockLinks"));
    EXPECT_FALSE(Site.DockDrop(&Navigator));
    EXPECT_EQ(Navigator.parentWidget(), nullptr);
    EXPECT_EQ(Site.width(), 1);
}

TEST(SideDockSite, OutsideASplitterItKeepsItsExtentItself)
{
    TTestNavigator Navigator;
    // Outside TSideDockSites no splitter sizes the site, so its own height must change: 100 px
    // when open, 1 px when closed.
    TSideDockSite Site(TDockEdge::Bottom, QStringLiteral("pnlDockUnten"));
    Site.SetAcceptPredicate(TSideDockSite::AcceptClass<TTestNavigator>());
    ASSERT_TRUE(Site.DockDrop(&Navigator));
    EXPECT_EQ(Site.height(), 100);
    Site.Undock(&Navigator, QRect(10, 10, 200, 100));
    EXPECT_EQ(Site.height(), 1);
    EXPECT_TRUE(Navigator.isWindow());
}

// --- layout and drop rectangles ----------------------------------------------------------

class SiteLayoutTest : public DockSitesFixture, public ::testing::Test
{
};

TEST_F(SiteLayoutTest, FindsSitesByTheNamesTheMainWindowGave)
{
    // Sites are looked up by these object names; an empty name or an edge that does not exist
    // yields null.
    EXPECT_EQ(Sites->SiteByName(QStringLiteral("pnlDockLinks")), Sites->Site(TDockEdge::Left));
    EXPECT_EQ(Sites->SiteByName(QStringLiteral("pnlDockRechts")), Sites->Site(TDockEdge::Right));
    EXPECT_EQ(Sites->SiteByName(QStringLiteral("pnlDockUnten")), Sites->Site(TDockEdge::Bottom));
    EXPECT_EQ(Sites->SiteByName(QString()), nullptr);
    EXPECT_EQ(Sites->SiteByName(QStringLiteral("pnlDockOben")), nullptr);
    // The client fills everything the closed sites leave.
    EXPECT_EQ(Mdi->width(), Sites->width() - 2);
    EXPECT_EQ(Mdi->height(), Sites->height() - 1);
}

TEST_F(SiteLayoutTest, DropRectanglesLieAtTheEdgesOfTheClientArea)
{
    const QRect Area = Sites->ClientArea();
    // The left rectangle is 259 px wide over the full height. The right one starts at right() −
    // 258, so its 259 columns end exactly at Area.right().
    EXPECT_EQ(Sites->DropRect(TDockEdge::Left), QRect(Area.topLeft(), QSize(259, Area.height())));
    EXPECT_EQ(Sites->DropRect(TDockEdge::Right), QRect(Area.right() - 258, Area.top(), 259, Area.height()));
    const QRect Bottom = Sites->DropRect(TDockEdge::Bottom);
    EXPECT_EQ(Bottom.height(), 100);
    EXPECT_EQ(Bottom.bottom(), Area.bottom());
    // The bottom rectangle is 100 px high and stops one pixel short of each side, leaving those
    // columns to the side sites.
    EXPECT_EQ(Bottom.left(), Area.left() + 1);
    EXPECT_EQ(Bottom.right(), Area.right() - 1);
}

struct TDropPoint
{
    const char *Name;
    // Offsets from the client area's top left; negative ones from its right or bottom edge.
    int X;
    int Y;
    std::optional<TDockEdge> Expected;
};

class DropSiteAtTest : public DockSitesFixture, public ::testing::TestWithParam<TDropPoint>
{
};

TEST_P(DropSiteAtTest, FindsTheSiteWhoseRectangleHoldsThePoint)
{
    const QRect Area = Sites->ClientArea();
    const TDropPoint &P = GetParam();
    // Negative offsets count back from one past the edge, so X = −1 gives Area.right(), the last
    // column, and Y = −100 gives bottom() − 99, the top row of a 100 px strip.
    const QPoint Global(P.X >= 0 ? Area.left() + P.X : Area.right() + 1 + P.X,
                        P.Y >= 0 ? Area.top() + P.Y : Area.bottom() + 1 + P.Y);
    TSideDockSite *Expected = P.Expected ? Sites->Site(*P.Expected) : nullptr;
    EXPECT_EQ(Sites->DropSiteAt(Global), Expected);
    TTestNavigator Navigator;
    // The lookup must give the same site with and without the accepted form, while any form the
    // predicate rejects finds no site at all.
    EXPECT_EQ(Sites->DropSiteAt(Global, &Navigator), Expected);
    // A refused window finds no site anywhere.
    TOtherTool Other;
    EXPECT_EQ(Sites->DropSiteAt(Global, &Other), nullptr);
}

// Each edge is probed on its last column or row inside the rectangle and on the first one outside.
// For example, X = 258 lies in the 259 px left rectangle and X = 259 does not. Point (10, −10)
// lies in both the left and bottom rectangles, and the left site must win.
INSTANTIATE_TEST_SUITE_P(
    Points, DropSiteAtTest,
    ::testing::Values(TDropPoint{"LeftEdge", 0, 300, TDockEdge::Left}, TDropPoint{"LeftInner", 258, 300, TDockEdge::Left},
                      TDropPoint{"LeftBeyond", 259, 300, std::nullopt},
                      TDropPoint{"RightEdge", -1, 300, TDockEdge::Right},
                      TDropPoint{"RightInner", -259, 300, TDockEdge::Right},
                      TDropPoint{"RightBeyond", -260, 300, std::nullopt},
                      TDropPoint{"BottomEdge", 500, -1, TDockEdge::Bottom},
                      TDropPoint{"BottomInner", 500, -100, TDockEdge::Bottom},
                      TDropPoint{"BottomBeyond", 500, -101, std::nullopt},
                      TDropPoint{"CornerGoesToTheSide", 10, -10, TDockEdge::Left},
                      TDropPoint{"Middle", 500, 300, std::nullopt},
                      TDropPoint{"OutsideLeft", -2000, 300, std::nullopt},
                      TDropPoint{"Above", 10, -2000, std::nullopt}),
    [](const auto &Info) { return std::string(Info.param.Name); });

// --- dragging ------------------------------------------------------------------------

class DockDragTest : public DockSitesFixture, public ::testing::Test
{
protected:
    // QTest takes positions relative to the widget.
    static QPoint Local(QWidget *W, const QPoint &Global) { return W->mapFromGlobal(Global); }

    // QTest takes positions relative to the widget, so Press receives a local point directly while
    // MoveTo and Release convert from global.
    void Press(QWidget *W, const QPoint &LocalPos) { QTest::mousePress(W, Qt::LeftButton, {}, LocalPos); }
    void MoveTo(QWidget *W, const QPoint &Global) { QTest::mouseMove(W, Local(W, Global)); }
    void Release(QWidget *W, const QPoint &Global)
    {
        QTest::mouseRelease(W, Qt::LeftButton, {}, Local(W, Global));
        Settle();
    }
    // The centre lies well inside the left drop rectangle, away from the bottom strip's corner.
    QPoint InLeftDrop() const
    {
        return Sites->DropRect(TDockEdge::Left).center();
    }
    QPoint InMiddle() const { return Sites->ClientArea().center(); }
};

TEST_F(DockDragTest, DraggingTheBackgroundDocksAtTheLeftAndDraggingOutFloatsAtTheCursor)
{
    TTestNavigator *Navigator = NewNavigator();
    TDockDragger Dragger(Navigator, Sites);
    TSideDockSite *Left = Sites->Site(TDockEdge::Left);

    // (5, 150) lies below the button in the stretch area of the 220 × 160 form, so the press lands
    // on the background and not on a child widget.
    Press(Navigator, QPoint(5, 150));
    // A 35 px move exceeds the start-drag distance, so a drag must be running; away from every
    // drop rectangle there is no target.
    MoveTo(Navigator, Navigator->mapToGlobal(QPoint(40, 150)));
    ASSERT_TRUE(Dragger.Dragging());
    EXPECT_EQ(Dragger.TargetSite(), nullptr);
    // Floating: the outline follows the cursor.
    EXPECT_EQ(Dragger.DragRect().size(), Navigator->frameGeometry().size());

    MoveTo(Navigator, InLeftDrop());
    EXPECT_EQ(Dragger.TargetSite(), Left);
    // Over a site, the outline snaps to that site's drop rectangle instead of following the
    // cursor.
    EXPECT_EQ(Dragger.DragRect(), Sites->DropRect(TDockEdge::Left));
    Release(Navigator, InLeftDrop());

    EXPECT_FALSE(Dragger.Dragging());
    EXPECT_EQ(TSideDockSite::SiteOf(Navigator), Left);
    EXPECT_EQ(Left->Extent(), 259);

    // Out of the site again, into the middle of the client area.
    const QPoint Target = InMiddle();
    // While docked the form has the site's height, so the press point is taken from its current
    // height() rather than from 150.
    Press(Navigator, QPoint(5, Navigator->height() - 5));
    MoveTo(Navigator, Navigator->mapToGlobal(QPoint(60, Navigator->height() - 5)));
    ASSERT_TRUE(Dragger.Dragging());
    MoveTo(Navigator, Target);
    EXPECT_EQ(Dragger.TargetSite(), nullptr);
    EXPECT_TRUE(Dragger.DragRect().contains(Target));
    Release(Navigator, Target);

    EXPECT_EQ(TSideDockSite::SiteOf(Navigator), nullptr);
    EXPECT_TRUE(Navigator->isWindow());
    EXPECT_EQ(Navigator->parentWidget(), Frame.get());
    // Dropped away from the sites, the form floats with its frame around the release point and
    // regains its 220 × 160 floating size, and the left site closes.
    EXPECT_TRUE(Navigator->frameGeometry().contains(Target));
    EXPECT_EQ(Navigator->size(), QSize(220, 160));
    EXPECT_EQ(Left->Extent(), 1);
}

TEST_F(DockDragTest, DraggingAFloatingWindowElsewhereMovesIt)
{
    TTestNavigator *Navigator = NewNavigator();
    TDockDragger Dragger(Navigator, Sites);
    const QPoint Start = Navigator->pos();
    Press(Navigator, QPoint(5, 150));
    MoveTo(Navigator, Navigator->mapToGlobal(QPoint(5 + 30, 150 + 20)));
    Release(Navigator, Navigator->mapToGlobal(QPoint(5 + 30, 150 + 20)));
    // Away from any site, releasing must only move the window by the drag offset, here 30 right
    // and 20 down.
    EXPECT_EQ(Navigator->pos(), Start + QPoint(30, 20));
    EXPECT_TRUE(Navigator->isWindow());
}

TEST_F(DockDragTest, EscapeCancelsTheDrag)
{
    TTestNavigator *Navigator = NewNavigator();
    TDockDragger Dragger(Navigator, Sites);
    const QPoint Start = Navigator->pos();
    Press(Navigator, QPoint(5, 150));
    MoveTo(Navigator, InLeftDrop());
    ASSERT_TRUE(Dragger.Dragging());
    // Escape ends the drag and clears the outline. The following release must neither dock nor
    // move the form, leaving it at its start position.
    QTest::keyClick(Navigator, Qt::Key_Escape);
    EXPECT_FALSE(Dragger.Dragging());
    EXPECT_TRUE(Dragger.DragRect().isNull());
    Release(Navigator, InLeftDrop());
    EXPECT_TRUE(Navigator->isWindow());
    EXPECT_EQ(Navigator->pos(), Start);
    EXPECT_EQ(Sites->Site(TDockEdge::Left)->Extent(), 1);
}

struct TNoDragCase
{
    const char *Name;
    // Whether the press lands on the navigator's button instead of its background.
    bool OnButton;
    // Horizontal distance in pixels from the press point to the release point.
    int Distance;
};

class DockNoDragTest : public DockDragTest, public ::testing::WithParamInterface<TNoDragCase>
{
};

TEST_P(DockNoDragTest, StaysPut)
{
    TTestNavigator *Navigator = NewNavigator();
    TDockDragger Dragger(Navigator, Sites);
    const QPoint Start = Navigator->pos();
    // The cast gives both branches the common type QWidget *.
    QWidget *Pressed = GetParam().OnButton ? static_cast<QWidget *>(Navigator->Button) : Navigator;
    const QPoint From(3, 3);
    QTest::mousePress(Pressed, Qt::LeftButton, {}, From);
    const QPoint To = Pressed->mapToGlobal(From + QPoint(GetParam().Distance, 0));
    QTest::mouseMove(Pressed, Pressed->mapFromGlobal(To));
    EXPECT_FALSE(Dragger.Dragging());
    QTest::mouseRelease(Pressed, Qt::LeftButton, {}, Pressed->mapFromGlobal(To));
    Settle();
    EXPECT_EQ(Navigator->pos(), Start);
    EXPECT_TRUE(Navigator->isWindow());
}

INSTANTIATE_TEST_SUITE_P(Cases, DockNoDragTest,
                         ::testing::Values(TNoDragCase{"ButtonTakesTheClick", true, 300},
                                           TNoDragCase{"BelowStartDragDistance", false, 1}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(DockDragTest, RefusedWindowOnlyMoves)
{
    auto *Other = new TOtherTool;
    // Made a tool window owned by the frame, like a navigator, so that only its class differs.
    Other->setParent(Frame.get(), Qt::Tool);
    Other->move(400, 300);
    Other->show();
    Settle();
    TDockDragger Dragger(Other, Sites);
    QTest::mousePress(Other, Qt::LeftButton, {}, QPoint(5, 5));
    MoveTo(Other, InLeftDrop());
    // The drag itself starts, but no site may become the target, and dropping over the left
    // rectangle leaves the window floating with the site closed.
    ASSERT_TRUE(Dragger.Dragging());
    EXPECT_EQ(Dragger.TargetSite(), nullptr);
    Release(Other, InLeftDrop());
    EXPECT_TRUE(Other->isWindow());
    EXPECT_EQ(Sites->Site(TDockEdge::Left)->Extent(), 1);
}

TEST_F(DockDragTest, FindLocatesTheSitesFromADockedOrFloatingWindow)
{
    TTestNavigator *Navigator = NewNavigator();
    // Found first while the form floats and is owned by the frame, then again after it is docked
    // inside a site.
    EXPECT_EQ(TSideDockSites::Find(Navigator), Sites);
    Sites->Site(TDockEdge::Right)->DockDrop(Navigator);
    EXPECT_EQ(TSideDockSites::Find(Navigator), Sites);
}

} // namespace

namespace {

// A docked window that asks more than a side may take: the side opens to a
// third of the main window and no more, the document area keeps the rest;
// made narrower, the window narrows the side with it.
struct TAnteilFall
{
    const char *Name;
    int Fensterbreite;
    int Mindestbreite;  // of the docked window
    int Erwartet;       // width of the opened side
};

// Prints only the name, which is the readable test name reported for each case.
void PrintTo(const TAnteilFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class SiteShareTest : public DockSitesFixture, public ::testing::TestWithParam<TAnteilFall>
{
};

TEST_P(SiteShareTest, TheSideTakesWhatTheWindowNeedsUpToAThirdOfTheMainWindow)
{
    const TAnteilFall &Fall = GetParam();
    // The frame is resized and settled before the navigator docks, so the share is computed from
    // this width.
    Frame->resize(Fall.Fensterbreite, 720);
    Settle();
    TTestNavigator *Navigator = NewNavigator();
    Navigator->setMinimumWidth(Fall.Mindestbreite);
    TSideDockSite *Links = Sites->Site(TDockEdge::Left);
    ASSERT_TRUE(Links->DockDrop(Navigator));
    Settle();
    // Traced through the cases: a 120 px minimum in 1024 gets the 259 px design width, and 300 in
    // 1280 fits under 426. A request of 440 in 1024 is cut to 1024 / 3 = 341, and 700 in 1920 to
    // 640.
    EXPECT_EQ(Links->width(), Fall.Erwartet);
    // The MDI area must keep at least the remaining two thirds, with 16 px of slack allowed.
    EXPECT_GE(Mdi->width(), Fall.Fensterbreite - Fall.Fensterbreite / 3 - 16) << "the document area keeps the rest";
    // BoundedMinimum must give the smaller of the requested minimum and a third of the frame
    // width, for example min(440, 341) = 341.
    EXPECT_EQ(TSideDockSite::BoundedMinimum(Navigator, Fall.Mindestbreite), std::min(Fall.Mindestbreite, Fall.Fensterbreite / 3));

    // The main window made narrower: the side keeps within its share.
    Frame->resize(Fall.Fensterbreite * 3 / 4, 720);
    Settle();
    EXPECT_LE(Links->width(), Sites->width() / 3);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, SiteShareTest,
    ::testing::Values(TAnteilFall{"a small window in 1024 px opens to the design width", 1024, 120, 259},
                      TAnteilFall{"a window asking 300 px in 1280 gets it", 1280, 300, 300},
                      TAnteilFall{"a window asking 440 px in 1024 gets a third", 1024, 440, 341},
                      TAnteilFall{"a window asking 700 px in 1920 gets a third", 1920, 700, 640}),
    KeloTest::PrintedName());

} // namespace
