#pragma once

#include "platform/linux/GObjectPtr.h"

#include <atspi/atspi.h>

#include <chrono>
#include <optional>

class QElapsedTimer;

namespace brevilox {

// Finds the object that has the keyboard focus system-wide; AT-SPI has no call that answers that.
// The object that last reported gaining focus ("focus:" from every application), or else the one
// the last walk found, is the answer while it still says it is focused; otherwise a bounded walk
// goes desktop → application → the window with state ACTIVE → the object with state FOCUSED.
// Lives on the AT-SPI thread (AtspiThread owns it) and is used there only.
class AtspiFocus {
public:
    // Per message while walking applications and windows, and for the whole walk.
    static constexpr std::chrono::milliseconds walkMessageTimeout{500};
    static constexpr std::chrono::milliseconds walkBudget{2000};

    AtspiFocus() = default;
    AtspiFocus(const AtspiFocus &) = delete;
    AtspiFocus &operator=(const AtspiFocus &) = delete;

    // Starts following focus events; once the bus is connected. The listener stays registered
    // for the life of the process.
    void startTracking();

    // The focused object and its state set as read to find it out.
    struct Focused {
        GObjectPtr<AtspiAccessible> accessible; // null when none can be found
        GObjectPtr<AtspiStateSet> states;
        std::optional<AtspiRole> role; // when already read for this object: roles do not change
    };

    // Keeps what a walk found until a focus event arrives: the next capture then asks that object
    // alone instead of walking the tree again.
    Focused focusedObject();

    // The role read for `accessible`, kept while it is the tracked object.
    void rememberRole(AtspiAccessible *accessible, std::optional<AtspiRole> role);

private:
    void onFocusEvent(const AtspiEvent *event);
    static Focused walk();
    static Focused focusedWithin(AtspiAccessible *window, const QElapsedTimer &clock);

    GObjectPtr<AtspiAccessible> m_tracked; // the object that last reported gaining focus, or was found
    std::optional<AtspiRole> m_trackedRole;
};

} // namespace brevilox
