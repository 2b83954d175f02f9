/*
 * Tests the panel controller over a graph of fakes driven by a manual clock: showing a session's
 * panel, placing it, installing and removing the outside-input monitor, closing on clicks, keys
 * and hover timers, and handing the focus back for a write-back. The fixture sets up a frontmost
 * editor whose selection takes 10 ms of the manual clock to read, a tracing monitor, and a
 * controller whose content factory records the view model it was built for. One shared trace list
 * records visibility changes, monitor changes, cancels and writes, so tests can assert their
 * order. Helpers advance the clock until the current session has been shown, then process events
 * and repaint, which lets a held request go out.
 */
#include "panel/PanelController.h"

#include "capture/AccessibilityTextTarget.h"
#include "capture/HoverContainerView.h"
#include "capture/PasteboardTextTarget.h"
#include "base/Completion.h"
#include "core/i18n/LanguageManager.h"
#include "core/backend/ProcessingError.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelWindow.h"

#include "CoroutineTestHelpers.h"
#include "ManualScheduler.h"
#include "fakes/FakeGlobalInputMonitor.h"
#include "support/PanelGraph.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>

namespace brevilox {
namespace {

using namespace std::chrono_literals;
using Reason = PanelVisibilityPolicy::OpenReason;

// Forwards to a fake monitor and tells the test when a monitor comes or goes.
class TracingMonitor final : public GlobalInputMonitor {
public:
    // Events the test sends through the inner fake are re-emitted from this monitor, where the
    // controller listens.
    TracingMonitor() { connect(&inner, &GlobalInputMonitor::monitoredEvent, this, &GlobalInputMonitor::monitoredEvent); }
    std::optional<Token> addMonitor(quint64 mask) override
    {
        // Each requested mask is recorded, even when the inner fake then refuses it.
        masks << mask;
        if (onChange) {
            onChange("monitor");
        }
        // The inner fake decides whether the install succeeds; with refusedMask set it gives no
        // token.
        return inner.addMonitor(mask);
    }
    void removeMonitor(Token token) override
    {
        if (onChange) {
            onChange("unmonitor");
        }
        inner.removeMonitor(token);
    }
    test::FakeGlobalInputMonitor inner;
    QList<quint64> masks;
    std::function<void(const QString &)> onChange;
};

// The editor's pid, our own pid, and the editor window that hand-backs must activate.
constexpr qint32 kEditorPid = 100;
constexpr qint32 kOwnPid = 4242;
constexpr WindowId kEditorWindow = 7;

// One made-up screen; the panel's window itself lives on the offscreen platform's screen.
const QList<ScreenInfo> kScreens = {{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040)}};

class PanelControllerTest : public ::testing::Test, public test::PanelGraph<test::ManualScheduler> {
public: // the table cases below act on the fixture
    // Logged in with a stored token so a show can run its command; the editor at pid 100 is
    // frontmost and ours is 4242.
    PanelControllerTest() : PanelGraph(Capture::OverFakes, kOwnPid)
    {
        defaults.setLoggedIn(true);
        secrets.items.insert(KeychainManager::kAccount, "token");
        workspace.pid = kOwnPid;
        workspace.frontmost = RunningApplication{kEditorPid, QStringLiteral("Editor"), kEditorWindow};
        workspace.applications << *workspace.frontmost;
        workspace.scheduler = &scheduler;
        // Reading the selection takes time, so that shows and closes can overtake a session start.
        accessibility.scheduler = &scheduler;
        // Each selection read takes 10 ms of the manual clock, so nothing is shown until the clock
        // is advanced.
        accessibility.latency = 10ms;
        keyboard.scheduler = &scheduler;
        element = test::FakeAccessibility::element(kEditorPid);
        element->selectedText = "Hello wrold";
        element->text = "Note: Hello wrold";
        // 6 is where "Hello wrold" starts in the element's text, after "Note: ", and 11 is its
        // length.
        element->selectedRange = TextRange{6, 11};
        // Records each written text with the frontmost pid at that moment, so the write-back test
        // can see whether the editor had the focus when the write happened.
        element->onWrite = [this](const QString &text) {
            trace << QStringLiteral("write:%1 frontmost:%2").arg(text).arg(workspace.frontmost ? workspace.frontmost->pid : 0);
        };
        accessibility.focused = element;
        // With a command remembered, every completed show runs it at once.
        selection.selectCommand("grammar");

        // Replaceable per test; by default it records only "visible" or "hidden".
        onVisible = [this](bool open) { trace << (open ? "visible" : "hidden"); };
        QObject::connect(&controller, &PanelController::visibilityChanged, [this](bool open) { onVisible(open); });
        // shownSession holds the last session that reached the screen; comparing it with
        // sessionID() tells whether the latest start has finished.
        QObject::connect(&controller, &PanelController::panelShown, [this](quint64 session) {
            shownSession = session;
            shownSessions << session;
        });
        elsewhere.setGeometry(1200, 600, 100, 100);
    }

