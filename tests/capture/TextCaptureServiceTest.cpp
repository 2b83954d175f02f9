/*
 * Tests TextCaptureService against two ScriptedTarget doubles, one for accessibility and one for
 * the pasteboard, and a ManualScheduler, so time moves only when a test advances it. Env points
 * every Options callback at one of its own fields, so a test steers the frontmost process and the
 * field's state by assigning fields. It also logs the scheduler time of each field read in
 * readTimes, which lets tests count verification reads and time them. Capture tests script what
 * the accessibility target returns or throws, then check the outcome and whether the pasteboard
 * was asked. Apply tests go through `applied`, and every table case builds a fresh Env because the
 * targets keep counters.
 */
#include "capture/AccessibilityTextTarget.h"
#include "capture/TextCaptureError.h"
#include "capture/TextCaptureService.h"

#include "CoroutineTestHelpers.h"
#include "ManualScheduler.h"
#include "fakes/FakeAccessibility.h"
#include "fakes/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <variant>

namespace brevilox {
namespace {

using namespace std::chrono_literals;
using test::TaskProbe;
using test::error;
using Kind = TextCaptureError::Kind;

// A scripted target: capture answers with `captured` or throws `captureError`; apply throws
// `applyError` (when set) after running `onApply`.
class ScriptedTarget final : public TextTarget {
public:
    // Counts every call, including ones that throw, so tests can count retries such as the 1 +
    // focusReturnChecks reads. The throw happens inside the coroutine, so it reaches whoever
    // awaits the task.
    QCoro::Task<CapturedText> capture() override
    {
        ++captures;
        if (captureError) {
            std::rethrow_exception(captureError);
        }
        co_return captured;
    }
    // The text is recorded before onApply runs and before any error, so `applied` lists failed
    // attempts too. onApply changes the field before the error is raised, which models a write
    // that reports failure yet landed.
    QCoro::Task<> apply(QString text, CapturedText) override
    {
        applied << text;
        if (onApply) {
            onApply(text);
        }
        if (applyError) {
            std::rethrow_exception(applyError);
        }
        co_return;
    }

    // Returned when captureError is null. A default record has empty text, which the tables use as
    // the "empty record" case.
    CapturedText captured;
    std::exception_ptr captureError;
    std::exception_ptr applyError;
    // Lets a case mutate Env's field exactly as the write would.
    std::function<void(const QString &)> onApply;
    int captures = 0;
    QStringList applied;
};

// Wraps the valueless apply task so a TaskProbe<bool> can observe it. An exception from apply
// leaves before co_return, so the probe sees the error instead of true.
QCoro::Task<bool> applied(TextCaptureService &service, QString text, CapturedText captured)
{
    co_await service.apply(std::move(text), std::move(captured));
    co_return true;
}

// The option lambdas capture `this`, so an Env must stay where it was built: a copy would keep
// calling back into the original. Because the lambdas read fields at call time, a test can change
// frontmost or field mid-run, for example from scheduler.singleShot, and the service sees the
// change.
struct Env {
    Env()
    {
        options.frontmostPID = [this] { return frontmost; };
        // By default no insertion point is found.
        options.findInsertionPoint = []() -> QCoro::Task<std::optional<CapturedText>> { co_return std::nullopt; };
        // The time is logged before readability is checked, so unreadable reads still count. The
        // "unreadable before" case expects exactly 1 read for this reason.
        options.readField = [this](CapturedText) -> QCoro::Task<std::optional<FieldState>> {
            readTimes << scheduler.now();
            co_return fieldReadable ? field : std::nullopt;
        };
        // The record matches the default field: "brave" sits at TextRange{6, 5} in "Hello brave
        // world", starting at index 6 with length 5.
        record.text = QStringLiteral("brave");
        record.source = CapturedText::Source::Accessibility;
        record.appPID = 100;
        record.appName = QStringLiteral("Editor");
        record.element = test::FakeAccessibility::element(100);
        record.isSelectionWritable = true;
    }

    // The field as a write that lands leaves it.
    void land(const QString &text) { field = FieldState{QStringLiteral("Hello ") + text + QStringLiteral(" world"), TextRange{6 + text.size(), 0}}; }

