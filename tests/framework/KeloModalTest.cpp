// A window run as a modal dialog: it waits for Done, and it is shown whole on
// the screen even when the display size made it larger than the screen.

#include "core/MessageDialog.h"
#include "framework/KeloModal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

namespace {

// Sizes and places relative to the screen's work area, so the cases hold on
// any screen the test runs on.
struct TPlacementCase
{
    const char *Name;
    // Size and position beyond the area's top left, as shares of the work area.
    double WidthShare, HeightShare;
    double LeftShare, TopShare;
    // The minimum the controls need, as a share of the work area (0: none).
    double MinimumShare;
};

void PrintTo(const TPlacementCase &Case, std::ostream *Out) { *Out << Case.Name; }

class ModalPlacement : public ::testing::TestWithParam<TPlacementCase>
{
};

TEST_P(ModalPlacement, TheWindowShowsWithinTheScreenAndNoSmallerThanItsControlsNeed)
{
    const TPlacementCase &Case = GetParam();
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget Window;
    auto *Layout = new QVBoxLayout(&Window);
    auto *Ok = new QPushButton(QStringLiteral("Ok"), &Window);
    Layout->addWidget(Ok);
    if (Case.MinimumShare > 0)
        Ok->setMinimumSize(int(Area.width() * Case.MinimumShare), int(Area.height() * Case.MinimumShare));
    const QSize Asked(int(Area.width() * Case.WidthShare), int(Area.height() * Case.HeightShare));
    Window.resize(Asked);
    Window.move(Area.topLeft() + QPoint(int(Area.width() * Case.LeftShare), int(Area.height() * Case.TopShare)));

    TModalRun Run;
    QRect Shown;
    QTimer::singleShot(0, [&] {
        Shown = Window.frameGeometry();
        Run.Done(mrOk);
    });
    EXPECT_EQ(Run.Exec(Window), mrOk);

    const QSize Needed = Window.minimumSizeHint();
    EXPECT_GE(Window.width(), Needed.width());
    EXPECT_GE(Window.height(), Needed.height());
    if (Needed.width() <= Area.width() && Needed.height() <= Area.height()) {
        EXPECT_TRUE(Area.contains(Shown)) << Shown.x() << "," << Shown.y() << " " << Shown.width() << "x"
                                          << Shown.height();
        // A window that fits keeps the size it was given.
        if (Case.WidthShare < 0.9 && Case.HeightShare < 0.9) {
            EXPECT_EQ(Window.size(), Asked);
        }
    } else {
        // Too large for any screen: its top left stays on the screen.
        EXPECT_TRUE(Area.contains(Shown.topLeft()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screen, ModalPlacement,
    ::testing::Values(TPlacementCase{"fits and stays where it is", 0.5, 0.5, 0.1, 0.1, 0},
                      TPlacementCase{"wider than the screen", 1.06, 0.9, 0, 0, 0},
                      TPlacementCase{"taller than the screen", 0.6, 1.2, 0, 0, 0},
                      TPlacementCase{"fits but hangs over the right and lower edge", 0.5, 0.5, 0.8, 0.7, 0},
                      TPlacementCase{"controls need more than the screen", 1.3, 1.3, 0.1, 0.1, 1.2}),
    KeloTest::PrintedName());

} // namespace
