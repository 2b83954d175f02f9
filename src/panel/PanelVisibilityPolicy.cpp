#include "panel/PanelVisibilityPolicy.h"

namespace brevilox {

QList<PanelVisibilityPolicy::Decision> PanelVisibilityPolicy::handle(const Event &event)
{
    using Kind = Event::Kind;
    if (event.kind == Kind::opened) {
        // Also when already open: every show starts afresh.
        isOpen = true;
        isPinned = event.reason != OpenReason::iconHover;
        isMouseInside = false;
        isSuspended = false;
        if (event.reason == OpenReason::iconHover) {
            return {Decision::startTimer(kHoverOpenTimeout)};
        }
        return {};
    }
    if (!isOpen) {
        return {}; // a late timer or monitor event after a close changes nothing
    }
    switch (event.kind) {
    case Kind::opened:
        break;
    case Kind::reshown:
        isSuspended = false;
        isMouseInside = event.mouseInside;
        return {};
    case Kind::mouseEntered:
        isMouseInside = true;
        return {Decision::cancelTimer()};
    case Kind::mouseExited:
        isMouseInside = false;
        if (isPinned || isSuspended) {
            return {};
        }
        return {Decision::startTimer(kMouseExitTimeout)};
    case Kind::interacted:
        isPinned = true;
        return {Decision::cancelTimer()};
    case Kind::clickedOutside:
        if (isSuspended) {
            return {};
        }
        return {Decision::close()};
    case Kind::keyPressedOutside:
        if (isPinned || isSuspended) {
            return {};
        }
        return {Decision::close()};
    case Kind::hideTimerFired:
        if (isPinned || isMouseInside || isSuspended) {
            return {};
        }
        return {Decision::close()};
    case Kind::suspended:
        isSuspended = true;
        isPinned = true;
        return {Decision::cancelTimer()};
    case Kind::closed:
        isOpen = isPinned = isMouseInside = isSuspended = false;
        return {Decision::cancelTimer()};
    }
    return {};
}

} // namespace brevilox
