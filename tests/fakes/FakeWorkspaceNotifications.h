#pragma once

#include "platform/WorkspaceNotifications.h"

#include <QMap>

namespace brevilox::test {

class FakeWorkspaceNotifications final : public WorkspaceNotifications {
public:
    Token addObserver(Kind kind, std::function<void()> observer) override
    {
        m_observers.insert(++m_next, {kind, std::move(observer)});
        return m_next;
    }
    void removeObserver(Token token) override { m_observers.remove(token); }

    void post(Kind kind)
    {
        const auto observers = m_observers;
        for (const auto &[k, observer] : observers) {
            if (k == kind) {
                observer();
            }
        }
    }
    int count() const { return static_cast<int>(m_observers.size()); }

private:
    QMap<Token, std::pair<Kind, std::function<void()>>> m_observers;
    Token m_next = 0;
};

} // namespace brevilox::test
