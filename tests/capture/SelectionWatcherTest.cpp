/*
 * Tests SelectionWatcher, which listens to global input and workspace notifications, waits after a
 * gesture that ends a selection, asks a probe, and shows or hides a floating icon. The fixture
 * wires the watcher to a ScriptedProbe whose answers the test releases one by one, to a
 * RecordingIcon that logs each show and hide, and to a ManualScheduler clock. It also supplies a
 * fixed pointer and one screen, and starts the watcher in its constructor. The placement tests
 * call the static iconFrame, bestScreen and clamp directly with snapshots and screen lists, with
 * no watcher involved. One more test checks how the stored setting enables the icon.
 */
#include "capture/SelectionWatcher.h"
#include "base/Completion.h"
#include "fakes/FakeGlobalInputMonitor.h"
#include "fakes/FakeWorkspaceNotifications.h"
#include "support/ManualScheduler.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

using namespace brevilox;
using namespace std::chrono_literals;
using test::FakeGlobalInputMonitor;
using test::FakeWorkspaceNotifications;
using test::ManualScheduler;
using Event = GlobalInputMonitor::Event;

namespace {

// Pid handed to the watcher as its own; a selection from this pid gets no icon.
constexpr qint32 kOwnPid = 4242;

// One 1920×1080 screen with a 32-high panel at the top.
const QList<ScreenInfo> kOneScreen{{QRectF(0, 0, 1920, 1080), QRectF(0, 32, 1920, 1048)}};

// An editable five-character selection from a pid other than kOwnPid, with an optional element
// frame.
SelectionSnapshot editableSelection(QRectF selection, std::optional<QRectF> element = std::nullopt)
{
    SelectionSnapshot s;
    s.pid = 77;
    s.selectedLength = 5;
    s.isEditable = true;
    s.selectionRect = selection;
    s.elementFrame = element;
    return s;
}

// An absent frame maps to a NaN point, which compares unequal to any expected centre, so a missing
// icon fails the check.
QPointF centre(const std::optional<QRectF> &frame) { return frame ? frame->center() : QPointF(NAN, NAN); }

// A probe whose answers the test hands out; each probe waits until answered.
struct ScriptedProbe final : SelectionProbing {
    // Holds one completion per outstanding probe call, oldest first; each call suspends until its
    // completion is completed.
    std::deque<Completion<SelectionProbeResult>> waiting;
    int calls = 0;
    QCoro::Task<SelectionProbeResult> probe() override
    {
        ++calls;
        waiting.emplace_back();
        co_return co_await Completion<SelectionProbeResult>(waiting.back());
    }
    // Completes the oldest waiting call, so answers go out in call order. It must not be called
    // when nothing is waiting.
    void answer(const SelectionProbeResult &result)
    {
        auto next = waiting.front();
        waiting.pop_front();
        next.complete(result);
    }
};

struct RecordingIcon final : FloatingIconPresenting {
    QList<std::optional<QRectF>> calls; // nullopt = hide
    void show(const QRectF &frame) override { calls.append(frame); }
    void hide() override { calls.append(std::nullopt); }
    std::optional<QRectF> lastShown() const
    {
        // Returns a frame only if the last call was a show, so a show followed by a hide gives
        // nullopt.
        return !calls.isEmpty() && calls.last() ? calls.last() : std::nullopt;
    }
};

class SelectionWatcherTest : public ::testing::Test {
protected:
    // Starting here means every test begins with the monitors and observers already installed.
    SelectionWatcherTest()
    {
        watcher.start();
    }

    // Mouse events carry a position and click count with no key; key events carry a key with no
    // position and 0 clicks.
    static Event mouse(GlobalInputMonitor::EventMask type, QPointF at, int clicks = 1,
                       Qt::KeyboardModifiers modifiers = {})
    {
        return Event{type, at, clicks, Qt::Key_unknown, modifiers};
    }
    static Event key(GlobalInputMonitor::EventMask type, Qt::Key pressed, Qt::KeyboardModifiers modifiers = {})
    {
        return Event{type, {}, 0, pressed, modifiers};
    }
    void click(QPointF down, QPointF up, int clicks = 1, Qt::KeyboardModifiers flags = {})
    {
        input.send(mouse(GlobalInputMonitor::leftMouseDown, down, clicks, flags));
        input.send(mouse(GlobalInputMonitor::leftMouseUp, up, clicks, flags));
    }

    ManualScheduler clock;
    FakeGlobalInputMonitor input;
    FakeWorkspaceNotifications workspace;
    ScriptedProbe probe;
    RecordingIcon icon;
    // The watcher reads the pointer through the lambda below, so a test can move it between
    // gestures.
    QPointF pointer{500, 500};
    // Declared last, so the watcher is built after everything it refers to and destroyed before
    // them.
    SelectionWatcher watcher{probe, icon, kOwnPid,
                             SelectionWatcher::Environment{input, workspace, clock, [this] { return pointer; },
                                                           [] { return kOneScreen; }}};
};

} // namespace

