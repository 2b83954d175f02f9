#include "capture/PasteboardTextTarget.h"
#include "capture/TextCaptureError.h"

#include "CoroutineTestHelpers.h"
#include "ManualScheduler.h"
#include "fakes/FakeAccessibility.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace brevilox {
namespace {

using namespace std::chrono_literals;
using test::FakePasteboard;
using test::TaskProbe;
using Kind = TextCaptureError::Kind;

const QString textType = QString::fromLatin1(Pasteboard::stringType);
const QString transientType = QString::fromLatin1(Pasteboard::transientType);
constexpr Qt::KeyboardModifiers heldHotkeyFlags{Qt::ControlModifier | Qt::AltModifier};

QCoro::Task<bool> applied(TextTarget &target, QString text, CapturedText captured)
{
    co_await target.apply(std::move(text), std::move(captured));
    co_return true;
}

// The editor (pid 100) in front, the user's clipboard on the pasteboard, no key held.
struct Env {
    Env()
    {
        pasteboard.scheduler = &scheduler;
        keyboard.scheduler = &scheduler;
        workspace.frontmost = RunningApplication{100, QStringLiteral("Editor"), 7};
        // The user's clipboard: several items of several types, one of them empty.
        userClipboard = {
            {{textType, "my secret"}, {QStringLiteral("text/html"), "<b>my secret</b>"}},
            {{QStringLiteral("image/png"), QByteArray("\x89PNG\0\1", 6)}, {QStringLiteral("text/uri-list"), "file:///a"}},
            {},
        };
        pasteboard.items = userClipboard;
        record.appPID = 100;
        record.appName = QStringLiteral("Editor");
    }

    // The frontmost application answers Ctrl+C by copying `text` after `after`.
    void copiesOnCtrlC(std::optional<PasteboardSnapshot> content, Scheduler::Duration after = 30ms)
    {
        keyboard.onPost = [this, content, after](const test::FakeKeyboard::Posted &key) {
            if (key.key == Qt::Key_C && key.keyDown && key.modifiers == Qt::ControlModifier && content) {
                scheduler.singleShot(after, [this, content] { pasteboard.externalWrite(*content); });
            }
        };
    }

    // The frontmost application answers Ctrl+V by reading the pasteboard after `after`.
    void pastesOnCtrlV(Scheduler::Duration after)
    {
        keyboard.onPost = [this, after](const test::FakeKeyboard::Posted &key) {
            if (key.key == Qt::Key_V && key.keyDown && key.modifiers == Qt::ControlModifier) {
                scheduler.singleShot(after, [this] { pasted = pasteboard.externalRead(); });
            }
        };
    }

    void releaseKeysAt(Scheduler::Duration at)
    {
        scheduler.singleShot(at, [this] {
            keyboard.held = {};
            keyboard.anyKeyDown = false;
        });
    }

    bool touchedPasteboard() const
    {
        return pasteboard.log.contains(QStringLiteral("clear")) || pasteboard.log.contains(QStringLiteral("writeItems"));
    }

    test::ManualScheduler scheduler;
    FakePasteboard pasteboard;
    test::FakeKeyboard keyboard;
    test::FakeAccessibility accessibility;
    test::FakeWorkspace workspace;
    PasteboardTextTarget target{pasteboard, keyboard, accessibility, workspace, scheduler};
    PasteboardSnapshot userClipboard;
    CapturedText record;
    QString pasted;
};

class PasteboardTextTargetTest : public ::testing::Test, public Env {};

TEST_F(PasteboardTextTargetTest, CaptureCopiesOnceKeysAreReleasedAndRestoresEveryItem)
{
    keyboard.held = heldHotkeyFlags;
    releaseKeysAt(100ms); // the user lets go of the hotkey
    copiesOnCtrlC(PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("  picked text "))});

    TaskProbe<CapturedText> probe(target.capture());
    scheduler.advance(104ms);
    EXPECT_TRUE(keyboard.posted.isEmpty());
    scheduler.advance(1ms); // the first check at or after the release: 7 × 15 ms
    ASSERT_EQ(keyboard.posted.size(), 2);
    EXPECT_EQ(keyboard.posted[0].key, Qt::Key_C);
    EXPECT_TRUE(keyboard.posted[0].keyDown);
    EXPECT_FALSE(keyboard.posted[1].keyDown);
    EXPECT_EQ(keyboard.posted[1].modifiers, Qt::ControlModifier);

    scheduler.advance(29ms);
    EXPECT_FALSE(probe.done());
    scheduler.advance(1ms); // copied at 135, seen by the check at 135
    ASSERT_TRUE(probe.done());
    ASSERT_FALSE(probe.threw());
    const CapturedText &captured = probe.value();
    EXPECT_EQ(captured.text, QStringLiteral("  picked text "));
    EXPECT_EQ(captured.source, CapturedText::Source::Pasteboard);
    EXPECT_EQ(captured.appPID, 100);
    EXPECT_EQ(captured.appName, QStringLiteral("Editor"));
    EXPECT_FALSE(captured.element);
    EXPECT_FALSE(captured.isSelectionWritable);
    EXPECT_EQ(pasteboard.items, userClipboard);
}

