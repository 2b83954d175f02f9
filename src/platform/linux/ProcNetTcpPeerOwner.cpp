#include "platform/linux/ProcNetTcpPeerOwner.h"

#include "base/LogCategories.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <optional>

#include <unistd.h>

namespace brevilox {
namespace {

// One hexadecimal number of at most 16 digits.
std::optional<quint64> hexNumber(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 16) {
        return std::nullopt;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 16);
    return ok ? std::optional(value) : std::nullopt;
}

// "0100007F:1F90" or the 32-digit IPv6 form. The kernel prints each 32-bit word of the address
// as the number it is in memory, so the bytes come back through this machine's own byte order.
bool parseEndpoint(QByteArrayView text, QHostAddress &address, quint16 &port)
{
    const qsizetype colon = text.indexOf(':');
    if (colon != 8 && colon != 32) {
        return false;
    }
    const auto portValue = hexNumber(text.sliced(colon + 1));
    if (!portValue || *portValue > 0xFFFF) {
        return false;
    }
    quint8 bytes[16] = {};
    for (qsizetype word = 0; word < colon / 8; ++word) {
        const auto value = hexNumber(text.sliced(word * 8, 8));
        if (!value) {
            return false;
        }
        const quint32 inMemory = quint32(*value);
        std::memcpy(bytes + word * 4, &inMemory, 4);
    }
    if (colon == 8) {
        quint32 networkOrder = 0;
        std::memcpy(&networkOrder, bytes, 4);
        address.setAddress(qFromBigEndian(networkOrder));
    } else {
        address.setAddress(bytes);
    }
    port = quint16(*portValue);
    return true;
}

// Both sides in one form, so that an IPv4-mapped IPv6 peer matches its IPv4 address.
bool sameAddress(const QHostAddress &a, const QHostAddress &b)
{
    const Q_IPV6ADDR x = a.toIPv6Address();
    const Q_IPV6ADDR y = b.toIPv6Address();
    return std::memcmp(x.c, y.c, sizeof x.c) == 0;
}

} // namespace

ProcNetTcpPeerOwner::ProcNetTcpPeerOwner(QList<QString> tables) : m_tables(std::move(tables)) {}

QList<ProcNetTcpPeerOwner::Socket> ProcNetTcpPeerOwner::parseTable(const QByteArray &text)
{
    // "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode"
    QList<Socket> sockets;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10 || !fields[0].endsWith(':')) {
            continue;
        }
        Socket socket;
        bool uidOk = false;
        bool inodeOk = false;
        socket.uid = fields[7].toUInt(&uidOk);
        socket.inode = fields[9].toULongLong(&inodeOk);
        if (!uidOk || !inodeOk || !parseEndpoint(fields[1], socket.local, socket.localPort)
            || !parseEndpoint(fields[2], socket.remote, socket.remotePort)) {
            continue;
        }
        sockets.append(socket);
    }
    return sockets;
}

void ProcNetTcpPeerOwner::readTables() const
{
    m_sockets.clear();
    for (const QString &path : m_tables) {
        QFile table(path);
        if (table.open(QIODevice::ReadOnly)) {
            // readAll() to the end: /proc files report no size.
            m_sockets += parseTable(table.readAll());
        }
    }
    m_readAt.start();
}

bool ProcNetTcpPeerOwner::isOwnUser(const QHostAddress &local, quint16 localPort, const QHostAddress &peer,
                                    quint16 peerPort) const
{
    const quint32 ownUid = ::getuid();
    const auto find = [&]() -> const Socket * {
        for (const Socket &socket : std::as_const(m_sockets)) {
            // The peer's own socket: it starts where the peer is and ends at our listener. (A
            // socket in TIME_WAIT has no owner left and inode 0: it cannot be the live peer.)
            if (socket.localPort == peerPort && socket.remotePort == localPort && socket.inode != 0
                && sameAddress(socket.local, peer) && sameAddress(socket.remote, local)) {
                return &socket;
            }
        }
        return nullptr;
    };
    // Only a "not ours" is taken from tables read before: a port freed since may already carry
    // someone else's connection, so a "yes" always comes from a fresh read.
    const Socket *found = m_readAt.isValid() && !m_readAt.hasExpired(kCacheMs) ? find() : nullptr;
    if (!found || found->uid == ownUid) {
        readTables();
        found = find();
    }
    if (!found) {
        qCWarning(lcPlatform) << "Loopback connection with no owner in the kernel's socket tables: not answered";
        return false;
    }
    return found->uid == ownUid;
}

} // namespace brevilox