TEST_F(SelectionWatcherTest, GesturesThatEndASelectionProbeAfter120ms)
{
    struct Case {
        const char *name;
        QPointF up;
        int clicks;
        Qt::KeyboardModifiers flags;
        bool probes;
    };
    // A plain click that moves from (500, 500) to (502, 502), about 2.8, does not probe. A move of
    // exactly 4 probes, but 3.9 does not. A double click or shift-click probes without any
    // movement.
    const Case cases[] = {
        {"plain click", {502, 502}, 1, {}, false},
        {"double click", {500, 500}, 2, {}, true},
        {"drag of 4", {504, 500}, 1, {}, true},
        {"drag just short of 4", {503.9, 500}, 1, {}, false},
        {"shift-click", {500, 500}, 1, Qt::ShiftModifier, true},
    };
    for (const Case &c : cases) {
        const int before = probe.calls;
        click({500, 500}, c.up, c.clicks, c.flags);
        // At 119 ms nothing has happened; the probe starts only when 120 ms have passed.
        clock.advance(119ms);
        EXPECT_EQ(probe.calls, before) << c.name;
        clock.advance(1ms);
        EXPECT_EQ(probe.calls, before + (c.probes ? 1 : 0)) << c.name;
        // Every probe is answered so that the next case starts with none outstanding.
        while (!probe.waiting.empty()) {
            probe.answer(SelectionProbeResult::nothingFocused());
        }
    }
}

TEST_F(SelectionWatcherTest, KeyboardSelectionProbesOnceAfterTheKeyIsReleased)
{
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Shift+Right repeated at 50 ms intervals must not probe while the key is still held.
    for (int i = 0; i < 3; ++i) {
        input.send(key(GlobalInputMonitor::keyDown, Qt::Key_Right, shift));
        clock.advance(50ms);
    }
    EXPECT_EQ(probe.calls, 0);
    // Shift is already up when the arrow comes up: still the end of the gesture.
    input.send(key(GlobalInputMonitor::keyUp, Qt::Key_Right));
    clock.advance(120ms);
    EXPECT_EQ(probe.calls, 1);
    probe.answer(SelectionProbeResult::nothingFocused());

    // Ctrl+A counts as a selecting key, so its key-up probes as well.
    input.send(key(GlobalInputMonitor::keyDown, Qt::Key_A, Qt::ControlModifier)); // Ctrl+A
    input.send(key(GlobalInputMonitor::keyUp, Qt::Key_A, Qt::ControlModifier));
    clock.advance(120ms);
    EXPECT_EQ(probe.calls, 2);
    probe.answer(SelectionProbeResult::nothingFocused()); // the test ends its own work
}

TEST_F(SelectionWatcherTest, OtherKeysScrollsAndSwitchesHideTheIconAndCancelTheProbe)
{
    const std::function<void()> interruptions[] = {
        [&] { input.send(key(GlobalInputMonitor::keyDown, Qt::Key_H)); },
        [&] { input.send(mouse(GlobalInputMonitor::scrollWheel, {})); },
        [&] { emit workspace.applicationActivated(); },
        [&] { emit workspace.activeSpaceChanged(); },
    };
    // Each interruption comes before the double click's 120 ms have passed, so there is a pending
    // probe for it to cancel.
    for (const auto &interrupt : interruptions) {
        click({500, 500}, {500, 500}, 2);
        // The log is cleared after the click, so the check below sees only what the interruption
        // did.
        icon.calls.clear();
        interrupt();
        // Each interruption causes exactly one hide and no show.
        EXPECT_EQ(icon.calls, QList<std::optional<QRectF>>({std::nullopt}));
        clock.advance(1s);
        EXPECT_EQ(probe.calls, 0);
    }
}

TEST_F(SelectionWatcherTest, OnlyTheNewestRequestMovesTheIcon)
{
    click({500, 500}, {500, 500}, 2);
    clock.advance(50ms);
    // A second gesture within the 120 ms restarts the wait, so only one probe is made, for the
    // later gesture.
    click({600, 600}, {600, 600}, 2); // a second gesture 50 ms later: one probe, for it
    clock.advance(120ms);
    ASSERT_EQ(probe.calls, 1);

    // Another gesture while the probe is still out: its answer is dropped when it arrives.
    click({700, 700}, {700, 700}, 2);
    icon.calls.clear();
    probe.answer(SelectionProbeResult::of(editableSelection(QRectF(300, 300, 80, 16))));
    EXPECT_TRUE(icon.calls.isEmpty());

    // The newest gesture's probe starts after its own 120 ms, and its editable answer shows the
    // icon.
    clock.advance(120ms);
    probe.answer(SelectionProbeResult::of(editableSelection(QRectF(300, 300, 80, 16))));
    EXPECT_TRUE(icon.lastShown());
}

