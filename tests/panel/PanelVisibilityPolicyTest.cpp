#include "panel/PanelVisibilityPolicy.h"

#include <gtest/gtest.h>

using namespace brevilox;
using Policy = PanelVisibilityPolicy;
using Event = Policy::Event;
using Kind = Event::Kind;
using Decision = Policy::Decision;
using Reason = Policy::OpenReason;

namespace {

Policy state(bool open, bool pinned, bool inside, bool suspended)
{
    Policy p;
    p.isOpen = open;
    p.isPinned = pinned;
    p.isMouseInside = inside;
    p.isSuspended = suspended;
    return p;
}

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
    const Policy suspended = state(true, true, false, true);
    const Row rows[] = {
        {"open by hotkey", closed, Event::opened(Reason::hotkey), pinned, {}},
        {"open by icon click", closed, Event::opened(Reason::iconClick), pinned, {}},
        {"open by hover", closed, Event::opened(Reason::iconHover), hover, {Decision::startTimer(1.5)}},
        {"reopen resets", suspended, Event::opened(Reason::iconHover), hover, {Decision::startTimer(1.5)}},
        {"closed ignores timer", closed, Event::of(Kind::hideTimerFired), closed, {}},
        {"closed ignores outside click", closed, Event::of(Kind::clickedOutside), closed, {}},
        {"reshown", suspended, Event::reshown(true), state(true, true, true, false), {}},
        {"mouse enters", hover, Event::of(Kind::mouseEntered), hoverInside, {Decision::cancelTimer()}},
        {"mouse leaves hover panel", hoverInside, Event::of(Kind::mouseExited), hover, {Decision::startTimer(0.4)}},
        {"mouse leaves pinned", state(true, true, true, false), Event::of(Kind::mouseExited), pinned, {}},
        {"mouse leaves suspended", state(true, false, true, true), Event::of(Kind::mouseExited),
         state(true, false, false, true), {}},
        {"interaction pins", hover, Event::of(Kind::interacted), pinned, {Decision::cancelTimer()}},
        {"outside click closes hover", hover, Event::of(Kind::clickedOutside), hover, {Decision::close()}},
        {"outside click closes pinned", pinned, Event::of(Kind::clickedOutside), pinned, {Decision::close()}},
        {"outside click while applying", suspended, Event::of(Kind::clickedOutside), suspended, {}},
        {"outside key closes hover", hover, Event::of(Kind::keyPressedOutside), hover, {Decision::close()}},
        {"outside key spares pinned", pinned, Event::of(Kind::keyPressedOutside), pinned, {}},
        {"timer closes hover", hover, Event::of(Kind::hideTimerFired), hover, {Decision::close()}},
        {"timer spares mouse inside", hoverInside, Event::of(Kind::hideTimerFired), hoverInside, {}},
        {"timer spares pinned", pinned, Event::of(Kind::hideTimerFired), pinned, {}},
        {"suspend pins", hover, Event::of(Kind::suspended), state(true, true, false, true), {Decision::cancelTimer()}},
        {"close resets", suspended, Event::of(Kind::closed), closed, {Decision::cancelTimer()}},
    };
    for (const Row &row : rows) {
        Policy policy = row.before;
        const QList<Decision> decisions = policy.handle(row.event);
        EXPECT_EQ(policy, row.after) << row.name;
        EXPECT_EQ(decisions, row.decisions) << row.name;
    }
}

TEST(PanelVisibilityPolicy, HoverPanelUnderThePointerStaysUntilThePointerLeaves)
{
    Policy policy;
    EXPECT_EQ(policy.handle(Event::opened(Reason::iconHover)), QList<Decision>{Decision::startTimer(1.5)});
    EXPECT_EQ(policy.handle(Event::of(Kind::mouseEntered)), QList<Decision>{Decision::cancelTimer()});
    EXPECT_EQ(policy.handle(Event::of(Kind::mouseExited)), QList<Decision>{Decision::startTimer(0.4)});
    EXPECT_EQ(policy.handle(Event::of(Kind::mouseEntered)), QList<Decision>{Decision::cancelTimer()});
    EXPECT_TRUE(policy.handle(Event::of(Kind::hideTimerFired)).isEmpty());
}