    // Lets the session start of the last show run to its end (and no further than needed), and
    // the panel paint its first frame, after which a run it started sends its request.
    void finishSessionStart()
    {
        // At most 100 steps of 10 ms, one second of clock; it stops as soon as the current session
        // is shown, so hover timers are not run further than needed.
        for (int step = 0; step < 100 && shownSession != controller.sessionID(); ++step) {
            scheduler.advance(10ms);
        }
        QCoreApplication::processEvents();
        // A close during the start leaves the panel hidden, and then there is nothing to paint.
        if (controller.panel().isShown()) {
            paintPanel();
        }
    }
    void paintPanel()
    {
        QCoreApplication::processEvents(); // exposed
        controller.panel().repaint();
        QCoreApplication::processEvents(); // the request is queued behind the frame
    }
    // Another window of ours takes the focus, as another application's would.
    void focusElsewhere()
    {
        elsewhere.show();
        elsewhere.activateWindow();
        // Both asserts guard the cases that need the panel not to be the active window.
        ASSERT_TRUE(QTest::qWaitFor([this] { return elsewhere.isActiveWindow(); }, 1000));
        ASSERT_FALSE(controller.panel().isActiveWindow());
    }
    void showAndFinish(Reason reason, QPointF point = {500, 300})
    {
        controller.show(reason, true, point);
        finishSessionStart();
        ASSERT_TRUE(controller.panel().isShown());
    }
    void hover(bool entered)
    {
        if (entered) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(&controller.container(), &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&controller.container(), &leave);
        }
    }
    void clickOutside(QPointF at = {1800, 900}, GlobalInputMonitor::EventMask button = GlobalInputMonitor::leftMouseDown)
    {
        // The default point (1800, 900) lies outside a panel placed at the default show point,
        // whose frame is (460, 316) to (900, 756).
        monitor.inner.send({button, at});
    }
    void keyOutside()
    {
        GlobalInputMonitor::Event event;
        event.type = GlobalInputMonitor::keyDown;
        event.key = Qt::Key_A;
        monitor.inner.send(event);
    }
    // The panel window reports a press inside it.
    void interact() { emit controller.panel().interacted(); }

    LanguageManager languages{defaults};
    std::shared_ptr<test::FakeElement> element;

    TracingMonitor monitor;
    QPointF mouse{1900, 1000}; // far from the panel unless a test moves it
    QList<PanelViewModel *> builtFor;
    QStringList trace;
    std::function<void(bool open)> onVisible;
    quint64 shownSession = 0;
    QList<quint64> shownSessions; // every show that got through
    QWidget elsewhere;
    // Declared after every member it references, because members are constructed in declaration
    // order; the pointer lambda reads mouse at each call, so a test can move it before a show.
    PanelController controller{model,
                               [this](PanelViewModel &viewModel) {
                                   builtFor << &viewModel;
                                   return new QWidget;
                               },
                               PanelController::Environment{scheduler, monitor, workspace, languages,
                                                            [this] { return mouse; }, [] { return kScreens; }}};
};

// --- placement ---

