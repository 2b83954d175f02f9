#pragma once

#include "platform/CompositorWatch.h"

#include <QMap>

namespace brevilox::test {

class FakeCompositorWatch final : public CompositorWatch {
public:
    explicit FakeCompositorWatch(bool compositing = true) : m_compositing(compositing) {}

    bool isCompositing() const override { return m_compositing; }
    Token addObserver(std::function<void(bool)> observer) override
    {
        m_observers.insert(++m_next, std::move(observer));
        return m_next;
    }
    void removeObserver(Token token) override { m_observers.remove(token); }

    // A compositor starts (true) or stops (false).
    void setCompositing(bool compositing)
    {
        if (compositing == m_compositing) {
            return;
        }
        m_compositing = compositing;
        const auto observers = m_observers;
        for (const auto &observer : observers) {
            observer(compositing);
        }
    }
    int count() const { return static_cast<int>(m_observers.size()); }

private:
    bool m_compositing;
    QMap<Token, std::function<void(bool)>> m_observers;
    Token m_next = 0;
};

} // namespace brevilox::test
