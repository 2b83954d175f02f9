/*
 * Tests SelectionProbe against a FakeAccessibility whose answers can be delayed through a
 * ManualScheduler, and collect each coroutine's result with TaskProbe. The table test starts every
 * case from a focused element with a five-character range and both rectangles set. Each case's
 * setUp changes one thing, and the whole result is compared with the expected one. The other tests
 * use the fake's call log to check the messaging timeout and the reads that are skipped. They also
 * check that overlapping probes run in turn and read the focus afresh, and that started probes
 * finish after the probe object is destroyed.
 */
#include "capture/SelectionProbe.h"
#include "fakes/FakeAccessibility.h"
#include "support/CoroutineTestHelpers.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brevilox;
using namespace std::chrono_literals;
using test::FakeAccessibility;
using test::FakeElement;
using test::ManualScheduler;
using test::TaskProbe;
using Role = Accessibility::Role;

namespace {

// Process id of the focused fake element; expected snapshots start from it, so cases that keep the
// pid need no edit.
constexpr qint32 kPid = 77;
// The loop gives the element these two rectangles, and the expected snapshots carry them
// unchanged.
const QRectF kRangeBounds(200, 300, 80, 16);
const QRectF kFieldFrame(100, 290, 600, 200);

// Builds an expected snapshot from SelectionSnapshot's own defaults with only the pid set, then
// applies edit, so every field the edit leaves alone keeps its default.
SelectionSnapshot snapshot(std::function<void(SelectionSnapshot &)> edit)
{
    SelectionSnapshot s;
    s.pid = kPid;
    edit(s);
    return s;
}

// The expected snapshot when the loop's default range {3, 5} is fully read: length 5 and both
// rectangles, with only the editable flag varying per case.
SelectionSnapshot selected(bool editable)
{
    return snapshot([editable](SelectionSnapshot &s) {
        s.selectedLength = 5;
        s.isEditable = editable;
        s.selectionRect = kRangeBounds;
        s.elementFrame = kFieldFrame;
    });
}

// setUp runs after the loop has filled in the shared defaults, so each case only states what
// differs.
struct ProbeCase {
    const char *name;
    std::function<void(FakeAccessibility &, FakeElement &)> setUp;
    SelectionProbeResult expected;
};

} // namespace

