#pragma once

#include "platform/LoopbackPeerOwner.h"

#include <QSet>

namespace brevilox::test {

// A peer table a test writes: connections from the ports in `foreignPorts` belong to another user,
// all others to ours. Counts the questions.
class FakeLoopbackPeerOwner final : public LoopbackPeerOwner {
public:
    bool isOwnUser(const QHostAddress &, quint16, const QHostAddress &, quint16 peerPort) const override
    {
        ++asked;
        return !allForeign && !foreignPorts.contains(peerPort);
    }

    QSet<quint16> foreignPorts;
    bool allForeign = false;
    mutable int asked = 0;
};

} // namespace brevilox::test