TEST_F(SelectionWatcherTest, PanelOpenHidesAndClosingProbesAgainAfter300ms)
{
    // Opening the panel hides the icon at once, and gestures do not probe while it is open.
    watcher.setPanelOpen(true);
    EXPECT_EQ(icon.calls.last(), std::nullopt);
    click({500, 500}, {500, 500}, 2);
    clock.advance(1s);
    EXPECT_EQ(probe.calls, 0); // no probe while the panel is up

    // Closing the panel starts a probe on its own after 300 ms, with no new gesture.
    watcher.setPanelOpen(false);
    clock.advance(299ms);
    EXPECT_EQ(probe.calls, 0);
    clock.advance(1ms);
    EXPECT_EQ(probe.calls, 1);
    // Setting the same panel state again must not change the generation.
    const int generation = watcher.generation();
    watcher.setPanelOpen(false); // the same value: nothing
    EXPECT_EQ(watcher.generation(), generation);
    probe.answer(SelectionProbeResult::nothingFocused()); // the test ends its own work
}

TEST_F(SelectionWatcherTest, StartAndStopAreIdempotentAndStopRemovesEverything)
{
    // A second start adds nothing: there are still three input monitors and two workspace
    // observers.
    watcher.start();
    EXPECT_EQ(input.count(), 3);
    EXPECT_EQ(workspace.count(), 2);
    watcher.stop();
    watcher.stop();
    EXPECT_EQ(input.count(), 0);
    EXPECT_EQ(workspace.count(), 0);
    click({500, 500}, {500, 500}, 2);
    clock.advance(1s);
    EXPECT_EQ(probe.calls, 0);

    // When a monitor is refused, start carries on without it and installs the other two.
    input.refusedMask = GlobalInputMonitor::scrollWheel; // a refused monitor is simply left out
    watcher.start();
    EXPECT_EQ(input.count(), 2);
}

TEST(SelectionWatcherSettings, IconEnabledUnlessABoolFalseIsStored)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("standard.json"));
    // An empty store leaves the icon on, and so does the string "false"; only a stored bool false
    // turns it off.
    EXPECT_TRUE(SelectionWatcher::isIconEnabled(store));
    store.setString("mac_selection_icon_enabled", "false");
    EXPECT_TRUE(SelectionWatcher::isIconEnabled(store));
    store.setBool("mac_selection_icon_enabled", false);
    EXPECT_FALSE(SelectionWatcher::isIconEnabled(store));
}

// --- placement ---

TEST(SelectionIconPlacement, NoIconForOwnSecureReadOnlyEmptyOrUnprobedSelections)
{
    const auto base = editableSelection(QRectF(300, 300, 80, 16));
    auto own = base;
    own.pid = kOwnPid;
    auto secure = base;
    secure.isSecure = true;
    auto readOnly = base;
    readOnly.isEditable = false;
    auto empty = base;
    empty.selectedLength = 0;
    auto noRange = base;
    noRange.selectedLength.reset();
    for (const auto &snapshot : {own, secure, readOnly, empty, noRange}) {
        // iconFrame gives nothing for the watcher's own pid, a secure field, read-only text, an
        // empty range or an unread length.
        EXPECT_FALSE(SelectionWatcher::iconFrame(false, kOwnPid, SelectionProbeResult::of(snapshot), {}, kOneScreen));
    }
    EXPECT_FALSE(SelectionWatcher::iconFrame(false, kOwnPid, SelectionProbeResult::untrusted(), {}, kOneScreen));
    EXPECT_FALSE(SelectionWatcher::iconFrame(false, kOwnPid, SelectionProbeResult::nothingFocused(), {}, kOneScreen));
    // A true first argument gives no icon even for the valid base selection.
    EXPECT_FALSE(SelectionWatcher::iconFrame(true, kOwnPid, SelectionProbeResult::of(base), {}, kOneScreen));
    // With no screens at all there is nowhere to place the icon.
    EXPECT_FALSE(SelectionWatcher::iconFrame(false, kOwnPid, SelectionProbeResult::of(base), {}, {}));
}