TEST(SelectionProbeTest, ReadsTheFocusedElementAsTheRulesSay)
{
    // The expected results show where reading stops: untrusted and nothing focused give no
    // snapshot, a password field gives only the pid and isSecure, a missing range gives only the
    // pid, an empty range adds just a length of 0, and only a non-empty range adds the editable
    // flag and rectangles.
    const ProbeCase cases[] = {
        {"untrusted", [](FakeAccessibility &a, FakeElement &) { a.trusted = false; },
         SelectionProbeResult::untrusted()},
        {"nothing focused", [](FakeAccessibility &a, FakeElement &) { a.focused.reset(); },
         SelectionProbeResult::nothingFocused()},
        {"secure field: nothing else is read",
         [](FakeAccessibility &, FakeElement &e) { e.role = Role::PasswordField; },
         SelectionProbeResult::of(snapshot([](SelectionSnapshot &s) { s.isSecure = true; }))},
        {"no selected range", [](FakeAccessibility &, FakeElement &e) { e.selectedRange.reset(); },
         SelectionProbeResult::of(snapshot([](SelectionSnapshot &) {}))},
        {"empty range: length only",
         [](FakeAccessibility &, FakeElement &e) { e.selectedRange = TextRange{4, 0}; },
         SelectionProbeResult::of(snapshot([](SelectionSnapshot &s) { s.selectedLength = 0; }))},
        {"unreadable pid reads as 0", [](FakeAccessibility &, FakeElement &e) { e.pid.reset(); },
         SelectionProbeResult::of([] {
             // A missing pid becomes 0, but the rest of the element is still read.
             SelectionSnapshot s = selected(true);
             s.pid = 0;
             return s;
         }())},
        {"text area", [](FakeAccessibility &, FakeElement &) {}, SelectionProbeResult::of(selected(true))},
        {"text field", [](FakeAccessibility &, FakeElement &e) { e.role = Role::TextField; },
         SelectionProbeResult::of(selected(true))},
        {"combo box", [](FakeAccessibility &, FakeElement &e) { e.role = Role::ComboBox; },
         SelectionProbeResult::of(selected(true))},
        {"other role, settable selection", [](FakeAccessibility &, FakeElement &e) { e.role = Role::Other; },
         SelectionProbeResult::of(selected(true))},
        {"other role, editable ancestor",
         [](FakeAccessibility &, FakeElement &e) {
             // The element stays editable because of the editable ancestor, even though its
             // selected text is not settable.
             e.role = Role::Other;
             e.selectedTextSettable = false;
             e.hasEditableAncestor = true;
         },
         SelectionProbeResult::of(selected(true))},
        {"read-only text",
         [](FakeAccessibility &, FakeElement &e) {
             // With role Other, no settable selection and no editable ancestor, the selection is
             // read but marked not editable.
             e.role = Role::Other;
             e.selectedTextSettable = false;
         },
         SelectionProbeResult::of(selected(false))},
        {"unreadable role, read-only",
         [](FakeAccessibility &, FakeElement &e) {
             // An unreadable role is judged the same way as Other.
             e.role = Role::Unknown;
             e.selectedTextSettable = false;
         },
         SelectionProbeResult::of(selected(false))},
        {"rectangles may be absent",
         [](FakeAccessibility &, FakeElement &e) {
             // Missing rectangles are left unset in the result; the length and editable flag are
             // still reported.
             e.rangeBounds.reset();
             e.frame.reset();
         },
         SelectionProbeResult::of([] {
             SelectionSnapshot s = selected(true);
             s.selectionRect.reset();
             s.elementFrame.reset();
             return s;
         }())},
    };

    // Each case also with answers that take time, as the real accessibility layer's do.
    for (const auto latency : {0ms, 10ms})
    for (const ProbeCase &c : cases) {
        // Both traces are set so that a failure names the case and the latency it ran with.
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(latency.count());
        // Every iteration builds a new scheduler and fake, so no state carries over from one case
        // to the next.
        ManualScheduler scheduler;
        FakeAccessibility accessibility;
        accessibility.scheduler = &scheduler;
        accessibility.latency = latency;
        accessibility.focused = FakeAccessibility::element(kPid);
        FakeElement &element = *accessibility.focused;
        element.selectedRange = TextRange{3, 5};
        element.rangeBounds = kRangeBounds;
        element.frame = kFieldFrame;
        // setUp runs last so it can undo any of the defaults above.
        c.setUp(accessibility, element);

        SelectionProbe probe(accessibility);
        // With a latency of 10 ms each read waits on the scheduler, and one second covers every
        // read of a probe.
        TaskProbe<SelectionProbeResult> task(probe.probe());
        scheduler.advance(1s);
        ASSERT_TRUE(task.done());
        EXPECT_TRUE(task.value() == c.expected);
    }
}