TEST_F(PasteboardTextTargetTest, AKeyHeldWithoutModifiersAlsoDelaysTheCopy)
{
    keyboard.anyKeyDown = true;
    releaseKeysAt(50ms);
    TaskProbe<CapturedText> probe(target.capture());
    scheduler.advance(59ms);
    EXPECT_TRUE(keyboard.posted.isEmpty());
    scheduler.advance(1ms);
    EXPECT_EQ(keyboard.posted.size(), 2);
    scheduler.advance(1s); // nothing arrives on the clipboard: the capture ends, as the test does
    EXPECT_TRUE(probe.done());
}

TEST_F(PasteboardTextTargetTest, KeysNeverReleasedPostNothing)
{
    keyboard.held = Qt::ShiftModifier;
    copiesOnCtrlC(PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("x"))});
    TaskProbe<CapturedText> probe(target.capture());
    scheduler.advance(599ms);
    EXPECT_FALSE(probe.done());
    scheduler.advance(1ms); // one check at once and 40 more, 15 ms apart
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(probe.errorAs<TextCaptureError>().kind(), Kind::EmptySelection);
    EXPECT_EQ(keyboard.flagQueries, 41);
    EXPECT_TRUE(keyboard.posted.isEmpty());
    EXPECT_EQ(pasteboard.items, userClipboard);
    EXPECT_FALSE(touchedPasteboard());
}

TEST_F(PasteboardTextTargetTest, CaptureWithoutUsableCopyIsEmptySelection)
{
    struct Case {
        const char *name;
        std::optional<PasteboardSnapshot> copied; // absent: the application does not copy
        Scheduler::Duration failsAt;
    };
    const std::vector<Case> cases = {
        {"no reaction", std::nullopt, 300ms}, // one check at once, then 20 more, 15 ms apart
        {"empty string", PasteboardSnapshot{FakePasteboard::textItem(QString())}, 30ms},
        {"only non-text data", PasteboardSnapshot{{{QStringLiteral("image/png"), "png"}}}, 30ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env t;
        t.copiesOnCtrlC(c.copied);
        TaskProbe<CapturedText> probe(t.target.capture());
        t.scheduler.advance(c.failsAt - 1ms);
        EXPECT_FALSE(probe.done());
        t.scheduler.advance(1ms);
        ASSERT_TRUE(probe.done());
        EXPECT_EQ(probe.errorAs<TextCaptureError>().kind(), Kind::EmptySelection);
        EXPECT_EQ(t.pasteboard.items, t.userClipboard);
    }
}

TEST_F(PasteboardTextTargetTest, EmptyPasteboardIsEmptyAgainAfterCapture)
{
    pasteboard.items.clear();
    copiesOnCtrlC(PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("x"))});
    TaskProbe<CapturedText> probe(target.capture());
    scheduler.advance(1s);
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(probe.value().text, QStringLiteral("x"));
    EXPECT_TRUE(pasteboard.items.isEmpty());
}

TEST_F(PasteboardTextTargetTest, UnreadableTypesAreLeftOutOfTheRestore)
{
    pasteboard.unreadableTypes = {QStringLiteral("text/html")};
    copiesOnCtrlC(PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("x"))});
    TaskProbe<CapturedText> probe(target.capture());
    scheduler.advance(1s);
    PasteboardSnapshot expected = userClipboard;
    expected[0].removeAt(1);
    EXPECT_EQ(pasteboard.items, expected);
}

TEST_F(PasteboardTextTargetTest, UntrustedLeavesThePasteboardUntouched)
{
    accessibility.trusted = false;
    TaskProbe<CapturedText> capture(target.capture());
    TaskProbe<bool> apply(applied(target, QStringLiteral("new"), record));
    scheduler.advance(3s);
    EXPECT_EQ(capture.errorAs<TextCaptureError>().kind(), Kind::AccessibilityNotTrusted);
    EXPECT_EQ(apply.errorAs<TextCaptureError>().kind(), Kind::AccessibilityNotTrusted);
    EXPECT_TRUE(pasteboard.log.isEmpty());
    EXPECT_TRUE(keyboard.posted.isEmpty());
}

