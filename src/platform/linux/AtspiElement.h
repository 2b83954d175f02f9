#pragma once

#include "platform/AccessibleElement.h"
#include "platform/linux/GObjectPtr.h"

#include <QString>
#include <QtGlobal>

#include <atspi/atspi.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <utility>

namespace brevilox {

// One element of another application: the handle logic carries around. It owns one reference to
// the AT-SPI accessible, taken and dropped on the AT-SPI thread only; its messaging time-out may be
// set from any thread.
//
// It also holds what one look at the element tells, taken once when the element is made (on the
// AT-SPI thread, by the focus lookup that found it) and never changed after: the role, the state
// set as the focus lookup read it, the owner's process id and whether it offers Text and
// EditableText. A
// capture or probe starts from a new element each time, so its questions about these are answered
// from here, on any thread, without a message and without a trip to the AT-SPI thread. Writes read
// the states afresh.
class AtspiElement final : public AccessibleElement {
public:
    // Applies to elements nobody set a time-out for.
    static constexpr std::chrono::milliseconds defaultTimeout{2000};

    struct Facts {
        std::optional<AtspiRole> role;   // absent when it could not be read
        std::optional<quint64> states;   // bit n: AtspiStateType n; absent when unreadable
        std::optional<qint32> processId; // absent when it could not be read
        bool editableText = false;       // offers the EditableText interface
        bool text = false;               // offers the Text interface
    };

    // Takes over the reference `accessible` holds and looks at it once; `states` (may be null) is
    // the state set already read. On the AT-SPI thread.
    // `role`, when given, is the role already read for this accessible.
    AtspiElement(GObjectPtr<AtspiAccessible> accessible, GObjectPtr<AtspiStateSet> states,
                 std::optional<AtspiRole> role = std::nullopt);
    // Hands the reference back to the AT-SPI thread to drop it there.
    ~AtspiElement() override;

    void setTimeout(std::chrono::milliseconds timeout);

    // The element behind `element`, with libatspi's time-out set to the element's for the messages
    // that follow; null when `element` is empty or not an AT-SPI element. On the AT-SPI thread.
    static AtspiElement *use(const AccessibleElementPtr &element);
    // The element behind `element` without touching libatspi; for its facts. Any thread.
    static const AtspiElement *of(const AccessibleElementPtr &element);

    // On the AT-SPI thread.
    AtspiAccessible *accessible() const { return m_accessible; }
    // Any thread.
    const Facts &facts() const { return m_facts; }
    std::optional<AtspiRole> role() const { return m_facts.role; }
    bool hasState(AtspiStateType state) const;
    // EDITABLE and not READ_ONLY, as first read.
    bool isEditable() const;

    // The selected text read together with the element for a capture: given once, on the AT-SPI
    // thread before the element is handed out; taken once, by the first question after. Later
    // questions are asked live.
    void setPrefetchedSelectedText(std::optional<QString> text) { m_prefetchedSelectedText = std::move(text); }
    std::optional<QString> takePrefetchedSelectedText() const { return std::exchange(m_prefetchedSelectedText, std::nullopt); }

private:
    AtspiAccessible *const m_accessible;
    std::atomic<int> m_timeoutMs{static_cast<int>(defaultTimeout.count())};
    const Facts m_facts;
    mutable std::optional<QString> m_prefetchedSelectedText;
};

} // namespace brevilox
