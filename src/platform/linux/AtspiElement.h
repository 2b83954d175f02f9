#pragma once

#include "platform/AccessibleElement.h"
#include "platform/linux/GObjectPtr.h"

#include <atspi/atspi.h>

#include <atomic>
#include <chrono>

namespace brevilox {

// One element of another application: the handle logic carries around. It owns one reference to
// the AT-SPI accessible, taken and dropped on the AT-SPI thread only; its messaging time-out may be
// set from any thread.
class AtspiElement final : public AccessibleElement {
public:
    // Applies to elements nobody set a time-out for.
    static constexpr std::chrono::milliseconds defaultTimeout{2000};

    // Takes over the reference `accessible` holds. On the AT-SPI thread.
    explicit AtspiElement(GObjectPtr<AtspiAccessible> accessible);
    // Hands the reference back to the AT-SPI thread to drop it there.
    ~AtspiElement() override;

    void setTimeout(std::chrono::milliseconds timeout);

    // The accessible behind `element`, with libatspi's time-out set to the element's for the
    // messages that follow; null when `element` is empty or not an AT-SPI element. On the AT-SPI
    // thread.
    static AtspiAccessible *use(const AccessibleElementPtr &element);

private:
    AtspiAccessible *const m_accessible;
    std::atomic<int> m_timeoutMs{static_cast<int>(defaultTimeout.count())};
};

} // namespace brevilox