    test::ManualScheduler scheduler;
    ScriptedTarget accessibility;
    ScriptedTarget pasteboard;
    TextCaptureService::Options options;
    std::optional<qint32> frontmost = 100;
    std::optional<FieldState> field = FieldState{QStringLiteral("Hello brave world"), TextRange{6, 5}};
    bool fieldReadable = true;
    QList<Scheduler::Duration> readTimes;
    CapturedText record;

    // Builds a new service from the options as they are now, so option changes must come before
    // this call. The icon case at 210 reassigns keysReleased and then builds a second service.
    TextCaptureService service() { return TextCaptureService(accessibility, pasteboard, scheduler, options); }
};

// The table shows the pasteboard is asked only with fallback allowed and only after an empty
// record, NoFocusedElement or writeFailed. Trust, empty-selection and secure-field errors are
// final. Without fallback, an empty record, writeFailed and appNoLongerFrontmost all come out as
// NoFocusedElement. Foreign exceptions pass through unchanged.
TEST(TextCaptureServiceTest, CaptureFallbackTable)
{
    CapturedText fromAccessibility;
    fromAccessibility.text = QStringLiteral("ax text");
    CapturedText emptyFromAccessibility;
    CapturedText fromPasteboard;
    fromPasteboard.text = QStringLiteral("copied text");
    fromPasteboard.source = CapturedText::Source::Pasteboard;

    using Outcome = std::variant<QString, Kind, const char *>; // text captured, capture error, foreign error
    struct Case {
        const char *name;
        std::variant<CapturedText, std::exception_ptr> ax;
        bool allowFallback;
        Outcome expected;
        bool pasteboardAsked;
    };
    const std::vector<Case> cases = {
        {"text, fallback allowed", fromAccessibility, true, QStringLiteral("ax text"), false},
        {"text, fallback not allowed", fromAccessibility, false, QStringLiteral("ax text"), false},
        {"empty record, fallback", emptyFromAccessibility, true, QStringLiteral("copied text"), true},
        {"empty record, no fallback", emptyFromAccessibility, false, Kind::NoFocusedElement, false},
        {"untrusted", error(TextCaptureError::accessibilityNotTrusted()), true, Kind::AccessibilityNotTrusted, false},
        {"caret only", error(TextCaptureError::emptySelection()), true, Kind::EmptySelection, false},
        {"secure field", error(TextCaptureError::secureField()), true, Kind::SecureField, false},
        {"no focus, fallback", error(TextCaptureError::noFocusedElement()), true, QStringLiteral("copied text"), true},
        {"no focus, no fallback", error(TextCaptureError::noFocusedElement()), false, Kind::NoFocusedElement, false},
        {"write failed, fallback", error(TextCaptureError::writeFailed()), true, QStringLiteral("copied text"), true},
        {"write failed, no fallback", error(TextCaptureError::writeFailed()), false, Kind::NoFocusedElement, false},
        {"not frontmost, no fallback", error(TextCaptureError::appNoLongerFrontmost(std::nullopt)), false,
         Kind::NoFocusedElement, false},
        {"foreign error", error(std::runtime_error("boom")), true, "boom", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        // c.ax holds either a record to return or an exception to throw.
        if (const auto *record = std::get_if<CapturedText>(&c.ax)) {
            env.accessibility.captured = *record;
        } else {
            env.accessibility.captureError = std::get<std::exception_ptr>(c.ax);
        }
        env.pasteboard.captured = fromPasteboard;
        TextCaptureService service = env.service();
        TaskProbe<CapturedText> probe(service.capture(c.allowFallback));
        env.scheduler.advance(1s); // past the look for the focus coming back
        ASSERT_TRUE(probe.done());
        if (const auto *text = std::get_if<QString>(&c.expected)) {
            ASSERT_FALSE(probe.threw());
            EXPECT_EQ(probe.value().text, *text);
        } else if (const auto *kind = std::get_if<Kind>(&c.expected)) {
            EXPECT_EQ(probe.errorAs<TextCaptureError>().kind(), *kind);
        } else {
            EXPECT_STREQ(probe.errorAs<std::runtime_error>().what(), std::get<const char *>(c.expected));
        }
        // Checks that the pasteboard is reached only in the fallback rows, and then exactly once.
        EXPECT_EQ(env.pasteboard.captures, c.pasteboardAsked ? 1 : 0);
    }
}

// When the fallback also fails, the pasteboard's own error is reported, not the accessibility
// error that led to it.
TEST(TextCaptureServiceTest, PasteboardCaptureErrorsPassThrough)
{
    Env env;
    env.accessibility.captureError = error(TextCaptureError::noFocusedElement());
    env.pasteboard.captureError = error(TextCaptureError::emptySelection());
    TextCaptureService service = env.service();
    TaskProbe<CapturedText> probe(service.capture(true));
    env.scheduler.advance(1s);
    EXPECT_EQ(probe.errorAs<TextCaptureError>().kind(), Kind::EmptySelection);
}

// The hotkey's grab holds the focus while its keys are down: the capture reads after the release,
// however long the keys are held, and gives the focus a short while to come back before copying.
TEST(TextCaptureServiceTest, HotkeyCaptureReadsAfterTheKeysAreReleased)
{
    CapturedText fromAccessibility;
    fromAccessibility.text = QStringLiteral("ax text");
    for (const auto hold : {0ms, 100ms, 600ms, 2000ms}) {
        SCOPED_TRACE(hold.count());
        Env env;
        // A hold of 0ms means keysReleased is true from the start, so the capture may read at
        // once.
        bool held = hold > 0ms;
        env.options.keysReleased = [&held] { return !held; };
        // The grab's focus loss lasts a little past the release.
        env.accessibility.captureError = error(TextCaptureError::noFocusedElement());
        TextCaptureService service = env.service();
        TaskProbe<CapturedText> probe(service.capture(true));
        env.scheduler.advance(hold);
        if (hold > 0ms) {
            EXPECT_EQ(env.accessibility.captures, 0) << "read while the keys were down";
        }
        held = false;
        // Within 30ms of the release at least one read has run and failed with NoFocusedElement,
        // so the service is now in its focus-return checks.
        env.scheduler.advance(30ms);
        EXPECT_GE(env.accessibility.captures, 1);
        // Accessibility then starts succeeding. A later check within 15ms finds the text, so the
        // copy is never made.
        env.accessibility.captureError = nullptr;
        env.accessibility.captured = fromAccessibility;
        env.scheduler.advance(15ms);
        ASSERT_TRUE(probe.done());
        EXPECT_EQ(probe.value().text, QStringLiteral("ax text"));
        EXPECT_EQ(env.pasteboard.captures, 0);
    }
}

// With the focus never returning, the hotkey capture makes one read plus focusReturnChecks
// rechecks spaced by focusReturnInterval. Only after the last interval does it copy.
TEST(TextCaptureServiceTest, FocusThatNeverComesBackEndsInTheCopyAndTheIconWaitsForNoGrab)
{
    Env env;
    env.accessibility.captureError = error(TextCaptureError::noFocusedElement());
    env.pasteboard.captured.text = QStringLiteral("copied");
    TextCaptureService service = env.service();
    TaskProbe<CapturedText> hotkey(service.capture(true));
    // Advancing checks - 1 intervals leaves one check still pending, so the capture is not done
    // yet.
    env.scheduler.advance(env.options.focusReturnInterval * (env.options.focusReturnChecks - 1));
    EXPECT_FALSE(hotkey.done());
    env.scheduler.advance(env.options.focusReturnInterval);
    ASSERT_TRUE(hotkey.done());
    EXPECT_EQ(hotkey.value().text, QStringLiteral("copied"));
    EXPECT_EQ(env.accessibility.captures, 1 + env.options.focusReturnChecks);

    // Keys held down, but the icon capture (fallback off) does not wait for them. With no time
    // advanced it makes exactly one read and fails, so the count rises by one.
    env.options.keysReleased = [] { return false; }; // a key held while clicking the icon: no grab
    TextCaptureService iconService = env.service();
    TaskProbe<CapturedText> icon(iconService.capture(false));
    ASSERT_TRUE(icon.done());
    EXPECT_EQ(icon.errorAs<TextCaptureError>().kind(), Kind::NoFocusedElement);
    EXPECT_EQ(env.accessibility.captures, 2 + env.options.focusReturnChecks);
}

// An application outside accessibility has no element to find: the hotkey's capture looks for none
// and copies at once, where it used to look eleven times over 150 ms first. The icon's capture,
// which has no copy to go to, still reads.
TEST(TextCaptureServiceTest, HotkeyCaptureOutsideAccessibilityGoesStraightToTheCopy)
{
    Env env;
    int asked = 0;
    env.options.frontmostOutsideAccessibility = [&asked] {
        ++asked;
        return true;
    };
    env.accessibility.captureError = error(TextCaptureError::noFocusedElement());
    env.pasteboard.captured.text = QStringLiteral("copied");
    TextCaptureService service = env.service();

    TaskProbe<CapturedText> hotkey(service.capture(true));
    ASSERT_TRUE(hotkey.done()); // no time passed
    EXPECT_EQ(hotkey.value().text, QStringLiteral("copied"));
    EXPECT_EQ(env.accessibility.captures, 0);
    EXPECT_EQ(env.pasteboard.captures, 1);
    EXPECT_EQ(asked, 1);

    // The icon capture ignores that answer, reads once and fails, leaving the pasteboard count at
    // 1.
    TaskProbe<CapturedText> icon(service.capture(false));
    ASSERT_TRUE(icon.done());
    EXPECT_EQ(icon.errorAs<TextCaptureError>().kind(), Kind::NoFocusedElement);
    EXPECT_EQ(env.accessibility.captures, 1);
    EXPECT_EQ(env.pasteboard.captures, 1);
}

// Keys that never report release delay the capture only until keyReleaseLimit. At 1ms short of the
// limit it still waits. One more keyReleaseInterval crosses the limit, and the capture reads
// accessibility anyway.
TEST(TextCaptureServiceTest, KeyStuckDownDelaysTheCaptureOnlyUpToTheLimit)
{
    Env env;
    env.options.keysReleased = [] { return false; };
    env.accessibility.captured.text = QStringLiteral("ax text");
    TextCaptureService service = env.service();
    TaskProbe<CapturedText> probe(service.capture(true));
    env.scheduler.advance(env.options.keyReleaseLimit - 1ms);
    EXPECT_FALSE(probe.done());
    env.scheduler.advance(env.options.keyReleaseInterval);
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(probe.value().text, QStringLiteral("ax text"));
}

// The checks run before anything is touched. A record without appPID gives writeFailed. A
// different or absent frontmost process gives appNoLongerFrontmost carrying the record's appName,
// or nullopt when it has none. An empty readTimes shows not even the before-state was read, and
// the probe completes with no time advanced.
TEST(TextCaptureServiceTest, ApplyRefusesBeforeTouchingAnything)
{
    struct Case {
        const char *name;
        std::function<void(Env &)> setUp;
        TextCaptureError expected;
    };
    const std::vector<Case> cases = {
        {"record without process", [](Env &e) { e.record.appPID.reset(); }, TextCaptureError::writeFailed()},
        {"another application in front", [](Env &e) { e.frontmost = 200; },
         TextCaptureError::appNoLongerFrontmost(QStringLiteral("Editor"))},
        {"no application in front", [](Env &e) { e.frontmost.reset(); },
         TextCaptureError::appNoLongerFrontmost(QStringLiteral("Editor"))},
        {"unnamed source", [](Env &e) { e.frontmost = 200; e.record.appName.reset(); },
         TextCaptureError::appNoLongerFrontmost(std::nullopt)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        c.setUp(env);
        TextCaptureService service = env.service();
        TaskProbe<bool> probe(applied(service, QStringLiteral("bold"), env.record));
        ASSERT_TRUE(probe.done());
        EXPECT_EQ(probe.errorAs<TextCaptureError>(), c.expected);
        EXPECT_TRUE(env.readTimes.isEmpty());
        EXPECT_TRUE(env.accessibility.applied.isEmpty());
        EXPECT_TRUE(env.pasteboard.applied.isEmpty());
    }
}

TEST(TextCaptureServiceTest, WriteBackDecisionTable)
{
    // The effect a write has on the field.
    enum class Write { Lands, SelectionOnly, NoChange, UnreadableAfter };
    struct Case {
        const char *name;
        std::function<void(Env &)> setUp;
        QString text;
        Write ax;                         // what the accessibility write does to the field
        std::exception_ptr axError;       // what it reports
        Write paste;                      // what the paste does to the field
        std::optional<TextCaptureError> expected;
        bool pasted;
        // The number of readField calls, before-state included.
        int reads;
        // How long apply takes before it completes, measured on the ManualScheduler.
        Scheduler::Duration takes;
    };
    const auto none = [](Env &) {};
    // Worked counts: "accepted but unchanged" is 1 before-read, then 10 settle reads over
    // 0..540ms, then the paste, whose first read sees the landed text, for 12 reads. "Neither"
    // adds the paste's own 10 settle reads, giving 21 reads and 540 + 540 = 1080ms. Same text as
    // the record skips every read, and the empty-text insertion-point case still reads.
    const std::vector<Case> cases = {
        {"write lands", none, "bold", Write::Lands, nullptr, Write::Lands, std::nullopt, false, 2, 0ms},
        {"only the selection changes", none, "bold", Write::SelectionOnly, nullptr, Write::Lands, std::nullopt, false, 2, 0ms},
        {"field unreadable after the write counts as done", none, "bold", Write::UnreadableAfter, nullptr, Write::Lands,
         std::nullopt, false, 2, 0ms},
        {"same text: no before-state, write counts as done", none, "brave", Write::NoChange, nullptr, Write::NoChange,
         std::nullopt, false, 0, 0ms},
        {"unreadable before: write counts as done", [](Env &e) { e.fieldReadable = false; }, "bold", Write::NoChange,
         nullptr, Write::NoChange, std::nullopt, false, 1, 0ms},
        {"accepted but unchanged: paste after ten reads", none, "bold", Write::NoChange, nullptr, Write::Lands,
         std::nullopt, true, 12, 540ms},
        {"neither write nor paste changes the field", none, "bold", Write::NoChange, nullptr, Write::NoChange,
         TextCaptureError::writeFailed(), true, 21, 1080ms},
        {"secure field is never pasted", none, "bold", Write::NoChange, error(TextCaptureError::secureField()),
         Write::Lands, TextCaptureError::secureField(), false, 1, 0ms},
        {"failed write that landed is not pasted again", none, "bold", Write::Lands, error(TextCaptureError::writeFailed()),
         Write::Lands, std::nullopt, false, 2, 0ms},
        {"failed write that did not land is pasted after a short look", none, "bold", Write::NoChange,
         error(TextCaptureError::writeFailed()), Write::Lands, std::nullopt, true, 5, 40ms},
        {"foreign failure of the write is pasted after a short look", none, "bold", Write::NoChange,
         error(std::runtime_error("x")), Write::Lands, std::nullopt, true, 5, 40ms},
        {"failed write without before-state is pasted at once", [](Env &e) { e.record.source = CapturedText::Source::Accessibility; },
         "brave", Write::NoChange, error(TextCaptureError::writeFailed()), Write::NoChange, std::nullopt, true, 0, 0ms},
        {"pasteboard record is only pasted", [](Env &e) { e.record.source = CapturedText::Source::Pasteboard; e.record.element.reset(); e.record.isSelectionWritable = false; },
         "bold", Write::Lands, nullptr, Write::Lands, std::nullopt, true, 2, 0ms},
        {"unsettable element is only pasted", [](Env &e) { e.record.isSelectionWritable = false; }, "bold", Write::Lands, nullptr,
         Write::Lands, std::nullopt, true, 2, 0ms},
        {"insertion point: same (empty) text still reads the before-state",
         [](Env &e) { e.record.source = CapturedText::Source::Clipboard; e.record.text.clear(); }, "", Write::SelectionOnly,
         nullptr, Write::NoChange, std::nullopt, false, 2, 0ms},
        {"paste target errors pass through", [](Env &e) { e.pasteboard.applyError = error(TextCaptureError::accessibilityNotTrusted()); e.record.isSelectionWritable = false; },
         "bold", Write::NoChange, nullptr, Write::NoChange, TextCaptureError::accessibilityNotTrusted(), true, 1, 0ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        c.setUp(env);
        // Applies a case's Write to Env. It runs through onApply, before any scripted error is
        // thrown.
        const auto effect = [&env](Write write, const QString &text) {
            switch (write) {
            case Write::Lands:
                env.land(text);
                break;
            case Write::SelectionOnly:
                // Only the selection moves. The verification still counts this as a landed write.
                env.field->selection = TextRange{0, 0};
                break;
            case Write::UnreadableAfter:
                env.fieldReadable = false;
                break;
            case Write::NoChange:
                break;
            }
        };
        env.accessibility.onApply = [&](const QString &text) { effect(c.ax, text); };
        env.accessibility.applyError = c.axError;
        env.pasteboard.onApply = [&](const QString &text) { effect(c.paste, text); };
        TextCaptureService service = env.service();
        TaskProbe<bool> probe(applied(service, c.text, env.record));
        // First advance to 1ms before `takes`; the task must still be pending unless takes is 0ms.
        // For example, 540ms advances 539ms and then 1ms. A 0ms case advances nothing at all and
        // must already be done.
        env.scheduler.advance(c.takes - std::min(c.takes, 1ms));
        EXPECT_EQ(probe.done(), c.takes == 0ms);
        env.scheduler.advance(std::min(c.takes, 1ms));
        ASSERT_TRUE(probe.done());
        if (c.expected) {
            EXPECT_EQ(probe.errorAs<TextCaptureError>(), *c.expected);
        } else {
            EXPECT_FALSE(probe.threw());
        }
        EXPECT_EQ(env.pasteboard.applied.size(), c.pasted ? 1 : 0);
        EXPECT_EQ(env.readTimes.size(), c.reads);
    }
}

// The default Env accepts the write without changing the field. readTimes starts with the
// before-state read at 0, then the ten settle reads at 0, 60, … 540, after which the paste is
// made.
TEST(TextCaptureServiceTest, VerificationReadsOnceThenEvery60Milliseconds)
{
    Env env;
    TextCaptureService service = env.service();
    TaskProbe<bool> probe(applied(service, QStringLiteral("bold"), env.record)); // accepted, field unchanged
    env.scheduler.advance(540ms);
    ASSERT_EQ(env.pasteboard.applied.size(), 1);
    QList<Scheduler::Duration> expected{0ms}; // the before-state
    for (int read = 0; read < 10; ++read) {
        expected << Scheduler::Duration(60 * read);
    }
    EXPECT_EQ(env.readTimes.mid(0, 11), expected); // then the paste's own verification begins
    env.scheduler.advance(5s); // the test ends its own work
    EXPECT_TRUE(probe.done());
}

// The frontmost process switches at 300ms, during the settle reads. Before pasting, the service
// checks again and refuses with appNoLongerFrontmost, so nothing is pasted.
TEST(TextCaptureServiceTest, PasteFallbackRechecksTheFrontmostApplication)
{
    Env env;
    env.scheduler.singleShot(300ms, [&env] { env.frontmost = 200; }); // the user switches during verification
    TextCaptureService service = env.service();
    TaskProbe<bool> probe(applied(service, QStringLiteral("bold"), env.record));
    env.scheduler.advance(1s);
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(probe.errorAs<TextCaptureError>(), TextCaptureError::appNoLongerFrontmost(QStringLiteral("Editor")));
    EXPECT_TRUE(env.pasteboard.applied.isEmpty());
}

// defaultOptions ties frontmostPID to the workspace, and reads it live: resetting frontmost
// empties the result. findInsertionPoint goes to the target's focused element, and readField reads
// that element's text. The test also pins the settle and failed-write timings.
TEST(TextCaptureServiceTest, DefaultOptionsUseTheWorkspaceAndTheAccessibilityTarget)
{
    test::FakeAccessibility accessibility;
    test::FakeWorkspace workspace;
    workspace.frontmost = RunningApplication{100, QStringLiteral("Editor"), 7};
    auto field = test::FakeAccessibility::element(100);
    field->text = QStringLiteral("abc");
    field->selectedRange = TextRange{3, 0};
    accessibility.focused = field;
    AccessibilityTextTarget target(accessibility, workspace);

    const TextCaptureService::Options options = TextCaptureService::defaultOptions(target, workspace);
    EXPECT_EQ(options.frontmostPID(), 100);
    EXPECT_EQ(options.settleChecks, 10);
    EXPECT_EQ(options.settleInterval, 60ms);
    EXPECT_EQ(options.failedWriteChecks, 3);
    EXPECT_EQ(options.failedWriteInterval, 20ms);
    TaskProbe<std::optional<CapturedText>> insertion(options.findInsertionPoint());
    ASSERT_TRUE(insertion.value());
    EXPECT_EQ(insertion.value()->element, field);
    TaskProbe<std::optional<FieldState>> state(options.readField(*insertion.value()));
    ASSERT_TRUE(state.value());
    EXPECT_EQ(state.value()->text, QStringLiteral("abc"));
    workspace.frontmost.reset();
    EXPECT_FALSE(options.frontmostPID());
}

} // namespace
} // namespace brevilox
