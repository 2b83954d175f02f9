// Applications that are not on the accessibility bus (GTK with its bridge off, xterm) have no
// element to find: the registry's list tells them apart, and the hotkey's capture then copies (or
// reads a terminal's selection) without a single look for the focus.
#include "capture/AccessibilityTextTarget.h"
#include "capture/PasteboardTextTarget.h"
#include "capture/TextCaptureService.h"
#include "base/TimerScheduler.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/X11EventSource.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/CountingAccessibility.h"
#include "platform/linux/CountingKeyboard.h"
#include "support/CoroutineTestHelpers.h"
#include "support/ScopedEnvironment.h"
#include "support/TargetAppProcess.h"

#include <QElapsedTimer>
#include <iostream>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;
using test::await;
using test::ScopedEnvironment;
using test::TargetAppProcess;
using test::Toolkit;

namespace {

class CaptureOutsideAccessibilityDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(source.isValid());
        // The list is read once the AT-SPI thread is connected; no process 1 is on the bus.
        ASSERT_TRUE(QTest::qWaitFor([this] { return accessibility.isKnownApplication(1) == false; }, 10000));
    }

    // Brings `window` to the front and waits until `pid` owns the selection `selected`.
    void waitForSelection(quint64 window, qint64 pid, const QString &selected, const QStringList &selectKeys)
    {
        ASSERT_TRUE(TargetAppProcess::run("xdotool", QStringList{"windowactivate", "--sync", QString::number(window)} + selectKeys));
        ASSERT_TRUE(QTest::qWaitFor([&] { return await(pasteboard.readSelectionOf(qint32(pid))) == selected; }, 10000));
    }

    // The hotkey's capture, timed from its call.
    CapturedText captureTimed()
    {
        QElapsedTimer clock;
        clock.start();
        const auto outcome = test::waitForSettled(capture.capture(true));
        elapsedMs = clock.elapsed();
        EXPECT_TRUE(outcome.ok()) << outcome.failure().toStdString();
        return outcome.value.value_or(CapturedText{});
    }

    TimerScheduler scheduler;
    test::CountingAccessibility accessibility;
    X11EventSource source;
    X11Workspace workspace{scheduler};
    X11Pasteboard pasteboard{source, scheduler};
    test::CountingKeyboard keyboard;
    AccessibilityTextTarget axTarget{accessibility, workspace};
    PasteboardTextTarget pasteboardTarget{pasteboard, keyboard, accessibility, workspace, scheduler};
    TextCaptureService capture{axTarget, pasteboardTarget, scheduler,
                               TextCaptureService::defaultOptions(axTarget, workspace, &keyboard)};
    qint64 elapsedMs = 0;
};

} // namespace

// Applications join the list when they register and leave it when they go, from the registry's own
// announcements; one with its bridge off never joins.
TEST_F(CaptureOutsideAccessibilityDesktopTest, RegistryFollowsApplicationsAsTheyComeAndGo)
{
    if (TargetAppProcess::program(Toolkit::Gtk).isEmpty()) {
        GTEST_SKIP() << "this build has no GTK target";
    }
    qint64 pid = 0;
    {
        TargetAppProcess target({"--focus", "editor"}, Toolkit::Gtk);
        ASSERT_TRUE(target.isReady());
        pid = target.pid();
        EXPECT_TRUE(QTest::qWaitFor([&] { return accessibility.isKnownApplication(qint32(pid)) == true; }, 5000));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return accessibility.isKnownApplication(qint32(pid)) == false; }, 5000));

    const ScopedEnvironment noBridge("NO_AT_BRIDGE", "1");
    TargetAppProcess hidden({"--focus", "editor"}, Toolkit::Gtk);
    ASSERT_TRUE(hidden.isReady());
    QTest::qWait(300); // a registration would have come by now
    EXPECT_EQ(accessibility.isKnownApplication(qint32(hidden.pid())), false);
}

// GTK with its accessibility off: the hotkey's capture copies at once, with no look for the focus;
// the same target with its bridge on is read over accessibility, for contrast.
TEST_F(CaptureOutsideAccessibilityDesktopTest, NoLookIntoAnApplicationTheRegistryDoesNotKnow)
{
    if (TargetAppProcess::program(Toolkit::Gtk).isEmpty()) {
        GTEST_SKIP() << "this build has no GTK target";
    }
    {
        const ScopedEnvironment noBridge("NO_AT_BRIDGE", "1");
        TargetAppProcess target({"--focus", "editor", "--text", "Words nobody announces"}, Toolkit::Gtk);
        ASSERT_TRUE(target.isReady());
        waitForSelection(target.windowId(), target.pid(), "Words nobody announces", {"key", "ctrl+a"});

        const CapturedText captured = captureTimed();
        EXPECT_EQ(captured.text, "Words nobody announces");
        EXPECT_EQ(captured.source, CapturedText::Source::Pasteboard);
        EXPECT_EQ(accessibility.looks, 0);
        EXPECT_EQ(keyboard.posted, 2); // the copy chord, down and up
        std::cout << "copy without looks: " << elapsedMs << " ms\n";
    }

    TargetAppProcess target({"--focus", "editor", "--text", "Words on the bus"}, Toolkit::Gtk);
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessibility.isKnownApplication(qint32(target.pid())) == true; }, 5000));
    waitForSelection(target.windowId(), target.pid(), "Words on the bus", {"key", "ctrl+a"});
    keyboard.posted = 0;
    const CapturedText captured = captureTimed();
    EXPECT_EQ(captured.text, "Words on the bus");
    EXPECT_EQ(captured.source, CapturedText::Source::Accessibility);
    EXPECT_GE(accessibility.looks, 1);
    EXPECT_EQ(keyboard.posted, 0);
}

// xterm is never on the bus: its selection is read from PRIMARY with no look and no key.
TEST_F(CaptureOutsideAccessibilityDesktopTest, TerminalSelectionWithoutLooks)
{
    const QString xterm = QStandardPaths::findExecutable("xterm");
    if (xterm.isEmpty()) {
        GTEST_SKIP() << "xterm is not installed";
    }
    QProcess terminal;
    terminal.start(xterm, {"-geometry", "60x4+20+20", "-e", "sh", "-c", "printf 'Terminal words\\n'; exec sleep 600"});
    ASSERT_TRUE(terminal.waitForStarted());
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--pid", QString::number(terminal.processId())});
    ASSERT_TRUE(search.waitForFinished(10000));
    const quint64 window = search.readAllStandardOutput().split('\n').value(0).toULongLong();
    ASSERT_NE(window, 0u);
    // A triple click selects the first line.
    waitForSelection(window, terminal.processId(), "Terminal words\n",
                     {"mousemove", "--window", QString::number(window), "20", "8", "click", "--repeat", "3", "1"});

    const CapturedText captured = captureTimed();
    EXPECT_EQ(captured.text, "Terminal words\n"); // the line, as xterm selects it
    EXPECT_EQ(captured.source, CapturedText::Source::Pasteboard);
    EXPECT_EQ(accessibility.looks, 0);
    EXPECT_EQ(keyboard.posted, 0);
    std::cout << "terminal selection without looks: " << elapsedMs << " ms\n";
    terminal.kill();
    terminal.waitForFinished(2000);
}