TEST(PanelControllerPlacementTest, HangsBelowThePointOrStandsAboveItInsideTheVisibleArea)
{
    const QSizeF panel(440, 440);
    const ScreenInfo main{QRectF(0, 0, 1920, 1080), QRectF(0, 30, 1920, 1010)}; // a bar on top, a dock below
    const ScreenInfo right{QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 1024)};
    const ScreenInfo tiny{QRectF(0, 0, 400, 300), QRectF(0, 20, 400, 280)};
    struct Case {
        const char *name;
        QPointF point;
        QList<ScreenInfo> screens;
        QPointF expected;
    };
    // x is 40 left of the point, y 16 below it; if the bottom would pass the visible bottom it
    // goes above (y − 16 − 440), then it is clamped 8 inside: at (500, 584) the bottom is exactly
    // 1040, so it stays below and is lifted from 600 to 592, while at 585 the bottom would be
    // 1041, so it flips to 129.
    const std::vector<Case> cases = {
        {"room below", {500, 300}, {main, right}, {460, 316}},
        {"near the bottom: above the point", {500, 900}, {main, right}, {460, 444}},
        {"touching the bottom: stays below, lifted by the margin", {500, 584}, {main, right}, {460, 592}},
        {"one point over the bottom: above the point", {500, 585}, {main, right}, {460, 129}},
        {"the right edge: 8 inside", {1900, 300}, {main, right}, {1472, 316}},
        {"the left edge: 8 inside", {10, 300}, {main, right}, {8, 316}},
        {"under the top bar: 8 below the visible top", {500, 20}, {main, right}, {460, 38}},
        {"on the second screen", {3100, 1000}, {main, right}, {2752, 544}},
        {"too small: the top and right margins win", {100, 100}, {tiny}, {-48, 28}},
        {"on no screen: the first screen's area", {5000, 5000}, {main, right}, {1472, 592}},
        {"no screens: a 1440 x 900 area", {1400, 880}, {}, {992, 424}},
    };
    // In the tiny area the clamps conflict: the right limit 400 − 8 − 440 = −48 beats the left 8,
    // and the top limit 28 beats the bottom −148.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelController::origin(c.point, panel, c.screens), c.expected);
    }
}

// --- show and close ---

TEST_F(PanelControllerTest, BuildsItsContentForTheViewModelInTheHoverContainer)
{
    // The content is built once, at construction, for this model and hosted in the container; no
    // session has started yet.
    EXPECT_EQ(builtFor, (QList<PanelViewModel *>{&model}));
    EXPECT_EQ(controller.panel().contentView(), &controller.container());
    EXPECT_FALSE(controller.panel().isShown());
    EXPECT_EQ(controller.sessionID(), 0u);
}

TEST_F(PanelControllerTest, ShowPlacesTheReadyPanelInThePartsOrder)
{
    // Traces when the run's request reaches the processor, and whether the panel was on screen
    // then.
    processor.onCall = [this] {
        trace << QStringLiteral("run shown:%1").arg(controller.panel().isShown());
    };
    monitor.onChange = [this](const QString &what) {
        trace << QStringLiteral("%1 open:%2 shown:%3").arg(what).arg(controller.visibility().isOpen).arg(controller.panel().isShown());
    };
    mouse = QPointF(500, 400); // will be inside the placed panel
    controller.show(Reason::Hotkey, true, QPointF(500, 300));
    // The show takes session 1 and reports visible at once, but the panel stays hidden for the 10
    // ms selection read.
    EXPECT_EQ(controller.sessionID(), 1u);
    EXPECT_EQ(trace, QStringList{"visible"});
    EXPECT_FALSE(controller.panel().isShown()); // not while the selection is read

    for (int step = 0; step < 100 && shownSession != controller.sessionID(); ++step) {
        scheduler.advance(10ms);
    }
    // On screen with the run's screen, but its request is held until the first frame is painted.
    EXPECT_EQ(trace, (QStringList{"visible", "monitor open:1 shown:1"}));
    // The screen is already the run's result screen and loading, although no request has gone out.
    EXPECT_EQ(model.screen().kind, PanelViewModel::Screen::Kind::Result);
    EXPECT_TRUE(model.isLoading());
    paintPanel();
    EXPECT_EQ(trace, (QStringList{"visible", "monitor open:1 shown:1", "run shown:1"}));
    // The "room below" placement: 500 − 40 and 300 + 16.
    EXPECT_EQ(controller.panel().frame(), QRectF(460, 316, 440, 440));
    EXPECT_EQ(model.captured()->text, "Hello wrold");
    EXPECT_TRUE(controller.visibility().isOpen);
    EXPECT_TRUE(controller.visibility().isPinned);
    EXPECT_TRUE(controller.visibility().isMouseInside); // the pointer was on the placed panel
    // Exactly one install, with the controller's outside mask.
    EXPECT_EQ(monitor.masks, QList<quint64>{PanelController::kOutsideMask});
}

