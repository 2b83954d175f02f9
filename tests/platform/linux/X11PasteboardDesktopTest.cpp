// The clipboard between real X clients: what we write is what others read, what another owner
// offers is what we keep, and only the application we paste into counts as having read our text.
#include "platform/linux/X11Pasteboard.h"

#include "X11ClipboardClient.h"
#include "base/TimerScheduler.h"
#include "platform/linux/X11Workspace.h"
#include "support/TargetAppProcess.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;
using test::TargetAppProcess;
using test::X11ClipboardClient;

namespace {

const QString kString = QString::fromLatin1(Pasteboard::stringType);

class X11PasteboardDesktopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(source.isValid()); }

    PasteboardSnapshot snapshot() { return QCoro::waitFor(pasteboard.snapshot()); }

    X11EventSource source;
    TimerScheduler scheduler;
    X11Pasteboard pasteboard{source, scheduler};
    X11ClipboardClient other;
};

} // namespace

TEST_F(X11PasteboardDesktopTest, OwnWritesAreServedToOtherClientsWithTheMarkers)
{
    const qint64 before = pasteboard.changeCount();
    pasteboard.clear();
    pasteboard.writeItems({{PasteboardEntry{kString, QStringLiteral("héllo ✓").toUtf8()},
                            PasteboardEntry{QString::fromLatin1(Pasteboard::transientType), QByteArray()}}});
    EXPECT_GT(pasteboard.changeCount(), before);

    const QList<QByteArray> targets = other.targets();
    for (const char *expected : {"text/plain;charset=utf-8", "UTF8_STRING", "org.nspasteboard.TransientType",
                                 "x-kde-passwordManagerHint"}) {
        EXPECT_TRUE(targets.contains(expected)) << expected;
    }
    EXPECT_EQ(other.read("UTF8_STRING"), QStringLiteral("héllo ✓").toUtf8());
    EXPECT_EQ(other.read("text/plain;charset=utf-8"), QStringLiteral("héllo ✓").toUtf8());
    EXPECT_EQ(other.read("x-kde-passwordManagerHint"), QByteArray("secret"));
    EXPECT_EQ(QCoro::waitFor(pasteboard.readString()), QStringLiteral("héllo ✓"));

    // Another client taking the clipboard counts as a change too.
    const qint64 ours = pasteboard.changeCount();
    ASSERT_TRUE(other.own({{"UTF8_STRING", "theirs"}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pasteboard.changeCount() > ours; }, 3000));
}

TEST_F(X11PasteboardDesktopTest, SnapshotKeepsEveryTypeOfAnotherOwnerByteForByte)
{
    const QByteArray binary("\x00\x01\xfe\xff" "rest", 8);
    struct Case {
        const char *name;
        X11ClipboardClient::Content offered;
        PasteboardSnapshot expected;
    };
    const QList<Case> cases = {
        {"MIME types in the owner's order, X aliases left out",
         {{"text/html", "<b>hi</b>"}, {"UTF8_STRING", "hi"}, {"text/plain;charset=utf-8", "hi"},
          {"application/x-test", binary}, {"TIMESTAMP", "x"}},
         {{PasteboardEntry{"text/html", "<b>hi</b>"}, PasteboardEntry{kString, "hi"},
           PasteboardEntry{"application/x-test", binary}}}},
        {"text only under UTF8_STRING", {{"UTF8_STRING", "caf\xc3\xa9"}, {"STRING", "caf\xe9"}},
         {{PasteboardEntry{kString, "caf\xc3\xa9"}}}},
        {"text only as Latin-1 STRING", {{"STRING", "caf\xe9"}}, {{PasteboardEntry{kString, "caf\xc3\xa9"}}}},
        {"nothing readable", {{"TIMESTAMP", "x"}}, {PasteboardItem{}}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(other.own(c.offered)) << c.name;
        QTest::qWait(20); // let Qt see that it no longer owns the clipboard
        EXPECT_EQ(snapshot(), c.expected) << c.name;
    }

    // Restored, the same bytes are served again under every type the owner offered.
    ASSERT_TRUE(other.own(cases[0].offered));
    QTest::qWait(20);
    const PasteboardSnapshot saved = snapshot();
    pasteboard.clear();
    pasteboard.writeItems(saved);
    X11ClipboardClient reader;
    for (const auto &[type, data] : cases[0].offered) {
        if (type != "TIMESTAMP") {
            EXPECT_EQ(reader.read(type), data) << type.constData();
        }
    }
}

TEST_F(X11PasteboardDesktopTest, EmptyClipboardGivesEmptySnapshotAndNoString)
{
    pasteboard.clear();
    ASSERT_TRUE(other.own({}));
    xcb_set_selection_owner(other.connection(), XCB_WINDOW_NONE, other.atom("CLIPBOARD"), XCB_CURRENT_TIME);
    xcb_flush(other.connection());
    QTest::qWait(20);
    EXPECT_EQ(snapshot(), PasteboardSnapshot{});
    EXPECT_EQ(QCoro::waitFor(pasteboard.readString()), std::nullopt);
}

TEST_F(X11PasteboardDesktopTest, OwnerThatNeverAnswersCostsTheBudgetWithoutFreezingTheUi)
{
    X11Pasteboard bounded(source, scheduler, std::chrono::milliseconds(300));
    ASSERT_TRUE(other.own({{"UTF8_STRING", "never sent"}}, /*answer=*/false));
    QTest::qWait(20);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QCoro::waitFor(bounded.snapshot()), PasteboardSnapshot{});
    EXPECT_EQ(QCoro::waitFor(bounded.readString()), std::nullopt);
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 550);
    EXPECT_LT(elapsed, 1500);
    EXPECT_GE(ticks, 15); // the event loop kept running all along
    EXPECT_GE(other.requestsSeen, 2);

    // A later owner is read normally: the unanswered requests do not get in the way.
    ASSERT_TRUE(other.own({{"UTF8_STRING", "now"}}));
    EXPECT_EQ(QCoro::waitFor(bounded.readString()), QStringLiteral("now"));
}

