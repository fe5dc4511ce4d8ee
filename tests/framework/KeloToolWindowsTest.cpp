#include "framework/KeloForms.h"
#include "framework/KeloToolWindows.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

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
