#pragma once

#include "platform/LoopbackPeerOwner.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace brevilox {

// The kernel's socket tables, /proc/net/tcp and /proc/net/tcp6, name the owner uid (and inode)
// of every TCP socket in our network namespace. The peer of a loopback connection is the socket
// whose local end is the peer's address and whose remote end is ours; it belongs to us when its
// uid is ours. A table that cannot be read tells nothing: the answer is then "not ours".
class ProcNetTcpPeerOwner final : public LoopbackPeerOwner {
public:
    struct Socket {
        QHostAddress local;
        quint16 localPort = 0;
        QHostAddress remote;
        quint16 remotePort = 0;
        quint32 uid = 0;
        quint64 inode = 0;
    };

    // `tables` are read in order; the defaults are the kernel's, tests point elsewhere.
    explicit ProcNetTcpPeerOwner(QList<QString> tables = {QStringLiteral("/proc/net/tcp"),
                                                          QStringLiteral("/proc/net/tcp6")});

    bool isOwnUser(const QHostAddress &local, quint16 localPort, const QHostAddress &peer,
                   quint16 peerPort) const override;

    // The sockets of one table's text (its heading line and malformed lines are skipped).
    static QList<Socket> parseTable(const QByteArray &text);

private:
    QList<QString> m_tables;
};

} // namespace brevilox