TEST_F(PanelControllerTest, CloseEndsTheSessionInThePartsOrder)
{
    // A hover show away from the pointer, so a hide timer is running.
    showAndFinish(Reason::IconHover);
    ASSERT_EQ(processor.calls.size(), 1u); // the remembered command ran at once
    ASSERT_TRUE(controller.hasHideTimer());
    trace.clear();
    processor.calls.back().cancel.onCancel([this] { trace << "cancel"; });
    monitor.onChange = [this](const QString &what) {
        trace << QStringLiteral("%1 shown:%2").arg(what).arg(controller.panel().isShown());
    };
    onVisible = [this](bool open) {
        trace << QStringLiteral("visible:%1 open:%2 timer:%3")
                     .arg(open)
                     .arg(controller.visibility().isOpen)
                     .arg(controller.hasHideTimer());
    };

    // The order: the run is cancelled, the monitor is removed with the panel already hidden, then
    // visibility is reported with the policy reset and no timer left.
    controller.close();
    EXPECT_EQ(trace, (QStringList{"cancel", "unmonitor shown:0", "visible:0 open:0 timer:0"}));
    // Closing moves to session 2, so late work from session 1 can be told apart from it.
    EXPECT_EQ(controller.sessionID(), 2u);
    EXPECT_FALSE(controller.panel().isShown());
    EXPECT_EQ(controller.visibility(), PanelVisibilityPolicy{});
    EXPECT_FALSE(model.isLoading());
}

TEST_F(PanelControllerTest, OfTwoQuickShowsOnlyTheSecondPlacesThePanel)
{
    controller.show(Reason::Hotkey, true, QPointF(500, 300));
    scheduler.advance(10ms);
    // The second show comes 10 ms in, while the first one's start has not finished.
    controller.show(Reason::IconClick, true, QPointF(900, 200));
    finishSessionStart();
    scheduler.advance(200ms); // the first start's leftovers

    EXPECT_EQ(controller.sessionID(), 2u);
    EXPECT_EQ(shownSessions, QList<quint64>{2});
    EXPECT_EQ(trace, (QStringList{"visible", "visible"}));
    // Placed at the second show's point: 900 − 40 and 200 + 16.
    EXPECT_EQ(controller.panel().frame().topLeft(), QPointF(860, 216));
    EXPECT_EQ(processor.calls.size(), 1u); // one run, for the current session
    EXPECT_EQ(monitor.masks.size(), 1);
}

TEST_F(PanelControllerTest, TheShowsRunSendsItsRequestAfterTheFirstFrameOrNotAtAll)
{
    // Shows and waits until the panel is on screen without painting it, so the run's request stays
    // held.
    const auto showUnpainted = [this] {
        controller.show(Reason::Hotkey, true, QPointF(500, 300));
        for (int step = 0; step < 100 && shownSession != controller.sessionID(); ++step) {
            scheduler.advance(10ms);
        }
        ASSERT_TRUE(model.isLoading());
        ASSERT_TRUE(processor.calls.empty());
    };

    // Closed before its frame: the held request is dropped, and neither a late frame nor the
    // time limit sends it.
    showUnpainted();
    controller.close();
    paintPanel();
    // Not even after the full limit does the dropped request go out.
    scheduler.advance(PanelController::kHeldRequestLimit);
    QCoreApplication::processEvents();
    EXPECT_TRUE(processor.calls.empty());

    // No frame comes (a display that never exposes the window): sent after the limit, once.
    showUnpainted();
    // At 1 ms short of the limit nothing is sent; at the limit it is sent exactly once, and a
    // later frame does not send it again.
    scheduler.advance(PanelController::kHeldRequestLimit - 1ms);
    EXPECT_TRUE(processor.calls.empty());
    scheduler.advance(1ms);
    ASSERT_EQ(processor.calls.size(), 1u);
    paintPanel();
    EXPECT_EQ(processor.calls.size(), 1u);

    // Shown again while on screen: no first frame to wait for, the new run is sent at once.
    processor.answer("Hello world");
    selection.selectCommand("rewrite");
    // The panel is already shown and painted, so the new run needs no frame.
    controller.show(Reason::Hotkey, true, QPointF(500, 300));
    for (int step = 0; step < 100 && shownSession != controller.sessionID(); ++step) {
        scheduler.advance(10ms);
    }
    EXPECT_EQ(processor.calls.size(), 2u);
}

