#pragma once

#include <QList>


namespace brevilox {

// Decides from events when the panel's hide timer starts or stops and when the panel closes.
// A plain value: every transition returns its decisions (none or one) for the owner to carry out.
struct PanelVisibilityPolicy {
    enum class OpenReason { Hotkey, IconClick, IconHover };

    struct Event {
        enum class Kind {
            Opened,
            Reshown,
            MouseEntered,
            MouseExited,
            Interacted,
            ClickedOutside,
            KeyPressedOutside,
            HideTimerFired,
            Suspended,
            Closed,
        };
        Kind kind;
        OpenReason reason = OpenReason::Hotkey; // for opened
        bool mouseInside = false;               // for reshown

        static Event opened(OpenReason reason) { return {Kind::Opened, reason, false}; }
        static Event reshown(bool mouseInside) { return {Kind::Reshown, OpenReason::Hotkey, mouseInside}; }
        static Event of(Kind kind) { return {kind, OpenReason::Hotkey, false}; }
    };

    struct Decision {
        enum class Kind { StartTimer, Close, CancelTimer };
        Kind kind;
        double seconds = 0; // for startTimer

        static Decision startTimer(double seconds) { return {Kind::StartTimer, seconds}; }
        static Decision close() { return {Kind::Close, 0}; }
        static Decision cancelTimer() { return {Kind::CancelTimer, 0}; }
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