TEST(SelectionProbeTest, BoundsEveryMessageAndSkipsNeedlessReads)
{
    // No scheduler is set here, so the answers come at once and the task is done without advancing
    // time.
    FakeAccessibility accessibility;
    accessibility.focused = FakeAccessibility::element(kPid);
    accessibility.focused->role = Role::PasswordField;
    accessibility.focused->selectedRange = TextRange{0, 4};
    SelectionProbe probe(accessibility);
    TaskProbe<SelectionProbeResult> secure(probe.probe());
    ASSERT_TRUE(secure.done());
    // The probe sets a 500 ms messaging timeout on the focused element.
    EXPECT_EQ(accessibility.focused->messagingTimeout, 500ms);
    // For a password field the probe stops before asking for the selected range.
    EXPECT_FALSE(accessibility.log.contains(QStringLiteral("selectedRange")));

    // A caret (empty range) needs neither the editable check nor any rectangle.
    accessibility.log.clear();
    // The same probe object is reused for a second reading.
    accessibility.focused->role = Role::TextArea;
    accessibility.focused->selectedRange = TextRange{2, 0};
    TaskProbe<SelectionProbeResult> caret(probe.probe());
    ASSERT_TRUE(caret.done());
    // Because the range {2, 0} is empty, no rectangle or editable read shows up in the log.
    EXPECT_FALSE(accessibility.log.contains(QStringLiteral("boundsForRange")));
    EXPECT_FALSE(accessibility.log.contains(QStringLiteral("frame")));
    EXPECT_FALSE(accessibility.log.contains(QStringLiteral("isSelectedTextSettable")));
}

// A second probe waits until the first has answered, then reads afresh.
TEST(SelectionProbeTest, ProbesRunOneAfterAnother)
{
    ManualScheduler scheduler;
    FakeAccessibility accessibility;
    accessibility.scheduler = &scheduler;
    accessibility.latency = 10ms;
    accessibility.focused = FakeAccessibility::element(kPid);
    accessibility.focused->selectedRange = TextRange{0, 5};
    SelectionProbe probe(accessibility);

    // The second probe is requested while the first is still waiting on the fake.
    TaskProbe<SelectionProbeResult> first(probe.probe());
    TaskProbe<SelectionProbeResult> second(probe.probe());
    // Only the first probe has read the focus so far, so the second is queued and has not started.
    EXPECT_EQ(accessibility.log.count(QStringLiteral("focusedElement")), 1);

    // Run the first reading to its end, step by step: the second never starts meanwhile.
    while (!first.done()) {
        // nextDelay gives the time of the next pending answer, so each step releases one reply of
        // the first probe.
        ASSERT_TRUE(scheduler.nextDelay().has_value());
        scheduler.advance(*scheduler.nextDelay());
        if (!first.done()) {
            EXPECT_EQ(accessibility.log.count(QStringLiteral("focusedElement")), 1);
        }
    }
    // The second probe still has not finished because its reads wait on the scheduler.
    EXPECT_FALSE(second.done());
    EXPECT_EQ(first.value().snapshot.pid, kPid);

    // The focus moves on before the second reading gets to it.
    auto other = FakeAccessibility::element(88);
    other->selectedRange = TextRange{0, 2};
    accessibility.focused = other;
    scheduler.advance(1s);
    ASSERT_TRUE(second.done());
    // The second probe reports the new element's pid and length, so it does not reuse the first
    // result.
    EXPECT_EQ(second.value().snapshot.pid, 88);
    EXPECT_EQ(second.value().snapshot.selectedLength, 2);

    // The probe is idle again and answers a new request.
    TaskProbe<SelectionProbeResult> third(probe.probe());
    scheduler.advance(1s);
    EXPECT_TRUE(third.done());
}

// Started probes finish even when the probe object goes away first.
TEST(SelectionProbeTest, StartedProbeOutlivesTheProbeObject)
{
    ManualScheduler scheduler;
    FakeAccessibility accessibility;
    accessibility.scheduler = &scheduler;
    accessibility.latency = 10ms;
    accessibility.focused = FakeAccessibility::element(kPid);
    // The probe is held in a unique_ptr so it can be destroyed while both readings are pending.
    auto probe = std::make_unique<SelectionProbe>(accessibility);
    TaskProbe<SelectionProbeResult> first(probe->probe());
    TaskProbe<SelectionProbeResult> second(probe->probe());
    // Both tasks have already started, and they must finish after the probe is gone.
    probe.reset();
    scheduler.advance(1s);
    EXPECT_TRUE(first.done());
    EXPECT_TRUE(second.done());
}
