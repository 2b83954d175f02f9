#pragma once

#include "platform/GlobalInputMonitor.h"

#include <QMap>

namespace brevilox::test {

// Delivers events that a test sends to every monitor whose mask covers them; can refuse monitors.
class FakeGlobalInputMonitor final : public GlobalInputMonitor {
    Q_OBJECT
public:
    std::optional<Token> addMonitor(quint64 mask) override
    {
        if (mask & refusedMask) {
            return std::nullopt;
        }
        m_monitors.insert(++m_next, mask);
        return m_next;
    }
    void removeMonitor(Token token) override { m_monitors.remove(token); }

    void send(const Event &event)
    {
        const auto monitors = m_monitors; // a receiver may remove monitors
        for (auto it = monitors.cbegin(); it != monitors.cend(); ++it) {
            if ((it.value() & event.type) && m_monitors.contains(it.key())) {
                emit monitoredEvent(it.key(), event);
            }
        }
    }
    int count() const { return static_cast<int>(m_monitors.size()); }

    quint64 refusedMask = 0;

private:
    QMap<Token, quint64> m_monitors; // their masks
    Token m_next = 0;
};

} // namespace brevilox::test
