// The copy and paste fallbacks end to end: the capture layer's pasteboard target over the real
// clipboard, keyboard and workspace, against the target application.
#include "capture/PasteboardTextTarget.h"

#include "X11ClipboardClient.h"
#include "core/TimerScheduler.h"
#include "fakes/FakeAccessibility.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyboard.h"
#include "support/TargetAppProcess.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <gtest/gtest.h>

// The desktop test program links the Linux layer, not the capture library: the two sources the
// target needs are compiled in here.

using namespace brevilox;
using test::TargetAppProcess;
using test::X11ClipboardClient;

namespace {

// The user's clipboard before the fallback: another application's content in several types.
const X11ClipboardClient::Content kUserClipboard = {
    {"UTF8_STRING", "user's text ✓"},
    {"text/plain;charset=utf-8", "user's text ✓"},
    {"application/x-secret-thing", QByteArray("\x00\x01\xfe\xff", 4)},
};

class PasteboardTextTargetDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(source.isValid());
        ASSERT_TRUE(target.isReady());
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto app = workspace.frontmostApplication();
            return app && app->pid == target.pid();
        }, 5000));
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+a"}));
        ASSERT_TRUE(user.own(kUserClipboard));
        QTest::qWait(20);
    }

    void expectUserClipboardBack()
    {
        X11ClipboardClient reader;
        for (const auto &[type, data] : kUserClipboard) {
            EXPECT_EQ(reader.read(type), data) << type.constData();
        }
    }

    X11EventSource source;
    TimerScheduler scheduler;
    X11Pasteboard pasteboard{source, scheduler};
    XTestKeyboard keyboard;
    test::FakeAccessibility accessibility; // trusted
    X11Workspace workspace{scheduler};
    PasteboardTextTarget fallback{pasteboard, keyboard, accessibility, workspace, scheduler};
    TargetAppProcess target{{"--text", "the selected words"}};
    X11ClipboardClient user;
};

} // namespace

TEST_F(PasteboardTextTargetDesktopTest, copyReturnsTheSelectionAndRestoresTheUsersClipboardByteForByte)
{
    const CapturedText captured = QCoro::waitFor(fallback.capture());
    EXPECT_EQ(captured.text, QStringLiteral("the selected words"));
    EXPECT_EQ(captured.source, CapturedText::Source::pasteboard);
    EXPECT_EQ(captured.appPID, target.pid());
    EXPECT_EQ(captured.sourceWindow, target.windowId());
    expectUserClipboardBack();
}

TEST_F(PasteboardTextTargetDesktopTest, pasteWritesIntoTheTargetAndRestoresOnlyAfterTheTargetReadIt)
{
    X11ClipboardClient manager; // reads every new content at once, as clipboard managers do
    manager.manage();
    CapturedText captured;
    captured.appPID = qint32(target.pid());
    QCoro::waitFor(fallback.apply(QStringLiteral("new words"), captured));

    EXPECT_TRUE(target.waitForText("new words"));
    EXPECT_TRUE(manager.managerReads.contains("new words"));
    expectUserClipboardBack();
}
