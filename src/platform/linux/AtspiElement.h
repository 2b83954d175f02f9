#pragma once

#include "platform/AccessibleElement.h"
#include "platform/linux/GObjectPtr.h"

#include <QtGlobal>

#include <atspi/atspi.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace brevilox {

// One element of another application: the handle logic carries around. It owns one reference to
// the AT-SPI accessible, taken and dropped on the AT-SPI thread only; its messaging time-out may be
// set from any thread.
//
// It also remembers what one look at the element tells, so that the questions of one capture or
// probe (which each start from a new element) do not fetch it again: the role, the owner's process
// id, and the state set as it was when first read (or when the focus lookup read it). Writes read
// the states afresh.
class AtspiElement final : public AccessibleElement {
public:
    // Applies to elements nobody set a time-out for.
    static constexpr std::chrono::milliseconds defaultTimeout{2000};

    // Takes over the references `accessible` and `states` (which may be null) hold. On the AT-SPI
    // thread.
    explicit AtspiElement(GObjectPtr<AtspiAccessible> accessible, GObjectPtr<AtspiStateSet> states = nullptr);
    // Hands the references back to the AT-SPI thread to drop them there.
    ~AtspiElement() override;

    void setTimeout(std::chrono::milliseconds timeout);

    // The element behind `element`, with libatspi's time-out set to the element's for the messages
    // that follow; null when `element` is empty or not an AT-SPI element. On the AT-SPI thread, as
    // is everything below.
    static AtspiElement *use(const AccessibleElementPtr &element);

    AtspiAccessible *accessible() const { return m_accessible; }
    // The role; absent when it cannot be read (asked again next time).
    std::optional<AtspiRole> role();
    // The state set as first read; null when it cannot be read (asked again next time).
    AtspiStateSet *states();
    bool hasState(AtspiStateType state);
    // The process id of the owning application; absent when it cannot be read.
    std::optional<qint32> processId();

private:
    AtspiAccessible *const m_accessible;
    std::atomic<int> m_timeoutMs{static_cast<int>(defaultTimeout.count())};
    std::optional<AtspiRole> m_role;
    AtspiStateSet *m_states = nullptr;
    std::optional<qint32> m_processId;
};

} // namespace brevilox