TEST_F(PasteboardTextTargetTest, NewerContentCopiedDuringCaptureIsNotOverwritten)
{
    pasteboard.latency = 20ms; // reading the copied text takes a moment
    copiesOnCtrlC(PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("selection"))});
    TaskProbe<CapturedText> probe(target.capture());
    scheduler.advance(30ms + 20ms); // snapshot read, then copied and seen at 50
    const PasteboardSnapshot userCopy{FakePasteboard::textItem(QStringLiteral("copied by the user meanwhile"))};
    pasteboard.externalWrite(userCopy);
    scheduler.advance(1s);
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(pasteboard.items, userCopy);
}

TEST_F(PasteboardTextTargetTest, ApplyPastesMarkedTextAndRestoresOnceItWasRead)
{
    pastesOnCtrlV(40ms);
    TaskProbe<bool> probe(applied(target, QStringLiteral("new text"), record));

    ASSERT_EQ(pasteboard.writes.size(), 1);
    const PasteboardItem marked{{textType, "new text"}, {transientType, QByteArray()}};
    EXPECT_EQ(pasteboard.writes[0], QList<PasteboardItem>{marked});
    ASSERT_EQ(keyboard.posted.size(), 2);
    EXPECT_EQ(keyboard.posted[0].key, Qt::Key_V);
    EXPECT_EQ(keyboard.posted[0].modifiers, Qt::ControlModifier);

    scheduler.advance(249ms); // read at 40, but never restored before 250
    EXPECT_EQ(pasted, QStringLiteral("new text"));
    EXPECT_EQ(pasteboard.items, PasteboardSnapshot{marked});
    EXPECT_FALSE(probe.done());
    scheduler.advance(1ms);
    ASSERT_TRUE(probe.done());
    EXPECT_FALSE(probe.threw());
    EXPECT_EQ(pasteboard.items, userClipboard);
}

TEST_F(PasteboardTextTargetTest, ApplyWaitsForALateReadUpToTheCeiling)
{
    struct Case {
        const char *name;
        std::optional<Scheduler::Duration> readAt;
        Scheduler::Duration restoredAt;
    };
    const std::vector<Case> cases = {
        {"read at 400 ms", 400ms, 400ms},
        {"read at 404 ms", 404ms, 415ms}, // seen by the next 15 ms check
        {"never read", std::nullopt, 2000ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env t;
        if (c.readAt) {
            t.pastesOnCtrlV(*c.readAt);
        }
        TaskProbe<bool> probe(applied(t.target, QStringLiteral("new"), t.record));
        t.scheduler.advance(c.restoredAt - 1ms);
        EXPECT_NE(t.pasteboard.items, t.userClipboard);
        EXPECT_FALSE(probe.done());
        t.scheduler.advance(1ms);
        EXPECT_TRUE(probe.done());
        EXPECT_EQ(t.pasteboard.items, t.userClipboard);
    }
}

TEST_F(PasteboardTextTargetTest, NewerContentCopiedDuringApplyIsNotOverwritten)
{
    pastesOnCtrlV(40ms);
    TaskProbe<bool> probe(applied(target, QStringLiteral("new"), record));
    scheduler.advance(100ms);
    const PasteboardSnapshot userCopy{FakePasteboard::textItem(QStringLiteral("copied by the user meanwhile"))};
    pasteboard.externalWrite(userCopy);
    scheduler.advance(3s);
    ASSERT_TRUE(probe.done());
    EXPECT_FALSE(probe.threw());
    EXPECT_EQ(pasteboard.items, userCopy);
}

TEST_F(PasteboardTextTargetTest, ApplyWithKeysStillHeldPostsNothingAndFails)
{
    keyboard.held = heldHotkeyFlags;
    TaskProbe<bool> probe(applied(target, QStringLiteral("new"), record));
    scheduler.advance(599ms);
    EXPECT_FALSE(probe.done());
    scheduler.advance(1ms);
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(probe.errorAs<TextCaptureError>().kind(), Kind::WriteFailed);
    EXPECT_TRUE(keyboard.posted.isEmpty());
    EXPECT_EQ(pasteboard.items, userClipboard);
}

TEST_F(PasteboardTextTargetTest, ApplyRefusesWhenTheSourceLeftTheFrontDuringTheWait)
{
    keyboard.held = heldHotkeyFlags;
    scheduler.singleShot(50ms, [this] { workspace.frontmost = RunningApplication{200, QStringLiteral("Chat"), 9}; });
    releaseKeysAt(100ms);
    TaskProbe<bool> probe(applied(target, QStringLiteral("new"), record));
    scheduler.advance(3s);
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(probe.errorAs<TextCaptureError>(), TextCaptureError::appNoLongerFrontmost(QStringLiteral("Editor")));
    EXPECT_TRUE(keyboard.posted.isEmpty());
    EXPECT_EQ(pasteboard.items, userClipboard);
}

// Whatever the accessibility capture found before, the focus is looked at again right before a
// chord: a password field, or an element whose role cannot be read, gets no key at all.
TEST_F(PasteboardTextTargetTest, NoChordIntoAFieldThatIsOrMayBeAPasswordField)
{
    for (const Accessibility::Role role : {Accessibility::Role::PasswordField, Accessibility::Role::Unknown}) {
        SCOPED_TRACE(int(role));
        Env env;
        env.accessibility.focused = test::FakeAccessibility::element(100);
        env.accessibility.focused->role = role;
        env.copiesOnCtrlC(PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("secret"))});

        TaskProbe<CapturedText> capture(env.target.capture());
        env.scheduler.advance(1s);
        ASSERT_TRUE(capture.done());
        EXPECT_EQ(capture.errorAs<TextCaptureError>().kind(), Kind::SecureField);

        TaskProbe<bool> apply(applied(env.target, QStringLiteral("new"), env.record));
        env.scheduler.advance(3s);
        ASSERT_TRUE(apply.done());
        EXPECT_EQ(apply.errorAs<TextCaptureError>().kind(), Kind::SecureField);

        EXPECT_TRUE(env.keyboard.posted.isEmpty());
        EXPECT_EQ(env.pasteboard.items, env.userClipboard);
    }
}

