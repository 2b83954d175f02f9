// The floating icon's way from a selection gesture in another application to a place beside the
// selection, on the real desktop: the real input monitor sees the keys, the watcher waits its
// moment, the probe asks AT-SPI. The icon has no copy fallback, so a stalled probe is a missing
// icon; it must come as quickly for a GTK application as for a Qt one.
#include "capture/SelectionProbe.h"
#include "capture/SelectionWatcher.h"
#include "base/TimerScheduler.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/X11EventSource.h"
#include "platform/linux/X11InputMonitor.h"
#include "platform/linux/X11WorkspaceNotifications.h"
#include "support/TargetAppProcess.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;
using test::TargetAppProcess;
using test::Toolkit;

namespace {

struct RecordingIcon final : FloatingIconPresenting {
    std::optional<QRectF> shown;
    void show(const QRectF &frame) override { shown = frame; }
    void hide() override { shown.reset(); }
};

class FloatingIconDesktopTest : public ::testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override
    {
        if (TargetAppProcess::program(GetParam()).isEmpty()) {
            GTEST_SKIP() << "this build has no GTK target (gtk+-3.0 missing)";
        }
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Toolkits, FloatingIconDesktopTest, ::testing::Values(Toolkit::Qt, Toolkit::Gtk),
                         [](const auto &info) { return std::string(TargetAppProcess::name(info.param)); });

TEST_P(FloatingIconDesktopTest, AppearsBesideASelectionMadeWithTheKeyboard)
{
    AtspiAccessibility accessibility;
    SelectionProbe probe(accessibility);
    X11EventSource source;
    ASSERT_TRUE(source.isValid());
    X11InputMonitor input(source);
    X11WorkspaceNotifications workspace(source);
    TimerScheduler scheduler;
    RecordingIcon icon;
    SelectionWatcher watcher(probe, icon, qint32(QCoreApplication::applicationPid()),
                             {input, workspace, scheduler, &LinuxScreens::pointerLocation, &LinuxScreens::screens});

    TargetAppProcess target({"--focus", "editor", "--text", "hello brave world", "--title", "icon"}, GetParam());
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const AccessibleElementPtr element = QCoro::waitFor(accessibility.focusedElement());
        return element && QCoro::waitFor(accessibility.processId(element)) == target.pid();
    }, 10000));
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+End"}));
    watcher.start();
    QTest::qWait(200);

    // Three gestures in a row: every one must bring the icon, none may stall.
    for (const int selected : {3, 5, 8}) {
        SCOPED_TRACE(selected);
        icon.hide();
        QStringList keys{"key", "End"};
        for (int i = 0; i < selected; ++i) {
            keys << "shift+Left";
        }
        ASSERT_TRUE(TargetAppProcess::run("xdotool", keys));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return icon.shown.has_value(); }, 3000));
        // The watcher's own wait after a gesture, then one probe of a few milliseconds.
        EXPECT_LT(clock.elapsed(), SelectionWatcher::kGestureDelay.count() + 400);
        // Beside the selection, within the target's window (at 100,100, 480 × 320, plus decorations).
        EXPECT_TRUE(QRectF(60, 60, 600, 460).contains(icon.shown->center()))
            << icon.shown->x() << "," << icon.shown->y();
    }
}
