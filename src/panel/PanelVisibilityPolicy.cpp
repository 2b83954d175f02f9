/*
 * Implements the panel's visibility state machine: each event updates the four flags and returns
 * at most one decision for the owner to carry out. Opened resets the flags and acts even while
 * closed; every other event is ignored until the panel is open.
 */
#include "panel/PanelVisibilityPolicy.h"

namespace brevilox {

QList<PanelVisibilityPolicy::Decision> PanelVisibilityPolicy::handle(const Event &event)
{
    using Kind = Event::Kind;
    if (event.kind == Kind::Opened) {
        // Also when already open: every show starts afresh.
        isOpen = true;
        // Hotkey and icon-click opens are pinned from the start, so only a hover open can close by
        // a timer, after 1.5 s unless the mouse enters.
        isPinned = event.reason != OpenReason::IconHover;
        isMouseInside = false;
        isSuspended = false;
        if (event.reason == OpenReason::IconHover) {
            return {Decision::startTimer(kHoverOpenTimeout)};
        }
        return {};
    }
    if (!isOpen) {
        return {}; // a late timer or monitor event after a close changes nothing
    }
    switch (event.kind) {
    case Kind::Opened:
        break;
    case Kind::Reshown:
        isSuspended = false;
        isMouseInside = event.mouseInside;
        return {};
    case Kind::MouseEntered:
        isMouseInside = true;
        return {Decision::cancelTimer()};
    case Kind::MouseExited:
        isMouseInside = false;
        if (isPinned || isSuspended) {
            return {};
        }
        return {Decision::startTimer(kMouseExitTimeout)};
    case Kind::Interacted:
        isPinned = true;
        return {Decision::cancelTimer()};
    case Kind::ClickedOutside:
        if (isSuspended) {
            return {};
        }
        return {Decision::close()};
    case Kind::KeyPressedOutside:
        if (isPinned || isSuspended) {
            return {};
        }
        return {Decision::close()};
    case Kind::HideTimerFired:
        // The timer may still fire after re-entry or pinning; these flags make such a fire close
        // nothing.
        if (isPinned || isMouseInside || isSuspended) {
            return {};
        }
        return {Decision::close()};
    case Kind::Suspended:
        isSuspended = true;
        // Suspension also pins, so the panel stays pinned after Reshown clears isSuspended.
        isPinned = true;
        return {Decision::cancelTimer()};
    case Kind::Closed:
        isOpen = isPinned = isMouseInside = isSuspended = false;
        return {Decision::cancelTimer()};
    }
    return {};
}

} // namespace brevilox
