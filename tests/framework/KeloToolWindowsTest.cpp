#include "framework/Bilder.h"
#include "framework/KeloForms.h"
#include "framework/KeloToolWindows.h"
#include "tests/support/Anzeigegroesse.h"
#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

namespace {

// The work area of a 1280 × 800 screen below a menu and tool bar of 60 px.
const QRect Area(0, 60, 1280, 740);

struct TPlaceCase
{
    const char *Name;
    QRect Owner;
    QList<QPoint> Taken;
    QRect Expected;
};

void PrintTo(const TPlaceCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class ToolWindowPlace : public ::testing::TestWithParam<TPlaceCase>
{
};

TEST_P(ToolWindowPlace, BesideTheOwnerInsideTheWorkArea)
{
    const TPlaceCase &Case = GetParam();
    EXPECT_EQ(KeloToolWindows::Place(QSize(320, 420), Case.Owner, Area, Case.Taken), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lage, ToolWindowPlace,
    ::testing::Values(
        TPlaceCase{"RightOfASmallOwner", QRect(100, 100, 400, 300), {}, QRect(500, 100, 320, 420)},
        TPlaceCase{"LeftWhenTheRightIsFull", QRect(900, 100, 300, 300), {}, QRect(580, 100, 320, 420)},
        // A maximised owner leaves no side: the top right of the area.
        TPlaceCase{"TopRightBesideAMaximisedOwner", Area, {}, QRect(960, 60, 320, 420)},
        // An owner high up never pushes the window over the menu, a low one not below the screen.
        TPlaceCase{"NeverOverTheMenu", QRect(100, 0, 400, 40), {}, QRect(500, 60, 320, 420)},
        TPlaceCase{"NeverBelowTheArea", QRect(100, 700, 400, 90), {}, QRect(500, 380, 320, 420)},
        TPlaceCase{"NoOwnerTopRight", QRect(), {}, QRect(960, 60, 320, 420)},
        // A second and third tool window step aside instead of covering the first.
        TPlaceCase{"CascadesFromATakenCorner", Area, {QPoint(960, 60)}, QRect(936, 84, 320, 420)},
        TPlaceCase{"CascadesTwice", Area, {QPoint(960, 60), QPoint(936, 84)}, QRect(912, 108, 320, 420)}),
    [](const ::testing::TestParamInfo<TPlaceCase> &Info) { return std::string(Info.param.Name); });

TEST(ToolWindowPlaceSize, AWindowLargerThanTheAreaIsCutToIt)
{
    const QRect Frame = KeloToolWindows::Place(QSize(2000, 2000), QRect(), Area, {});
    EXPECT_EQ(Frame, Area);
}

// A main window with menu, tool bar and a document area, as the program has.
TEST(ToolWindowPlaceInProgram, ATCMWindowOpensInsideTheWorkAreaBesideItsOwner)
{
    QMainWindow Main;
    Main.setMenuBar(new QMenuBar);
    Main.menuBar()->addMenu(QStringLiteral("&Datei"));
    Main.addToolBar(QStringLiteral("Symbolleiste"))->addAction(QStringLiteral("Patienten"));
    auto *Mdi = new QMdiArea;
    Main.setCentralWidget(Mdi);
    Main.setGeometry(50, 50, 1000, 700);
    Main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main));
    QMdiSubWindow *Sub = Mdi->addSubWindow(new QWidget);
    Sub->setGeometry(0, 0, 400, 300);
    Sub->show();

    TKeloForm First(&Main);
    First.setWindowFlag(Qt::Tool);
    First.resize(300, 250);
    KeloToolWindows::PlaceBesideOwner(&First, Sub->widget());
    First.show();
    const QRect Work = KeloToolWindows::WorkArea(&Main);
    EXPECT_TRUE(Work.contains(First.frameGeometry()));
    EXPECT_GE(First.frameGeometry().top(), Main.centralWidget()->mapToGlobal(QPoint(0, 0)).y())
        << "not over the menu or tool bar";
    EXPECT_GE(First.frameGeometry().left(), Sub->mapToGlobal(QPoint(0, 0)).x() + Sub->width())
        << "beside its owner";

    TKeloForm Second(&Main);
    Second.setWindowFlag(Qt::Tool);
    Second.resize(300, 250);
    KeloToolWindows::PlaceBesideOwner(&Second, Sub->widget());
    Second.show();
    EXPECT_NE(Second.frameGeometry().topLeft(), First.frameGeometry().topLeft()) << "one beside the other";
    EXPECT_TRUE(Work.contains(Second.frameGeometry()));

    // Where the user moved it, it stays when asked again.
    First.move(Work.topLeft() + QPoint(10, 10));
    const QPoint Moved = First.pos();
    KeloToolWindows::PlaceBesideOwner(&First, Sub->widget());
    EXPECT_EQ(First.pos(), Moved);
}

} // namespace

