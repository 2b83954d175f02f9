/*
 * Lets a test switch compositing on and off; compositingChanged is emitted only on a real change,
 * so setting the current state again fires nothing.
 */
#pragma once

#include "platform/CompositorWatch.h"

namespace brevilox::test {

class FakeCompositorWatch final : public CompositorWatch {
    Q_OBJECT
public:
    explicit FakeCompositorWatch(bool compositing = true) : m_compositing(compositing) {}

    bool isCompositing() const override { return m_compositing; }

    // A compositor starts (true) or stops (false).
    void setCompositing(bool compositing)
    {
        if (compositing == m_compositing) {
            return;
        }
        m_compositing = compositing;
        emit compositingChanged(compositing);
    }

private:
    bool m_compositing;
};

} // namespace brevilox::test
