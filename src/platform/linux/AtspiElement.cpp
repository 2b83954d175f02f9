#include "platform/linux/AtspiElement.h"

#include "platform/linux/AtspiStates.h"
#include "platform/linux/AtspiThread.h"

#include <string>
#include <unordered_map>

namespace brevilox {

AtspiElement::AtspiElement(GObjectPtr<AtspiAccessible> accessible, GObjectPtr<AtspiStateSet> states)
    : m_accessible(accessible.release()), m_states(states.release())
{
}

AtspiElement::~AtspiElement()
{
    // The last holder may be any thread (usually the UI thread); libatspi is touched on its own.
    AtspiThread::instance().post([reference = m_accessible, states = m_states] {
        g_object_unref(reference);
        if (states) {
            g_object_unref(states);
        }
    });
}

void AtspiElement::setTimeout(std::chrono::milliseconds timeout)
{
    m_timeoutMs = static_cast<int>(timeout.count());
}

AtspiElement *AtspiElement::use(const AccessibleElementPtr &element)
{
    auto *atspi = dynamic_cast<AtspiElement *>(element.get());
    if (!atspi) {
        return nullptr;
    }
    atspi_set_timeout(atspi->m_timeoutMs.load(), 0);
    return atspi;
}

std::optional<AtspiRole> AtspiElement::role()
{
    if (!m_role) {
        g_autoptr(GError) error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(m_accessible, &error);
        if (!error) {
            m_role = role;
        }
    }
    return m_role;
}

AtspiStateSet *AtspiElement::states()
{
    if (!m_states) {
        m_states = AtspiStates::read(m_accessible).release();
    }
    return m_states;
}

bool AtspiElement::hasState(AtspiStateType state) { return AtspiStates::contains(states(), state); }

std::optional<qint32> AtspiElement::processId()
{
    if (m_processId) {
        return m_processId;
    }
    // A bus name belongs to one connection for its whole life and is never handed out again, so
    // its process is asked once per application, not once per capture. (AT-SPI thread only.)
    static std::unordered_map<std::string, qint32> processOfBusName;
    const AtspiApplication *application = m_accessible->parent.app;
    const std::string busName = application && application->bus_name ? application->bus_name : "";
    if (!busName.empty()) {
        if (const auto known = processOfBusName.find(busName); known != processOfBusName.end()) {
            m_processId = known->second;
            return m_processId;
        }
    }
    g_autoptr(GError) error = nullptr;
    const guint pid = atspi_accessible_get_process_id(m_accessible, &error);
    if (error || pid == 0 || pid == G_MAXUINT) {
        return std::nullopt;
    }
    m_processId = static_cast<qint32>(pid);
    if (!busName.empty()) {
        if (processOfBusName.size() >= 1024) {
            processOfBusName.clear(); // applications long gone; the live ones are asked again
        }
        processOfBusName.emplace(busName, *m_processId);
    }
    return m_processId;
}

} // namespace brevilox