namespace {

// A tool window drawn for the small display size opens larger by the
// magnification, never smaller than its controls need.
struct TScaledCase
{
    const char *Name;
    QSize Design;
    double Magnification;
    QSize Minimum;
    QSize Expected;
};

void PrintTo(const TScaledCase &Case, std::ostream *Out) { *Out << Case.Name; }

class ToolWindowScaledSize : public ::testing::TestWithParam<TScaledCase>
{
};

TEST_P(ToolWindowScaledSize, TheDesignTimesTheMagnificationRoundedUpAndNeverBelowTheMinimum)
{
    const TScaledCase &Case = GetParam();
    EXPECT_EQ(KeloToolWindows::ScaledSize(Case.Design, Case.Magnification, Case.Minimum), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ToolWindowScaledSize,
    ::testing::Values(TScaledCase{"small is the design", {320, 400}, 1.0, {}, {320, 400}},
                      TScaledCase{"medium rounds up", {320, 400}, 33.0 / 23.0, {}, {460, 574}},
                      TScaledCase{"large rounds up", {320, 420}, 43.0 / 23.0, {}, {599, 786}},
                      TScaledCase{"a wider minimum wins in width only", {320, 400}, 1.0, {480, 100}, {480, 400}},
                      TScaledCase{"a taller minimum wins in height only", {320, 400}, 1.0, {100, 500}, {320, 500}}),
    KeloTest::PrintedName());

// A floating window with a row of tabs, as the TCM tool windows have: in
// every display size it opens at its scaled design size or wider, so that
// all its tabs show, as far as half the screen allows; the user may make it
// narrower (the tabs scroll then);
// a change of the display size while it is open scales the size the user
// gave it.
struct TSizeCase
{
    int Komponenten;
};

void PrintTo(const TSizeCase &Case, std::ostream *Out)
{
    static const char *Names[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Names[Case.Komponenten];
}

class ToolWindowDisplaySize : public ::testing::TestWithParam<TSizeCase>
{
protected:
    void SetUp() override { Anzeige.Anlegen(); }
    void Choose(int Komponenten)
    {
        Anzeige.WaehleKomponenten(Komponenten);
        // The font changes first, the windows follow once it has reached every control.
        for (int Round = 0; Round < 3; ++Round)
            QApplication::processEvents();
    }

    KeloTest::Anzeigegroesse Anzeige;
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
};

struct TTabWindow
{
    QWidget Window;
    QTabBar *Tabs;
    TTabWindow()
    {
        Window.setWindowFlag(Qt::Tool);
        auto *Layout = new QVBoxLayout(&Window);
        Layout->addWidget(new QTreeWidget(&Window), 1);
        Tabs = new QTabBar(&Window);
        for (const char *Caption : {"Symptome", "Ursachen", "Therapiehinweise", "Wurzel und Zweig", "Punktkombination", "Notiz"})
            Tabs->addTab(QString::fromUtf8(Caption));
        Tabs->setUsesScrollButtons(true);
        Tabs->setElideMode(Qt::ElideNone);
        Layout->addWidget(Tabs);
    }
};

TEST_P(ToolWindowDisplaySize, OpensScaledShowsEveryTabAndFollowsAChange)
{
    const int Komponenten = GetParam().Komponenten;
    Choose(Komponenten);
    TTabWindow W;
    KeloToolWindows::FollowDisplaySize(&W.Window, QSize(320, 400));
    W.Window.show();
    QApplication::processEvents();
    const double M = Bilder->Magnification();
    const QSize Entwurf = KeloToolWindows::ScaledSize({320, 400}, M, W.Window.layout()->totalMinimumSize());
    const int Wunsch = W.Window.layout()->totalSizeHint().width();
    const int HalberSchirm = W.Window.screen()->availableGeometry().width() / 2;
    EXPECT_EQ(W.Window.width(), std::max(Entwurf.width(), std::min(Wunsch, HalberSchirm)));
    EXPECT_EQ(W.Window.height(), Entwurf.height());
    if (Wunsch <= HalberSchirm) {
        EXPECT_LE(W.Tabs->tabRect(W.Tabs->count() - 1).right(), W.Tabs->width() - 1) << "the last tab is cut";
    }
    EXPECT_LT(W.Window.minimumSize().width(), W.Window.width()) << "the user may make it narrower";

    // The user makes it larger; then the next display size up (or, from the
    // largest, the smallest) is chosen while it is open.
    W.Window.resize(W.Window.width() + 100, W.Window.height() + 50);
    QApplication::processEvents();
    const QSize Given = W.Window.size();
    const int Next = Komponenten == 3 ? 1 : Komponenten + 1;
    Choose(Next);
    const double Ratio = Bilder->Magnification() / M;
    const QSize Scaled(int(std::ceil(Given.width() * Ratio - 1e-9)), int(std::ceil(Given.height() * Ratio - 1e-9)));
    EXPECT_EQ(W.Window.size(), Scaled.expandedTo(W.Window.layout()->totalMinimumSize()));
    EXPECT_GE(W.Window.width(), W.Window.minimumSizeHint().width());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ToolWindowDisplaySize, ::testing::Values(TSizeCase{1}, TSizeCase{2}, TSizeCase{3}),
                         KeloTest::PrintedName());

// A tool window at the right edge of the work area grows with a larger
// display size and moves back inside the area instead of reaching past it.
TEST_P(ToolWindowDisplaySize, GrowingWithTheDisplaySizeItStaysInsideTheWorkArea)
{
    if (GetParam().Komponenten == 1)
        GTEST_SKIP() << "nothing is larger than Groß";
    Choose(1);
    QMainWindow Main;
    Main.setCentralWidget(new QWidget(&Main));
    Main.setGeometry(0, 0, 1024, 720);
    Main.show();
    QApplication::processEvents();
    const QRect Area = KeloToolWindows::WorkArea(&Main);
    TTabWindow W;
    W.Window.setParent(&Main, W.Window.windowFlags() | Qt::Tool);
    KeloToolWindows::FollowDisplaySize(&W.Window, QSize(320, 400));
    W.Window.show();
    QApplication::processEvents();
    W.Window.move(Area.right() + 1 - W.Window.frameGeometry().width(), Area.top());
    QApplication::processEvents();
    ASSERT_TRUE(Area.contains(W.Window.frameGeometry()));
    Choose(GetParam().Komponenten);
    QApplication::processEvents();
    EXPECT_GT(W.Window.width(), 320) << "it grew";
    EXPECT_TRUE(Area.contains(W.Window.frameGeometry()))
        << "reaches past the work area: " << W.Window.frameGeometry().right() << " > " << Area.right();
}

} // namespace
