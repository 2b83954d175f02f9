#pragma once

#include "platform/GlobalInputMonitor.h"

#include <QMap>

namespace brevilox::test {

// Delivers events that a test sends to every monitor whose mask covers them; can refuse monitors.
class FakeGlobalInputMonitor final : public GlobalInputMonitor {
public:
    std::optional<Token> addMonitor(quint64 mask, Handler handler) override
    {
        if (mask & refusedMask) {
            return std::nullopt;
        }
        m_monitors.insert(++m_next, {mask, std::move(handler)});
        return m_next;
    }
    void removeMonitor(Token token) override { m_monitors.remove(token); }

    void send(const Event &event)
    {
        const auto monitors = m_monitors; // a handler may remove monitors
        for (const auto &[mask, handler] : monitors) {
            if (mask & event.type) {
                handler(event);
            }
        }
    }
    int count() const { return static_cast<int>(m_monitors.size()); }

    quint64 refusedMask = 0;

private:
    QMap<Token, std::pair<quint64, Handler>> m_monitors;
    Token m_next = 0;
};

} // namespace brevilox::test