TEST_F(PanelControllerTest, ACloseDuringTheSessionStartKeepsThePanelOffScreen)
{
    controller.show(Reason::Hotkey, true, QPointF(500, 300));
    scheduler.advance(10ms);
    // The close lands during the selection read; a second of clock later, the start's remains
    // still neither show the panel, install the monitor nor run.
    controller.close();
    scheduler.advance(1s);
    QCoreApplication::processEvents();

    EXPECT_FALSE(controller.panel().isShown());
    EXPECT_FALSE(controller.visibility().isOpen);
    EXPECT_FALSE(controller.hasOutsideMonitor());
    EXPECT_TRUE(processor.calls.empty());
    EXPECT_EQ(trace, (QStringList{"visible", "hidden"}));
}

TEST_F(PanelControllerTest, TheOutsideMonitorIsInstalledOncePerOpenedPanelAndRemovedOnClose)
{
    showAndFinish(Reason::Hotkey);
    // A show while open does not add a second monitor.
    showAndFinish(Reason::IconClick); // shown again while open
    EXPECT_EQ(monitor.masks.size(), 1);
    EXPECT_EQ(monitor.inner.count(), 1);

    controller.close();
    EXPECT_EQ(monitor.inner.count(), 0);
    EXPECT_FALSE(controller.hasOutsideMonitor());
    // A second close finds no monitor and changes nothing.
    controller.close(); // nothing left to remove
    EXPECT_EQ(monitor.inner.count(), 0);

    // Refused: nothing kept, and the next completed show tries again.
    monitor.inner.refusedMask = ~0ull;
    // The refused install keeps no monitor; with refusedMask cleared, the next completed show
    // installs one.
    showAndFinish(Reason::Hotkey);
    EXPECT_FALSE(controller.hasOutsideMonitor());
    monitor.inner.refusedMask = 0;
    showAndFinish(Reason::Hotkey);
    EXPECT_TRUE(controller.hasOutsideMonitor());
    EXPECT_EQ(monitor.inner.count(), 1);
}

// --- the visibility rules, carried out ---

