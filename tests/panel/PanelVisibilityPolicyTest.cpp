/*
 * Tests PanelVisibilityPolicy as a pure state machine. Each table row feeds one event to handle()
 * on a copy of a starting state, then checks the resulting flags and the ordered list of decisions
 * returned. Those decisions are timer starts, timer cancels and closes. Nothing runs a real timer
 * here: a fired timer is simulated by sending HideTimerFired, whatever decisions came before. The
 * second test drives one policy through a hover sequence to show that the pointer alone keeps a
 * hover-opened panel up.
 */
#include "panel/PanelVisibilityPolicy.h"

#include <gtest/gtest.h>

using namespace brevilox;
using Policy = PanelVisibilityPolicy;
using Event = Policy::Event;
using Kind = Event::Kind;
using Decision = Policy::Decision;
using Reason = Policy::OpenReason;

namespace {

// Sets the four flags directly, in the order open, pinned, mouse inside, suspended; for example
// state(true, true, false, true) is the suspended fixture, which is also pinned.
Policy state(bool open, bool pinned, bool inside, bool suspended)
{
    Policy p;
    p.isOpen = open;
    p.isPinned = pinned;
    p.isMouseInside = inside;
    p.isSuspended = suspended;
    return p;
}

// One transition: the starting state, the event, the expected state and the expected decisions in
// order; name is streamed into each failure message to identify the row.
struct Row {
    const char *name;
    Policy before;
    Event event;
    Policy after;
    QList<Decision> decisions;
};

} // namespace

TEST(PanelVisibilityPolicy, TransitionTable)
{
    const Policy closed = state(false, false, false, false);
    const Policy hover = state(true, false, false, false);      // opened by hovering, pointer away
    const Policy hoverInside = state(true, false, true, false);
    const Policy pinned = state(true, true, false, false);
    // Suspended is modelled as open and pinned as well, so rows that spare pinned panels also hold
    // while suspended.
    const Policy suspended = state(true, true, false, true);
    // Hotkey and icon click open pinned with no timer, while hover opens unpinned with a 1.5
    // delay. Outside clicks and keys only return close and leave the flags alone; resetting to
    // closed happens on the Closed event.
    const Row rows[] = {
        {"open by hotkey", closed, Event::opened(Reason::Hotkey), pinned, {}},
        {"open by icon click", closed, Event::opened(Reason::IconClick), pinned, {}},
        {"open by hover", closed, Event::opened(Reason::IconHover), hover, {Decision::startTimer(1.5)}},
        {"reopen resets", suspended, Event::opened(Reason::IconHover), hover, {Decision::startTimer(1.5)}},
        {"closed ignores timer", closed, Event::of(Kind::HideTimerFired), closed, {}},
        {"closed ignores outside click", closed, Event::of(Kind::ClickedOutside), closed, {}},
        {"reshown", suspended, Event::reshown(true), state(true, true, true, false), {}},
        {"mouse enters", hover, Event::of(Kind::MouseEntered), hoverInside, {Decision::cancelTimer()}},
        {"mouse leaves hover panel", hoverInside, Event::of(Kind::MouseExited), hover, {Decision::startTimer(0.4)}},
        {"mouse leaves pinned", state(true, true, true, false), Event::of(Kind::MouseExited), pinned, {}},
        {"mouse leaves suspended", state(true, false, true, true), Event::of(Kind::MouseExited),
         state(true, false, false, true), {}},
        {"interaction pins", hover, Event::of(Kind::Interacted), pinned, {Decision::cancelTimer()}},
        {"outside click closes hover", hover, Event::of(Kind::ClickedOutside), hover, {Decision::close()}},
        {"outside click closes pinned", pinned, Event::of(Kind::ClickedOutside), pinned, {Decision::close()}},
        {"outside click while applying", suspended, Event::of(Kind::ClickedOutside), suspended, {}},
        {"outside key closes hover", hover, Event::of(Kind::KeyPressedOutside), hover, {Decision::close()}},
        {"outside key spares pinned", pinned, Event::of(Kind::KeyPressedOutside), pinned, {}},
        {"timer closes hover", hover, Event::of(Kind::HideTimerFired), hover, {Decision::close()}},
        {"timer spares mouse inside", hoverInside, Event::of(Kind::HideTimerFired), hoverInside, {}},
        {"timer spares pinned", pinned, Event::of(Kind::HideTimerFired), pinned, {}},
        {"suspend pins", hover, Event::of(Kind::Suspended), state(true, true, false, true), {Decision::cancelTimer()}},
        {"close resets", suspended, Event::of(Kind::Closed), closed, {Decision::cancelTimer()}},
    };
    for (const Row &row : rows) {
        // Copied so every row starts from its own before state, since handle() mutates the policy
        // in place as well as returning decisions.
        Policy policy = row.before;
        const QList<Decision> decisions = policy.handle(row.event);
        EXPECT_EQ(policy, row.after) << row.name;
        EXPECT_EQ(decisions, row.decisions) << row.name;
    }
}

TEST(PanelVisibilityPolicy, HoverPanelUnderThePointerStaysUntilThePointerLeaves)
{
    // Starts from a default-constructed policy, on which opening by hover must behave like the
    // closed fixture.
    Policy policy;
    EXPECT_EQ(policy.handle(Event::opened(Reason::IconHover)), QList<Decision>{Decision::startTimer(1.5)});
    EXPECT_EQ(policy.handle(Event::of(Kind::MouseEntered)), QList<Decision>{Decision::cancelTimer()});
    // Leaving restarts the hide timer with the shorter 0.4 delay rather than the 1.5 used on
    // opening.
    EXPECT_EQ(policy.handle(Event::of(Kind::MouseExited)), QList<Decision>{Decision::startTimer(0.4)});
    EXPECT_EQ(policy.handle(Event::of(Kind::MouseEntered)), QList<Decision>{Decision::cancelTimer()});
    // The timer is fired even though re-entering returned cancelTimer; the mouse-inside flag alone
    // must keep the panel open.
    EXPECT_TRUE(policy.handle(Event::of(Kind::HideTimerFired)).isEmpty());
}
