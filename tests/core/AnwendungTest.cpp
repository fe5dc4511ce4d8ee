/*
 * Checks that the main frame sets its title, uses its MDI area as the central widget and accepts a
 * module window as a subwindow.
 */
#include "core/Anwendung.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

TEST(Anwendung, FrameHostsModuleWindowsInItsDocumentArea)
{
    TfmAnwendung frame;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("KeloProfessional 3.1"));
    ASSERT_NE(frame.mdiArea(), nullptr);
    EXPECT_EQ(frame.centralWidget(), frame.mdiArea());
    frame.mdiArea()->addSubWindow(new QWidget)->show();
    EXPECT_EQ(frame.mdiArea()->subWindowList().size(), 1);
}
