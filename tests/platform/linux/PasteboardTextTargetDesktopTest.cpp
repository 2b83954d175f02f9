// The copy and paste fallbacks end to end: the capture layer's pasteboard target over the real
// clipboard, keyboard and workspace, against the target application.
#include "capture/PasteboardTextTarget.h"
#include "capture/TextCaptureError.h"

#include "X11ClipboardClient.h"
#include "base/TimerScheduler.h"
#include "fakes/FakeAccessibility.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyboard.h"
#include "support/CoroutineTestHelpers.h"
#include "support/TargetAppProcess.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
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

TEST_F(PasteboardTextTargetDesktopTest, CopyReturnsTheSelectionAndRestoresTheUsersClipboardByteForByte)
{
    QElapsedTimer clock;
    clock.start();
    const test::Settled<CapturedText> settled = test::waitForSettled(fallback.capture());
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(settled.ok()) << settled.failure().toStdString();
    const CapturedText &captured = *settled.value;
    // Measured (a few milliseconds when idle; the benchmark gives the figures): a copy seen only at
    // the 300 ms deadline, rather than when the clipboard reports it, fails here.
    RecordProperty("copyFallbackMs", int(elapsed));
    EXPECT_LT(elapsed, 250);
    EXPECT_EQ(captured.text, QStringLiteral("the selected words"));
    EXPECT_EQ(captured.source, CapturedText::Source::Pasteboard);
    EXPECT_EQ(captured.appPID, target.pid());
    EXPECT_EQ(captured.sourceWindow, target.windowId());
    expectUserClipboardBack();
}

TEST_F(PasteboardTextTargetDesktopTest, PasteWritesIntoTheTargetAndRestoresOnlyAfterTheTargetReadIt)
{
    X11ClipboardClient manager; // reads every new content at once, as clipboard managers do
    manager.manage();
    CapturedText captured;
    captured.appPID = qint32(target.pid());
    const test::Settled<bool> applied = test::waitForSettled([&]() -> QCoro::Task<bool> {
        co_await fallback.apply(QStringLiteral("new words"), captured);
        co_return true;
    }());
    ASSERT_TRUE(applied.ok()) << applied.failure().toStdString();

    EXPECT_TRUE(target.waitForText("new words"));
    EXPECT_TRUE(manager.managerReads.contains("new words"));
    expectUserClipboardBack();
}

namespace {

// xterm running a shell that counts the interrupts it gets (Ctrl+C in xterm is SIGINT for the
// program, and xterm binds nothing to Ctrl+Shift+C either), with a line of text to select.
class XtermProcess {
public:
    XtermProcess()
    {
        const QString title = QStringLiteral("brevilox-xterm-%1").arg(QCoreApplication::applicationPid());
        m_signals = m_dir.filePath(QStringLiteral("signals"));
        const QString script = QStringLiteral(
            "trap 'echo INT >> \"%1\"' INT; printf 'terminal words'; while :; do sleep 0.05; done").arg(m_signals);
        m_process.start(QStringLiteral("xterm"), {QStringLiteral("-T"), title, QStringLiteral("-geometry"),
                                                  QStringLiteral("60x5+40+40"), QStringLiteral("-e"),
                                                  QStringLiteral("bash"), QStringLiteral("-c"), script});
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                 QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
        if (search.waitForFinished(10000)) {
            m_window = search.readAllStandardOutput().trimmed().split('\n').value(0).toULongLong();
        }
    }
    ~XtermProcess()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

    bool isReady() const { return m_window != 0; }
    quint64 window() const { return m_window; }
    qint64 pid() const { return m_process.processId(); }
    int interrupts() const
    {
        QFile file(m_signals);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

private:
    QTemporaryDir m_dir;
    QString m_signals;
    QProcess m_process;
    quint64 m_window = 0;
};

class TerminalDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
            << "xterm is missing: scripts/install-deps.sh installs it";
        ASSERT_TRUE(terminal.isReady());
        const QString window = QString::number(terminal.window());
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", window}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto app = workspace.frontmostApplication();
            return app && app->pid == terminal.pid();
        }, 5000));
        // A double click selects the first word, which makes it xterm's PRIMARY selection.
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"mousemove", "--window", window, "20", "8", "click",
                                                      "--repeat", "2", "--delay", "60", "1"}));
        ASSERT_TRUE(user.own(kUserClipboard));
        QTest::qWait(200);
    }

    XtermProcess terminal;
    X11EventSource source;
    TimerScheduler scheduler;
    X11Pasteboard pasteboard{source, scheduler};
    XTestKeyboard keyboard;
    test::FakeAccessibility accessibility; // trusted
    X11Workspace workspace{scheduler};
    PasteboardTextTarget fallback{pasteboard, keyboard, accessibility, workspace, scheduler};
    X11ClipboardClient user;
};

} // namespace

TEST_F(TerminalDesktopTest, TerminalSelectionIsCapturedWithoutSignallingTheProgram)
{
    ASSERT_EQ(keyboard.clipboardChords(), Keyboard::ClipboardChords::Untypable);
    const test::Settled<CapturedText> captured = test::waitForSettled(fallback.capture());
    ASSERT_TRUE(captured.ok()) << captured.failure().toStdString();
    EXPECT_EQ(captured.value->text, QStringLiteral("terminal"));
    EXPECT_EQ(captured.value->appPID, terminal.pid());

    // Even a copy chord posted straight to the keyboard never reaches it.
    keyboard.postKeyEvent(PasteboardTextTarget::copyKey, Qt::ControlModifier, true);
    keyboard.postKeyEvent(PasteboardTextTarget::copyKey, Qt::ControlModifier, false);
    QTest::qWait(300);
    EXPECT_EQ(terminal.interrupts(), 0);
    EXPECT_EQ(X11ClipboardClient().read("UTF8_STRING"), QByteArray("user's text ✓")) << "the clipboard was touched";

    // The count sees an interrupt that does arrive.
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+c"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return terminal.interrupts() == 1; }, 3000));
}

TEST_F(TerminalDesktopTest, WriteBackLeavesTheAnswerToPasteAndSignalsNothing)
{
    CapturedText captured;
    captured.appPID = qint32(terminal.pid());
    const test::Settled<bool> applied = test::waitForSettled([&]() -> QCoro::Task<bool> {
        co_await fallback.apply(QStringLiteral("the answer"), captured);
        co_return true;
    }());
    ASSERT_FALSE(applied.ok());
    try {
        std::rethrow_exception(applied.error);
    } catch (const TextCaptureError &error) {
        EXPECT_EQ(error.kind(), TextCaptureError::Kind::CopiedForManualPaste);
    } catch (...) {
        ADD_FAILURE() << applied.failure().toStdString();
    }
    QTest::qWait(300);
    EXPECT_EQ(terminal.interrupts(), 0);
    EXPECT_EQ(X11ClipboardClient().read("UTF8_STRING"), QByteArray("the answer"));
    EXPECT_TRUE(QGuiApplication::clipboard()->ownsSelection()); // middle click pastes it
}