// The look for a password field before a chord is a look for the focused element: none is made in an
// application the registry does not know (it has none), so another application's stale focus
// cannot hold the copy back, and no walk of the desktop delays the key.
TEST_F(PasteboardTextTargetTest, NoLookBeforeTheChordIntoAnApplicationTheRegistryDoesNotKnow)
{
    accessibility.knownApplications = QSet<qint32>{555};
    accessibility.focused = test::FakeAccessibility::element(555); // a password field elsewhere
    accessibility.focused->role = Accessibility::Role::PasswordField;
    copiesOnCtrlC(PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("copied"))});

    TaskProbe<CapturedText> probe(target.capture());
    scheduler.advance(30ms);
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(probe.value().text, QStringLiteral("copied"));
    EXPECT_FALSE(accessibility.log.contains(QStringLiteral("focusedElement")));

    accessibility.knownApplications = QSet<qint32>{100, 555}; // the editor registered
    TaskProbe<CapturedText> again(target.capture());
    scheduler.advance(1s);
    ASSERT_TRUE(again.done());
    EXPECT_EQ(again.errorAs<TextCaptureError>().kind(), Kind::SecureField);
    EXPECT_TRUE(accessibility.log.contains(QStringLiteral("focusedElement")));
}

// A chord the keyboard could not post (no such key in the layout, or a terminal took the focus just
// before it and the keyboard dropped it) can have no effect: nothing waits for a copy or a paste.
TEST_F(PasteboardTextTargetTest, AChordThatCouldNotBePostedIsNotWaitedFor)
{
    keyboard.posts = false;
    copiesOnCtrlC(PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("never"))});

    TaskProbe<CapturedText> capture(target.capture());
    scheduler.advance(0ms);
    ASSERT_TRUE(capture.done());
    EXPECT_EQ(capture.errorAs<TextCaptureError>().kind(), Kind::EmptySelection);
    EXPECT_FALSE(touchedPasteboard());

    TaskProbe<bool> apply(applied(target, QStringLiteral("new"), record));
    scheduler.advance(0ms);
    ASSERT_TRUE(apply.done());
    EXPECT_EQ(apply.errorAs<TextCaptureError>().kind(), Kind::WriteFailed);
    EXPECT_EQ(pasteboard.items, userClipboard);
}

