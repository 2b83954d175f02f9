/*
 * Checks on the live X session that the screen list and the pointer position come back in the same
 * logical coordinates xdotool uses.
 */
#include "platform/linux/LinuxScreens.h"

#include "support/TargetAppProcess.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;

TEST(LinuxScreensDesktopTest, ScreensAndPointerInLogicalCoordinates)
{
    const QList<ScreenInfo> screens = LinuxScreens::screens();
    ASSERT_EQ(screens.size(), 1); // the session's one 1920x1080 display
    EXPECT_EQ(screens[0].frame, QRectF(0, 0, 1920, 1080));
    // The visible frame leaves out space the desktop reserves, so it must lie inside the full
    // frame.
    EXPECT_TRUE(screens[0].frame.contains(screens[0].visibleFrame));

    ASSERT_TRUE(test::TargetAppProcess::run("xdotool", {"mousemove", "321", "654"}));
    // Polled, since the pointer move from xdotool reaches the server asynchronously.
    EXPECT_TRUE(QTest::qWaitFor([] { return LinuxScreens::pointerLocation() == QPointF(321, 654); }, 2000));
}
