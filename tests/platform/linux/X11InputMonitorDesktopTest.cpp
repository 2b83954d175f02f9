// Real input through the X server: xdotool injects it with XTest, as a user's devices would.
#include "platform/linux/X11InputMonitor.h"
#include "support/TargetAppProcess.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace brevilox;
using test::TargetAppProcess;
using Event = GlobalInputMonitor::Event;

namespace {

// Runs xdotool and lets the monitor see what it did before the next step: the monitor reads the
// pointer position when it handles an event, as fast as a hand but not as fast as a script.
bool xdotool(const QStringList &arguments)
{
    const bool ok = TargetAppProcess::run("xdotool", arguments);
    QTest::qWait(50);
    return ok;
}

class X11InputMonitorDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(source.isValid());
        const auto all = GlobalInputMonitor::leftMouseDown | GlobalInputMonitor::leftMouseUp |
                         GlobalInputMonitor::keyDown | GlobalInputMonitor::keyUp | GlobalInputMonitor::scrollWheel |
                         GlobalInputMonitor::rightMouseDown | GlobalInputMonitor::otherMouseDown;
        const auto token = monitor.addMonitor(all);
        ASSERT_TRUE(token);
        QObject::connect(&monitor, &GlobalInputMonitor::monitoredEvent, [this, all = *token](auto from, const Event &e) {
            if (from == all) {
                events.append(e);
            }
        });
    }
    bool waitForEvents(int count) { return QTest::qWaitFor([&] { return events.size() >= count; }, 5000); }

    X11EventSource source;
    X11InputMonitor monitor{source};
    QList<Event> events;
};

} // namespace

TEST_F(X11InputMonitorDesktopTest, ReportsPressReleaseWithPositionAndClickCount)
{
    ASSERT_TRUE(xdotool({"mousemove", "700", "500", "mousedown", "1"}));
    ASSERT_TRUE(xdotool({"mousemove", "760", "500", "mouseup", "1"}));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events[0].type, GlobalInputMonitor::leftMouseDown);
    EXPECT_EQ(events[0].location, QPointF(700, 500));
    EXPECT_EQ(events[1].type, GlobalInputMonitor::leftMouseUp);
    EXPECT_EQ(events[1].location, QPointF(760, 500));

    events.clear();
    ASSERT_TRUE(xdotool({"mousemove", "300", "300", "click", "1"}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(events[3].type, GlobalInputMonitor::leftMouseUp);
    EXPECT_EQ(events[3].clickCount, 2);
}

TEST_F(X11InputMonitorDesktopTest, ReportsKeysWithTheirCodesAndFlagsButNotModifiersAlone)
{
    ASSERT_TRUE(xdotool({"key", "shift+Right"}));
    ASSERT_TRUE(waitForEvents(2));
    ASSERT_EQ(events.size(), 2); // Shift itself is not reported
    EXPECT_EQ(events[0].type, GlobalInputMonitor::keyDown);
    EXPECT_EQ(events[0].key, Qt::Key_Right);
    EXPECT_TRUE(events[0].modifiers & Qt::ShiftModifier);
    EXPECT_EQ(events[1].type, GlobalInputMonitor::keyUp);

    events.clear();
    ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events[0].key, Qt::Key_A);
    EXPECT_EQ(events[0].modifiers, Qt::ControlModifier);
}

// Only the releases that end a chord are reported, whether the chord comes in one burst (in the
// server before the release selection its Shift asks for) or at a hand's pace, where the arrow's
// release still counts after Shift is up.
TEST_F(X11InputMonitorDesktopTest, ReportsTheReleasesOfChordsOnly)
{
    const auto keys = [&] {
        QStringList seen;
        for (const Event &e : std::as_const(events)) {
            seen << QStringLiteral("%1%2").arg(e.type == GlobalInputMonitor::keyDown ? "+" : "-").arg(int(e.key), 0, 16);
        }
        return seen.join(QLatin1Char(' '));
    };
    const QString right = QString::number(int(Qt::Key_Right), 16);
    const QString x = QString::number(int(Qt::Key_X), 16);
    ASSERT_TRUE(xdotool({"key", "x", "shift+Right", "x"}));
    ASSERT_TRUE(waitForEvents(4));
    QTest::qWait(100);
    EXPECT_EQ(keys(), QStringLiteral("+%1 +%2 -%2 +%1").arg(x, right));

    events.clear();
    for (const QStringList &step : {QStringList{"keydown", "shift"}, {"keydown", "Right"}, {"keyup", "shift"},
                                    {"keyup", "Right"}, {"key", "x"}}) {
        ASSERT_TRUE(xdotool(step));
    }
    ASSERT_TRUE(waitForEvents(3));
    QTest::qWait(100);
    EXPECT_EQ(keys(), QStringLiteral("+%1 -%1 +%2").arg(right, x));
}

TEST_F(X11InputMonitorDesktopTest, ReportsScrollsAndIgnoresClicksOnOwnWindows)
{
    ASSERT_TRUE(xdotool({"mousemove", "700", "500", "click", "5"}));
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events[0].type, GlobalInputMonitor::scrollWheel);

    events.clear();
    ASSERT_TRUE(xdotool({"click", "3"}));
    ASSERT_TRUE(xdotool({"key", "Escape"})); // the window manager opens a desktop menu on these
    ASSERT_TRUE(xdotool({"click", "2"}));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    const auto hasType = [&](GlobalInputMonitor::EventMask type) {
        return std::any_of(events.begin(), events.end(), [type](const Event &e) { return e.type == type; });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasType(GlobalInputMonitor::otherMouseDown); }, 5000));
    EXPECT_EQ(events[0].type, GlobalInputMonitor::rightMouseDown);

    QWidget own;
    own.setGeometry(1200, 600, 200, 200);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    events.clear();
    ASSERT_TRUE(xdotool({"mousemove", "1300", "700", "click", "1"}));
    ASSERT_TRUE(xdotool({"mousemove", "700", "500", "click", "1"}));
    ASSERT_TRUE(waitForEvents(2));
    QTest::qWait(100);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].location, QPointF(700, 500));
}

TEST_F(X11InputMonitorDesktopTest, RemovedMonitorsHearNothing)
{
    QList<Event> second;
    const auto token = monitor.addMonitor(GlobalInputMonitor::leftMouseDown);
    ASSERT_TRUE(token);
    QObject::connect(&monitor, &GlobalInputMonitor::monitoredEvent, [&, removed = *token](auto from, const Event &e) {
        if (from == removed) {
            second.append(e);
        }
    });
    monitor.removeMonitor(*token);
    ASSERT_TRUE(xdotool({"mousemove", "700", "500", "click", "1"}));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_TRUE(second.isEmpty());
}