TEST_F(PanelControllerTest, PressesElsewhereCloseAsTheReasonAllowsButNeverPressesOnThePanel)
{
    struct Case {
        const char *name;
        Reason reason;
        std::function<void(PanelControllerTest &)> press;
        bool closes;
    };
    // Clicks of any button close either kind of panel, and a hover panel also closes on any key;
    // the hotkey case moves the focus away first, so the key is truly elsewhere.
    const std::vector<Case> cases = {
        {"hotkey panel, key elsewhere", Reason::Hotkey, [](auto &t) {
             t.focusElsewhere();
             t.keyOutside();
         }, false},
        {"hotkey panel, click elsewhere", Reason::Hotkey, [](auto &t) { t.clickOutside(); }, true},
        {"hover panel, key elsewhere", Reason::IconHover, [](auto &t) { t.keyOutside(); }, true},
        {"hover panel, click elsewhere", Reason::IconHover, [](auto &t) { t.clickOutside(); }, true},
        {"hotkey panel, right click elsewhere", Reason::Hotkey,
         [](auto &t) { t.clickOutside({1800, 900}, GlobalInputMonitor::rightMouseDown); }, true},
        {"hotkey panel, middle click elsewhere", Reason::Hotkey,
         [](auto &t) { t.clickOutside({1800, 900}, GlobalInputMonitor::otherMouseDown); }, true},
        // Whatever the monitor lets through: a click on the panel and a key while it has the focus.
        {"click on the panel", Reason::IconHover,
         [](auto &t) { t.clickOutside(t.controller.panel().frame().center()); }, false},
        {"key while the panel is key", Reason::IconHover, [](auto &t) {
             t.focusElsewhere();
             t.controller.panel().activate();
             ASSERT_TRUE(QTest::qWaitFor([&t] { return t.controller.panel().isActiveWindow(); }, 1000));
             t.keyOutside();
         }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showAndFinish(c.reason);
        // The press gets the fixture so it can use its helpers; close() after each case resets the
        // policy for the next one.
        c.press(*this);
        EXPECT_EQ(!controller.panel().isShown(), c.closes);
        EXPECT_EQ(!controller.visibility().isOpen, c.closes);
        controller.close();
    }
}

TEST_F(PanelControllerTest, HoverOpenedPanelClosesOnItsTimersUnlessThePointerStays)
{
    // Shown away from the pointer: closes 1.5 s later.
    showAndFinish(Reason::IconHover);
    EXPECT_FALSE(controller.visibility().isPinned);
    // The 1.5 s boundary: still shown at 1499 ms, hidden at 1500.
    scheduler.advance(1499ms);
    EXPECT_TRUE(controller.panel().isShown());
    scheduler.advance(1ms);
    EXPECT_FALSE(controller.panel().isShown());
    EXPECT_EQ(trace.last(), "hidden");

    // Shown under the pointer: no timer; leaving starts 0.4 s, coming back stops it.
    mouse = QPointF(500, 400);
    showAndFinish(Reason::IconHover);
    EXPECT_FALSE(controller.hasHideTimer());
    scheduler.advance(5s);
    EXPECT_TRUE(controller.panel().isShown());
    hover(false);
    // Coming back 1 ms before the 400 ms runs out cancels the timer.
    scheduler.advance(399ms);
    hover(true);
    EXPECT_FALSE(controller.hasHideTimer());
    scheduler.advance(5s);
    EXPECT_TRUE(controller.panel().isShown());
    hover(false);
    scheduler.advance(400ms);
    EXPECT_FALSE(controller.panel().isShown());

    // A press inside pins it and makes it key: leaving and waiting no longer close it.
    showAndFinish(Reason::IconHover);
    focusElsewhere();
    // Moving the focus away first shows that the press itself makes the panel the active window
    // again.
    interact();
    EXPECT_TRUE(controller.visibility().isPinned);
    EXPECT_FALSE(controller.hasHideTimer());
    EXPECT_TRUE(QTest::qWaitFor([this] { return controller.panel().isActiveWindow(); }, 1000));
    hover(true);
    hover(false);
    scheduler.advance(5s);
    EXPECT_TRUE(controller.panel().isShown());

    // A late timer or monitor event after a close changes nothing.
    controller.close();
    // A click outside and a hover after the close leave the policy at its defaults.
    clickOutside();
    hover(true);
    EXPECT_EQ(controller.visibility(), PanelVisibilityPolicy{});
}

TEST_F(PanelControllerTest, HotkeyPanelNeverStartsATimer)
{
    // A hotkey panel is pinned, so hovering and ten seconds of clock do not close it.
    showAndFinish(Reason::Hotkey);
    hover(true);
    hover(false);
    EXPECT_FALSE(controller.hasHideTimer());
    scheduler.advance(10s);
    EXPECT_TRUE(controller.panel().isShown());
}

// --- the view model's hooks and the write-back ---

TEST_F(PanelControllerTest, HidePanelSuspendsAndHandsTheFocusBackShowPanelBringsItBack)
{
    showAndFinish(Reason::IconHover);
    // The hand-back activation finishes only after 30 ms of the clock.
    workspace.activationDelay = 30ms;

    // Hiding suspends the session rather than closing it; it stays pinned with no timer and asks
    // to activate the editor window within kFocusHandBackTimeout.
    test::TaskProbe<bool> hidden(test::completion(controller.hidePanel()));
    EXPECT_FALSE(controller.panel().isShown());
    EXPECT_TRUE(controller.visibility().isSuspended);
    EXPECT_TRUE(controller.visibility().isPinned);
    EXPECT_FALSE(controller.hasHideTimer());
    ASSERT_EQ(workspace.activations.size(), 1);
    EXPECT_EQ(workspace.activations.first(), std::make_pair(kEditorWindow, PanelController::kFocusHandBackTimeout));
    EXPECT_FALSE(hidden.done()); // waits for the window manager
    scheduler.advance(30ms);
    EXPECT_TRUE(hidden.done());

    // Suspended: clicks elsewhere and timers do not close it.
    clickOutside();
    // While suspended, a click outside and five seconds of clock leave the panel open.
    scheduler.advance(5s);
    EXPECT_TRUE(controller.visibility().isOpen);

    controller.showPanel();
    EXPECT_TRUE(controller.panel().isShown());
    EXPECT_FALSE(controller.visibility().isSuspended);
    // Once shown again it is no longer suspended, so a click outside closes it as before.
    clickOutside();
    EXPECT_FALSE(controller.panel().isShown());

    // Nothing captured: nothing to hand the focus back to.
    element->selectedText.reset();
    // With no selected text nothing is captured, so hidePanel finishes at once and adds no
    // activation.
    showAndFinish(Reason::IconClick);
    ASSERT_FALSE(model.captured().has_value());
    test::TaskProbe<bool> bare(test::completion(controller.hidePanel()));
    EXPECT_TRUE(bare.done());
    EXPECT_EQ(workspace.activations.size(), 1);
}

TEST_F(PanelControllerTest, WriteBackStartsOnlyOnceTheSourceWindowHasTheFocusAgain)
{
    struct Case {
        const char *name;
        bool handBackSucceeds;
        QStringList expected;
    };
    // When the hand-back succeeds, the trace shows the write happening with the editor (pid 100)
    // frontmost, followed by the close; when it fails, nothing is written and the panel comes back
    // with a message.
    const std::vector<Case> cases = {
        {"focus comes back", true, {"write:Hello world frontmost:100", "hidden"}},
        {"focus stays with us", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        workspace.frontmost = RunningApplication{kEditorPid, QStringLiteral("Editor"), kEditorWindow};
        element->selectedText = "Hello wrold";
        element->selectedRange = TextRange{6, 11};
        const std::size_t runs = processor.calls.size();
        showAndFinish(Reason::Hotkey);
        ASSERT_EQ(processor.calls.size(), runs + 1);
        processor.answer("Hello world");
        QCoreApplication::processEvents();
        // On X11 our panel now holds the focus.
        workspace.frontmost = RunningApplication{kOwnPid, QStringLiteral("Brevilox"), 99};
        workspace.activationDelay = 30ms;
        // The next activation reports whether the editor got the focus back.
        workspace.activationResults = {c.handBackSucceeds};
        trace.clear();

        test::TaskProbe<bool> apply(test::completion(model.applyResult()));
        for (int step = 0; step < 100 && !apply.done(); ++step) {
            scheduler.advance(10ms);
        }
        ASSERT_TRUE(apply.done());
        EXPECT_EQ(trace, c.expected);
        EXPECT_EQ(controller.panel().isShown(), !c.handBackSucceeds); // shown again with a message
        EXPECT_EQ(model.applyMessage().has_value(), !c.handBackSucceeds);
        controller.close();
    }
}

TEST_F(PanelControllerTest, AnApplyOvertakenByANewerSessionLeavesThatSessionAlone)
{
    showAndFinish(Reason::Hotkey);
    processor.answer("Hello world");
    QCoreApplication::processEvents();
    workspace.activationDelay = 30ms;

    test::TaskProbe<bool> apply(test::completion(model.applyResult()));
    // By 35 ms the 30 ms activation is done and the write has started.
    scheduler.advance(35ms); // the focus is back; the write is under way
    ASSERT_FALSE(apply.done());
    trace.clear();
    controller.show(Reason::Hotkey, true, QPointF(900, 200)); // the hotkey works while the panel is hidden
    for (int step = 0; step < 100 && !apply.done(); ++step) {
        scheduler.advance(10ms);
    }
    finishSessionStart();
    ASSERT_TRUE(apply.done());

    // Only the new show's "visible" is traced: the old apply, finishing later, neither closes the
    // new session nor leaves a message on it.
    EXPECT_EQ(trace.filter("visible").size() + trace.filter("hidden").size(), 1); // "visible", no close
    EXPECT_TRUE(controller.panel().isShown());
    // The new session's placement: 900 − 40 and 200 + 16.
    EXPECT_EQ(controller.panel().frame().topLeft(), QPointF(860, 216));
    EXPECT_TRUE(controller.visibility().isOpen);
    EXPECT_FALSE(controller.visibility().isSuspended);
    EXPECT_FALSE(model.applyMessage().has_value());
}

TEST_F(PanelControllerTest, ShowPanelNeverBringsBackAClosedPanel)
{
    showAndFinish(Reason::Hotkey);
    test::TaskProbe<bool> hidden(test::completion(controller.hidePanel()));
    controller.close();
    // After a close, showPanel finds no suspended session and leaves everything at its defaults.
    controller.showPanel();
    EXPECT_FALSE(controller.panel().isShown());
    EXPECT_EQ(controller.visibility(), PanelVisibilityPolicy{});
}

TEST_F(PanelControllerTest, TheViewModelsHooksReachTheController)
{
    showAndFinish(Reason::Hotkey);
    // The model's close reaches the controller's close, which ends session 1 and moves to session
    // 2.
    model.closePanel(); // the walls' and the close button's way
    EXPECT_FALSE(controller.panel().isShown());
    EXPECT_EQ(trace.last(), "hidden");
    EXPECT_EQ(controller.sessionID(), 2u);
}

} // namespace
} // namespace brevilox
