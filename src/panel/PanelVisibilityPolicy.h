#pragma once

#include <QList>


namespace brevilox {

// Decides from events when the panel's hide timer starts or stops and when the panel closes.
// A plain value: every transition returns its decisions (none or one) for the owner to carry out.
struct PanelVisibilityPolicy {
    enum class OpenReason { hotkey, iconClick, iconHover };

    struct Event {
        enum class Kind {
            opened,
            reshown,
            mouseEntered,
            mouseExited,
            interacted,
            clickedOutside,
            keyPressedOutside,
            hideTimerFired,
            suspended,
            closed,
        };
        Kind kind;
        OpenReason reason = OpenReason::hotkey; // for opened
        bool mouseInside = false;               // for reshown

        static Event opened(OpenReason reason) { return {Kind::opened, reason, false}; }
        static Event reshown(bool mouseInside) { return {Kind::reshown, OpenReason::hotkey, mouseInside}; }
        static Event of(Kind kind) { return {kind, OpenReason::hotkey, false}; }
    };

    struct Decision {
        enum class Kind { startTimer, close, cancelTimer };
        Kind kind;
        double seconds = 0; // for startTimer

        static Decision startTimer(double seconds) { return {Kind::startTimer, seconds}; }
        static Decision close() { return {Kind::close, 0}; }
        static Decision cancelTimer() { return {Kind::cancelTimer, 0}; }
        bool operator==(const Decision &) const = default;
    };

    static constexpr double kHoverOpenTimeout = 1.5;
    static constexpr double kMouseExitTimeout = 0.4;

    bool isOpen = false;
    bool isPinned = false;
    bool isMouseInside = false;
    bool isSuspended = false;

    QList<Decision> handle(const Event &event);

    bool operator==(const PanelVisibilityPolicy &) const = default;
};

} // namespace brevilox
