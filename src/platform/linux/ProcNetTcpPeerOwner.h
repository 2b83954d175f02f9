#pragma once

#include "platform/LoopbackPeerOwner.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace brevilox {

// The kernel's socket tables, /proc/net/tcp and /proc/net/tcp6, name the owner uid (and inode)
// of every TCP socket in our network namespace. The peer of a loopback connection is the socket
// whose local end is the peer's address and whose remote end is ours; it belongs to us when its
// uid is ours. A table that cannot be read tells nothing: the answer is then "not ours". The tables
// last read answer "not ours" for a moment (a flood of another user's connections reads them once
// per batch, not once each); "ours" is only ever answered from a fresh read.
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
    static constexpr qint64 kCacheMs = 500;
    void readTables() const;

    QList<QString> m_tables;
    mutable QList<Socket> m_sockets;
    mutable QElapsedTimer m_readAt;
};

} // namespace brevilox