// The copy is seen when the pasteboard reports it, not at the next 15 ms check; the ceiling of the
// checks stays the deadline, so a copy at the last check still counts and a later one does not.
TEST_F(PasteboardTextTargetTest, CaptureWakesOnTheCopyUpToTheOldCeiling)
{
    struct Case {
        Scheduler::Duration copiedAfter;
        Scheduler::Duration doneAt;
        bool captured;
    };
    for (const Case &c : {Case{4ms, 4ms, true}, Case{300ms, 300ms, true}, Case{301ms, 300ms, false}}) {
        SCOPED_TRACE(c.copiedAfter.count());
        Env t;
        t.copiesOnCtrlC(PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("picked"))}, c.copiedAfter);
        TaskProbe<CapturedText> probe(t.target.capture());
        t.scheduler.advance(c.doneAt - 1ms);
        EXPECT_FALSE(probe.done());
        t.scheduler.advance(1ms);
        ASSERT_TRUE(probe.done());
        EXPECT_EQ(probe.threw(), !c.captured);
        if (c.captured) {
            EXPECT_EQ(probe.value().text, QStringLiteral("picked"));
        }
        t.scheduler.advance(5ms); // a copy after the deadline must not disturb anything
        EXPECT_EQ(t.pasteboard.changeReceivers(), 0);
    }
}

// Terminals take Ctrl+C as an interrupt: their selection comes from the selection they own.
TEST_F(PasteboardTextTargetTest, TerminalSelectionIsReadWithoutAnyKeyOrClipboardChange)
{
    using Chords = Keyboard::ClipboardChords;
    struct Case {
        Chords chords;
        std::optional<qint32> owner; // of the selection
        std::optional<QString> captured;
    };
    const Case cases[] = {
        {Chords::Untypable, 100, QStringLiteral("ls -la")},
        {Chords::Shifted, 100, QStringLiteral("ls -la")},
        {Chords::Untypable, 200, std::nullopt},        // another application's selection
        {Chords::Shifted, std::nullopt, std::nullopt}, // nobody's
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.chords) << " owner " << c.owner.value_or(0));
        Env t;
        t.keyboard.chords = c.chords;
        t.keyboard.held = heldHotkeyFlags; // no key is posted, so none needs to be up
        t.copiesOnCtrlC(PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("copied"))});
        if (c.owner) {
            t.pasteboard.externalSelect(*c.owner, QStringLiteral("ls -la"));
        }
        TaskProbe<CapturedText> probe(t.target.capture());
        t.scheduler.advance(1s);
        ASSERT_TRUE(probe.done());
        if (c.captured) {
            ASSERT_FALSE(probe.threw());
            EXPECT_EQ(probe.value().text, *c.captured);
            EXPECT_EQ(probe.value().source, CapturedText::Source::Pasteboard);
            EXPECT_EQ(probe.value().appPID, 100);
        } else {
            EXPECT_EQ(probe.errorAs<TextCaptureError>().kind(), Kind::EmptySelection);
        }
        EXPECT_TRUE(t.keyboard.posted.isEmpty());
        EXPECT_EQ(t.pasteboard.log, QStringList{QStringLiteral("readSelectionOf")});
    }
}

TEST_F(PasteboardTextTargetTest, ApplyIntoATerminalWithoutPasteKeysLeavesTheTextForTheUser)
{
    keyboard.chords = Keyboard::ClipboardChords::Untypable;
    TaskProbe<bool> probe(applied(target, QStringLiteral("answer"), record));
    scheduler.advance(5s);
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(probe.errorAs<TextCaptureError>().kind(), Kind::CopiedForManualPaste);
    EXPECT_TRUE(keyboard.posted.isEmpty());
    // Kept for the user's own paste: not marked short-lived, not restored away.
    EXPECT_EQ(pasteboard.items, PasteboardSnapshot{FakePasteboard::textItem(QStringLiteral("answer"))});
    EXPECT_EQ(pasteboard.offeredSelection, QStringLiteral("answer"));
}

TEST_F(PasteboardTextTargetTest, ApplyIntoATerminalWithPasteKeysPastesAsUsual)
{
    keyboard.chords = Keyboard::ClipboardChords::Shifted;
    pastesOnCtrlV(40ms);
    TaskProbe<bool> probe(applied(target, QStringLiteral("answer"), record));
    scheduler.advance(250ms);
    ASSERT_TRUE(probe.done());
    EXPECT_FALSE(probe.threw());
    EXPECT_EQ(pasted, QStringLiteral("answer"));
    EXPECT_EQ(pasteboard.items, userClipboard);
}

} // namespace
} // namespace brevilox
