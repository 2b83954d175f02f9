#include "platform/linux/AtspiFocus.h"

#include "base/LogCategories.h"

#include "platform/linux/AtspiStates.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace brevilox {

namespace {

// Bounds of the walk: a misbehaving tree must not keep the thread busy.
constexpr int maxApplications = 64;
constexpr int maxWindows = 32;
constexpr int maxChildren = 256;
constexpr int maxWalkedObjects = 3000;

} // namespace

void AtspiFocus::startTracking()
{
    // Registering also asks the registry to have applications send these events at all. The
    // narrow "focus:" event, one per focus change: a listener for "object:state-changed:focused"
    // makes Qt's bridge broadcast every state change of every widget (ours included: ~1,800 bus
    // messages in 10 panel cycles), which we would all receive and parse.
    AtspiEventListener *listener = atspi_event_listener_new(
        [](AtspiEvent *event, void *self) {
            static_cast<AtspiFocus *>(self)->onFocusEvent(event);
            g_boxed_free(atspi_event_get_type(), event);
        },
        this, nullptr);
    atspi_event_listener_register(listener, "focus:", nullptr);
}

void AtspiFocus::onFocusEvent(const AtspiEvent *event)
{
    // A focus event only ever names the object that gained the focus.
    // The role is read again after every focus event: an object path (and so the accessible) can
    // be reused for a new widget, and a password field must never pass for the field before it.
    if (event->source) {
        m_tracked = addRef(event->source);
        m_trackedRole.reset();
    }
}

AtspiFocus::Focused AtspiFocus::focusedObject()
{
    atspi_set_timeout(static_cast<gint>(walkMessageTimeout.count()), 0);
    if (m_tracked) {
        GObjectPtr<AtspiStateSet> states = AtspiStates::read(m_tracked.get());
        if (AtspiStates::contains(states.get(), ATSPI_STATE_FOCUSED)) {
            return {addRef(m_tracked.get()), std::move(states), m_trackedRole};
        }
    }
    // No tracked focus that still holds: the slower walk. Worth a line, as it is where a capture
    // that found nothing spent its time.
    QElapsedTimer clock;
    clock.start();
    Focused found = walk();
    qCDebug(lcPlatform) << "accessibility: focus walk" << (found.accessible ? "found an element" : "found none") << "in"
                        << clock.elapsed() << "ms";
    if (found.accessible && found.accessible.get() != m_tracked.get()) {
        m_tracked = addRef(found.accessible.get());
        m_trackedRole.reset();
    }
    return found;
}

void AtspiFocus::rememberRole(AtspiAccessible *accessible, std::optional<AtspiRole> role)
{
    if (accessible == m_tracked.get()) {
        m_trackedRole = role;
    }
}

AtspiFocus::Focused AtspiFocus::walk()
{
    QElapsedTimer clock;
    clock.start();
    const auto withinBudget = [&clock] { return clock.elapsed() < walkBudget.count(); };
    const GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) {
        return {};
    }
    const gint applications = std::min(atspi_accessible_get_child_count(desktop.get(), nullptr), maxApplications);
    for (gint a = 0; a < applications && withinBudget(); ++a) {
        const GObjectPtr<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), a, nullptr));
        if (!application) {
            continue;
        }
        const gint windows = std::min(atspi_accessible_get_child_count(application.get(), nullptr), maxWindows);
        for (gint w = 0; w < windows && withinBudget(); ++w) {
            const GObjectPtr<AtspiAccessible> window(atspi_accessible_get_child_at_index(application.get(), w, nullptr));
            if (window && AtspiStates::has(window.get(), ATSPI_STATE_ACTIVE)) {
                if (Focused focused = focusedWithin(window.get(), clock); focused.accessible) {
                    return focused;
                }
            }
        }
    }
    return {};
}

// Depth-first through the visible part of a window for the object with state FOCUSED.
AtspiFocus::Focused AtspiFocus::focusedWithin(AtspiAccessible *window, const QElapsedTimer &clock)
{
    std::vector<GObjectPtr<AtspiAccessible>> stack;
    stack.push_back(addRef(window));
    int walked = 0;
    while (!stack.empty()) {
        GObjectPtr<AtspiAccessible> node = std::move(stack.back());
        stack.pop_back();
        if (++walked > maxWalkedObjects || clock.elapsed() > walkBudget.count()) {
            break;
        }
        GObjectPtr<AtspiStateSet> states = AtspiStates::read(node.get());
        if (!states) {
            continue;
        }
        if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED)) {
            return {std::move(node), std::move(states), std::nullopt};
        }
        // Hidden subtrees cannot hold the focus; lists that manage their descendants can have
        // thousands of transient children.
        if ((node.get() != window && !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING)) ||
            atspi_state_set_contains(states.get(), ATSPI_STATE_MANAGES_DESCENDANTS)) {
            continue;
        }
        const gint children = std::min(atspi_accessible_get_child_count(node.get(), nullptr), maxChildren);
        for (gint i = children - 1; i >= 0; --i) {
            if (AtspiAccessible *child = atspi_accessible_get_child_at_index(node.get(), i, nullptr)) {
                stack.emplace_back(child);
            }
        }
    }
    return {};
}

} // namespace brevilox