TEST(SelectionIconPlacement, IconCentreFollowsTheFieldEdgeOrTheSelection)
{
    const QRectF field(200, 400, 900, 200);
    struct Case {
        const char *name;
        SelectionSnapshot snapshot;
        QPointF expectedCentre;
    };
    // Worked through: the line's centre is 400 + 16/2 = 408 and the icon centre is 24 above it, at
    // 384. For the multi-line case the top 22 give 400 + 11 − 24 = 387. With only the element, its
    // top 28 give 400 + 14 − 24 = 390 at the field's left edge, x 200.
    const Case cases[] = {
        // 100 right of the field's edge: at the edge, 24 above the line's centre (400 + 8).
        {"near the field edge", editableSelection(QRectF(300, 400, 120, 16), field), {200, 384}},
        // 400 right of it: 18 left of the selection.
        {"far from the field edge", editableSelection(QRectF(600, 400, 120, 16), field), {582, 384}},
        // Multi-line: only the top 22 of the selection count.
        {"multi-line", editableSelection(QRectF(600, 400, 300, 90)), {582, 387}},
        // Only the element: its first 28 count.
        {"element only", editableSelection(QRectF(), field), {200, 390}},
    };
    for (Case c : cases) {
        // A null rectangle marks the element-only case, so its selection rectangle is removed
        // before the call.
        if (c.snapshot.selectionRect->isNull()) {
            c.snapshot.selectionRect.reset();
        }
        const auto frame = SelectionWatcher::iconFrame(false, kOwnPid, SelectionProbeResult::of(c.snapshot), {},
                                                       kOneScreen);
        ASSERT_TRUE(frame) << c.name;
        // The icon is 32×32 in every case.
        EXPECT_EQ(frame->size(), QSizeF(32, 32)) << c.name;
        EXPECT_EQ(centre(frame), c.expectedCentre) << c.name;
    }
}

TEST(SelectionIconPlacement, UnusableRectanglesFallBackToElementThenPointer)
{
    const QRectF field(200, 400, 900, 200);
    // The rectangles are, in order: wider than any screen, a NaN x, zero height, and entirely
    // off-screen. Each falls back to the field, giving a centre of (200, 390).
    const QRectF unusable[] = {QRectF(300, 400, 10000, 16), QRectF(NAN, 400, 50, 16), QRectF(300, 400, 50, 0),
                               QRectF(5000, 5000, 50, 16)};
    for (const QRectF &bad : unusable) {
        const auto frame = SelectionWatcher::iconFrame(
            false, kOwnPid, SelectionProbeResult::of(editableSelection(bad, field)), {}, kOneScreen);
        EXPECT_EQ(centre(frame), QPointF(200, 390));
    }
    // With no element frame and an off-screen selection, the pointer decides. A pointer at (500,
    // 600) puts the centre 24 up and left, at (476, 576).
    auto nothing = editableSelection(QRectF(5000, 5000, 50, 16));
    const auto byPointer =
        SelectionWatcher::iconFrame(false, kOwnPid, SelectionProbeResult::of(nothing), {500, 600}, kOneScreen);
    EXPECT_EQ(centre(byPointer), QPointF(476, 576));
    EXPECT_FALSE(SelectionWatcher::iconFrame(false, kOwnPid, SelectionProbeResult::of(nothing), {-500, 600},
                                             kOneScreen)); // pointer on no screen
}

TEST(SelectionIconPlacement, IconStaysInsideTheVisibleFrameOfTheScreenHoldingMostOfTheSelection)
{
    // Near the top: the icon would reach into the panel area; it is moved 2 below it.
    const auto top = SelectionWatcher::iconFrame(
        false, kOwnPid, SelectionProbeResult::of(editableSelection(QRectF(5, 35, 80, 16))), {}, kOneScreen);
    EXPECT_EQ(top->topLeft(), QPointF(2, 34));

    // Two screens side by side; the selection spans both, more of it on the right one.
    const QList<ScreenInfo> two{{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)},
                                {QRectF(1920, 0, 1280, 1024), QRectF(1920, 40, 1280, 984)}};
    const auto spanning = SelectionWatcher::iconFrame(
        false, kOwnPid, SelectionProbeResult::of(editableSelection(QRectF(1900, 30, 300, 16))), {}, two);
    EXPECT_EQ(spanning->topLeft(), QPointF(1922, 42));
    // From x 1820 to 2020 the selection has 100 units on each screen, and the tie goes to the
    // first screen in the list.
    EXPECT_EQ(SelectionWatcher::bestScreen(QRectF(1820, 30, 200, 16), two), two[0]); // a tie: the first
}

TEST(SelectionIconPlacement, ClampLetsTheRightAndTopMarginsWinForOversizedRectangles)
{
    const QRectF bounds(0, 0, 100, 100);
    // x moves up to the margin of 2. y moves up so the bottom stays 2 inside the bounds: 100 − 2 −
    // 32 = 66.
    EXPECT_EQ(SelectionWatcher::clamp(QRectF(-10, 90, 32, 32), bounds, 2), QRectF(2, 66, 32, 32));
    // For a 200×200 rectangle the right margin puts x at 98 − 200 = −102, and the top margin sets
    // y to 2, overriding the bottom margin.
    EXPECT_EQ(SelectionWatcher::clamp(QRectF(50, 50, 200, 200), bounds, 2), QRectF(-102, 2, 200, 200));
}
