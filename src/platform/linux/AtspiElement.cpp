#include "platform/linux/AtspiElement.h"

#include "platform/linux/AtspiStates.h"
#include "platform/linux/AtspiThread.h"

#include <string>
#include <unordered_map>

namespace brevilox {

namespace {

std::optional<quint64> stateBits(AtspiStateSet *states)
{
    if (!states) {
        return std::nullopt;
    }
    quint64 bits = 0;
    g_autoptr(GArray) list = atspi_state_set_get_states(states);
    for (guint i = 0; list && i < list->len; ++i) {
        const auto state = static_cast<unsigned>(g_array_index(list, AtspiStateType, i));
        if (state < 64) {
            bits |= quint64(1) << state;
        }
    }
    return bits;
}

std::optional<qint32> processIdOf(AtspiAccessible *accessible)
{
    // A bus name belongs to one connection for its whole life and is never handed out again, so
    // its process is asked once per application, not once per capture. (AT-SPI thread only.)
    static std::unordered_map<std::string, qint32> processOfBusName;
    const AtspiApplication *application = accessible->parent.app;
    const std::string busName = application && application->bus_name ? application->bus_name : "";
    if (!busName.empty()) {
        if (const auto known = processOfBusName.find(busName); known != processOfBusName.end()) {
            return known->second;
        }
    }
    g_autoptr(GError) error = nullptr;
    const guint pid = atspi_accessible_get_process_id(accessible, &error);
    if (error || pid == 0 || pid == G_MAXUINT) {
        return std::nullopt;
    }
    if (!busName.empty()) {
        if (processOfBusName.size() >= 1024) {
            processOfBusName.clear(); // applications long gone; the live ones are asked again
        }
        processOfBusName.emplace(busName, static_cast<qint32>(pid));
    }
    return static_cast<qint32>(pid);
}

AtspiElement::Facts look(AtspiAccessible *accessible, GObjectPtr<AtspiStateSet> states, std::optional<AtspiRole> knownRole)
{
    AtspiElement::Facts facts;
    facts.role = knownRole;
    if (!facts.role) {
        g_autoptr(GError) error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(accessible, &error);
        if (!error) {
            facts.role = role;
        }
    }
    if (!states) {
        states = AtspiStates::read(accessible);
    }
    facts.states = stateBits(states.get());
    facts.processId = processIdOf(accessible);
    // The interface list is cached by libatspi after its first answer.
    facts.editableText = GObjectPtr<AtspiEditableText>(atspi_accessible_get_editable_text_iface(accessible)) != nullptr;
    facts.text = GObjectPtr<AtspiText>(atspi_accessible_get_text_iface(accessible)) != nullptr;
    return facts;
}

} // namespace

AtspiElement::AtspiElement(GObjectPtr<AtspiAccessible> accessible, GObjectPtr<AtspiStateSet> states,
                           std::optional<AtspiRole> role)
    : m_accessible(accessible.release()), m_facts(look(m_accessible, std::move(states), role))
{
}

AtspiElement::~AtspiElement()
{
    // The last holder may be any thread (usually the UI thread); libatspi is touched on its own.
    AtspiThread::instance().post([reference = m_accessible] { g_object_unref(reference); });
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

const AtspiElement *AtspiElement::of(const AccessibleElementPtr &element)
{
    return dynamic_cast<const AtspiElement *>(element.get());
}

bool AtspiElement::hasState(AtspiStateType state) const
{
    const auto bit = static_cast<unsigned>(state);
    return m_facts.states && bit < 64 && (*m_facts.states & (quint64(1) << bit)) != 0;
}

bool AtspiElement::isEditable() const
{
    return hasState(ATSPI_STATE_EDITABLE) && !hasState(ATSPI_STATE_READ_ONLY);
}

} // namespace brevilox
