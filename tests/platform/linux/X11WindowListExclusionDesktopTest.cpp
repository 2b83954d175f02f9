#include "capture/FloatingIconState.h"
#include "capture/IconWindow.h"
#include "panel/PanelWindow.h"
#include "platform/linux/X11WindowListExclusion.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;

namespace {

// The window's state and type as the window manager and a taskbar read them.
QString windowProperties(const QWidget &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("_NET_WM_STATE"), QStringLiteral("_NET_WM_WINDOW_TYPE")});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

bool isOutOfWindowLists(const QWidget &window)
{
    const QString properties = windowProperties(window);
    return properties.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
           properties.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
}

} // namespace

// The icon and the panel are no windows of the taskbar, the pager or the window switcher, each
// time they are shown (the window manager drops _NET_WM_STATE when a window is hidden), and they
// keep the states Qt gives them (always on top) and the utility type.
TEST(X11WindowListExclusionDesktopTest, IconAndPanelSkipTaskbarAndPagerOnEveryShow)
{
    FloatingIconState state;
    IconWindow icon(state);
    new X11WindowListExclusion(icon);
    icon.setFrame(QRectF(300, 200, IconWindow::kSide, IconWindow::kSide));
    PanelWindow panel;
    new X11WindowListExclusion(panel);
    panel.setFrameOrigin(QPointF(400, 200));

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        icon.showOnTop();
        panel.showOnTop();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&icon));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        for (const QWidget *window : {static_cast<const QWidget *>(&icon), static_cast<const QWidget *>(&panel)}) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return isOutOfWindowLists(*window); }, 3000))
                << windowProperties(*window).toStdString();
            const QString properties = windowProperties(*window);
            EXPECT_TRUE(properties.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << properties.toStdString();
            EXPECT_TRUE(properties.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY"))) << properties.toStdString();
        }
        icon.hideWindow();
        panel.hide();
        // Withdrawn: the window manager has dropped the states by the time it reports the unmap.
        QTest::qWait(200);
    }
}

// Attached to a window already on screen, the states come through the window manager.
TEST(X11WindowListExclusionDesktopTest, AWindowAlreadyShownIsTakenOutThroughTheWindowManager)
{
    PanelWindow panel;
    panel.setFrameOrigin(QPointF(400, 200));
    panel.showOnTop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_FALSE(isOutOfWindowLists(panel)) << "Qt sets neither state by itself";
    new X11WindowListExclusion(panel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isOutOfWindowLists(panel); }, 3000)) << windowProperties(panel).toStdString();
}
