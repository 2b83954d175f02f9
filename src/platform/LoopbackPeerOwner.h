#pragma once

#include <QHostAddress>

namespace brevilox {

// Who opened a TCP connection made to this machine's loopback. A port on 127.0.0.1 is open to
// every local user; a listener that hands a secret-bearing request to the app asks this first.
class LoopbackPeerOwner {
public:
    virtual ~LoopbackPeerOwner() = default;

    // Whether the connection from `peer`:`peerPort` to our `local`:`localPort` was opened by a
    // process of the user this app runs as. False when that cannot be told.
    virtual bool isOwnUser(const QHostAddress &local, quint16 localPort, const QHostAddress &peer,
                           quint16 peerPort) const = 0;
};

} // namespace brevilox