TEST_F(X11PasteboardDesktopTest, OnlyTheFrontmostApplicationReadingCountsNotAClipboardManager)
{
    TargetAppProcess target({"--text", ""});
    ASSERT_TRUE(target.isReady());
    X11Workspace workspace(scheduler);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto app = workspace.frontmostApplication();
        return app && app->pid == target.pid();
    }, 5000));

    X11ClipboardClient manager;
    manager.manage();
    pasteboard.clear();
    pasteboard.writeItems({{PasteboardEntry{kString, "pasted text"}}});
    EXPECT_FALSE(pasteboard.wasWrittenContentRead());

    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.managerReads.contains("pasted text"); }, 3000));
    QTest::qWait(50);
    EXPECT_FALSE(pasteboard.wasWrittenContentRead());

    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+v"}));
    EXPECT_TRUE(target.waitForText("pasted text"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pasteboard.wasWrittenContentRead(); }, 2000));

    // A new write starts unread again.
    pasteboard.writeItems({{PasteboardEntry{kString, "next"}}});
    EXPECT_FALSE(pasteboard.wasWrittenContentRead());
}

TEST_F(X11PasteboardDesktopTest, ALateRefusalOfATimedOutRequestDoesNotEndANewerOne)
{
    X11Pasteboard bounded(source, scheduler, std::chrono::milliseconds(300));
    ASSERT_TRUE(other.own({{"UTF8_STRING", "late but there"}}));
    other.holdRequestsFor("UTF8_STRING");
    QTest::qWait(20);
    EXPECT_EQ(QCoro::waitFor(bounded.readString()), std::nullopt); // timed out waiting for the owner

    // The owner catches up: it refuses the old request just before it answers the new one. The
    // refusal belongs to the old request and must not end the new one.
    other.stopHolding();
    EXPECT_EQ(QCoro::waitFor(bounded.readString()), QStringLiteral("late but there"));
}

// A slow owner cuts the snapshot short at the budget; when its TARGETS named the password-manager
// hint, the restored item carries the hint all the same — held behind a slow type or held itself.
TEST_F(X11PasteboardDesktopTest, ASlowOwnerCannotDropThePasswordHint)
{
    const QByteArray hint = X11Pasteboard::passwordManagerHintType;
    for (const QByteArray &held : {QByteArray("application/x-slow"), hint}) {
        SCOPED_TRACE(held.constData());
        X11Pasteboard bounded(source, scheduler, std::chrono::milliseconds(300));
        ASSERT_TRUE(other.own({{"text/plain;charset=utf-8", "hunter2"}, {"application/x-slow", "later"}, {hint, "secret"}}));
        other.holdRequestsFor(held);
        QTest::qWait(20);
        const PasteboardSnapshot saved = QCoro::waitFor(bounded.snapshot());
        other.stopHolding();
        ASSERT_EQ(saved.size(), 1);
        if (held != hint) { // the hint is read first: held, it takes the whole budget
            EXPECT_TRUE(saved[0].contains(PasteboardEntry{kString, "hunter2"}));
        }
        EXPECT_TRUE(saved[0].contains(PasteboardEntry{QString::fromLatin1(hint), "secret"}));

        bounded.writeItems(saved);
        X11ClipboardClient manager;
        EXPECT_TRUE(manager.targets().contains(hint)); // what a clipboard manager checks first
    }
}

// Text is asked for as UTF8_STRING at once, one trip to the owner; an owner that refuses it is
// asked for its types and read under another text type.
TEST_F(X11PasteboardDesktopTest, TextIsReadInOneTripWhenTheOwnerOffersUtf8)
{
    struct Case {
        X11ClipboardClient::Content content;
        QString expected;
        int requests;
    };
    const std::vector<Case> cases = {
        {{{"UTF8_STRING", "caf\xc3\xa9"}}, QStringLiteral("café"), 1},
        {{{"STRING", "caf\xe9"}}, QStringLiteral("café"), 3},
        {{{"text/plain;charset=utf-8", "plain"}}, QStringLiteral("plain"), 3},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(other.own(c.content));
        QTest::qWait(20);
        const int before = other.requestsSeen;
        EXPECT_EQ(QCoro::waitFor(pasteboard.readString()), c.expected);
        EXPECT_EQ(other.requestsSeen - before, c.requests);
    }
}
