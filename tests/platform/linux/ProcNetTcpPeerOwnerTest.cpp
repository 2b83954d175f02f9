/*
 * Tests how ProcNetTcpPeerOwner reads the kernel's TCP socket tables and decides whether the far
 * end of a loopback connection belongs to the current user. Sample tcp and tcp6 tables are built
 * in memory and parsed directly. They are then written to a temporary directory and passed to the
 * owner as file paths, so each ownership decision is checked case by case. A last test makes a
 * real connection to itself and asks about it. The sample tests skip on big-endian machines, where
 * the address words would be in a different byte order.
 */
#include "platform/linux/ProcNetTcpPeerOwner.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace brevilox;

namespace {

// The kernel's layout: heading, then one line per socket (addresses as the 32-bit words are in a
// little-endian machine's memory, ports in plain hexadecimal).
QByteArray tcpTable(quint32 peerUid, quint64 peerInode)
{
    // Row 0 is a socket listening on A001 with an all-zero remote end. Row 1 connects C350 to A001
    // and takes the caller's uid and inode. Row 2 is malformed, so parsing must drop it.
    return "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
           "   0: 0100007F:A001 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 5001 1 0 100 0 0 10 0\n"
           "   1: 0100007F:C350 0100007F:A001 01 00000000:00000000 00:00000000 00000000 "
           + QByteArray::number(peerUid) + "        0 " + QByteArray::number(peerInode)
           + " 1 0000000000000000 20 4 30 10 -1\n"
             "   2: garbage line\n";
}

QByteArray tcp6Table(quint32 mappedPeerUid = 4242)
{
    // Row 0 is an IPv4-mapped connection from C351 to A001 carrying the given uid. Row 1 is an
    // IPv6 connection whose remote port is 0x50.
    return "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
           "tm->when retrnsmt   uid  timeout inode\n"
           "   0: 0000000000000000FFFF00000100007F:C351 0000000000000000FFFF00000100007F:A001 01 00000000:00000000 "
           "00:00000000 00000000  " + QByteArray::number(mappedPeerUid) + "        0 7003 1 0 20 4 30 10 -1\n"
           "   1: 00000000000000000000000001000000:D000 00000000000000000000000001000000:0050 01 00000000:00000000 "
           "00:00000000 00000000  1000        0 7004 1 0 20 4 30 10 -1\n";
}

} // namespace

TEST(ProcNetTcpPeerOwnerTest, ParsesBothTablesOfTheKernel)
{
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        GTEST_SKIP() << "the sample tables are a little-endian machine's";
    }
    // The heading and the garbage line yield no rows, so index 1 is the C350 connection.
    const auto v4 = ProcNetTcpPeerOwner::parseTable(tcpTable(1000, 6002));
    ASSERT_EQ(v4.size(), 2);
    EXPECT_EQ(v4[1].local, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(v4[1].localPort, 0xC350);
    EXPECT_EQ(v4[1].remote, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(v4[1].remotePort, 0xA001);
    EXPECT_EQ(v4[1].uid, 1000u);
    EXPECT_EQ(v4[1].inode, 6002u);

    // With the default uid of 4242, row 0 is checked for that value.
    const auto v6 = ProcNetTcpPeerOwner::parseTable(tcp6Table());
    ASSERT_EQ(v6.size(), 2);
    EXPECT_EQ(v6[0].local, QHostAddress(QStringLiteral("::ffff:127.0.0.1")));
    EXPECT_EQ(v6[0].uid, 4242u);
    EXPECT_EQ(v6[1].local, QHostAddress(QStringLiteral("::1")));
    EXPECT_EQ(v6[1].remotePort, 80);
}

// The peer is the socket that starts at the peer's end and ends at ours; only its uid counts, and
// a peer that is nowhere (or has no owner left) is not ours.
TEST(ProcNetTcpPeerOwnerTest, OnlyAPeerSocketOfOurUidIsOurs)
{
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        GTEST_SKIP() << "the sample tables are a little-endian machine's";
    }
    const quint32 me = ::getuid();
    const QHostAddress loopback(QStringLiteral("127.0.0.1"));
    struct Case {
        const char *name;
        QByteArray tcp;
        quint16 peerPort;
        bool own;
        quint32 mappedPeerUid = 4242;
    };
    // Each query is from our side, loopback:A001, to loopback:peerPort. An inode of 0 means no
    // owner is left, and 0xC399 is in neither table. Port C351 appears only in tcp6, as an
    // IPv4-mapped row, so those two cases follow mappedPeerUid.
    const Case cases[] = {
        {"our uid", tcpTable(me, 6002), 0xC350, true},
        {"another uid", tcpTable(me + 1, 6002), 0xC350, false},
        {"no owner left", tcpTable(me, 0), 0xC350, false},
        {"not in the table", tcpTable(me, 6002), 0xC399, false},
        {"an IPv4-mapped peer of another uid", tcpTable(me, 6002), 0xC351, false},
        {"an IPv4-mapped peer of our uid", tcpTable(me, 6002), 0xC351, true, me},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh directory, so no table from an earlier case is read.
        QTemporaryDir dir;
        QFile tcp(dir.filePath(QStringLiteral("tcp")));
        QFile tcp6(dir.filePath(QStringLiteral("tcp6")));
        ASSERT_TRUE(tcp.open(QIODevice::WriteOnly) && tcp6.open(QIODevice::WriteOnly));
        tcp.write(c.tcp);
        tcp6.write(tcp6Table(c.mappedPeerUid));
        // Closing flushes the written bytes before the owner opens the files.
        tcp.close();
        tcp6.close();
        const ProcNetTcpPeerOwner owner({tcp.fileName(), tcp6.fileName()});
        EXPECT_EQ(owner.isOwnUser(loopback, 0xA001, loopback, c.peerPort), c.own);
    }
    // A table that cannot be read gives "not ours" rather than an error.
    EXPECT_FALSE(ProcNetTcpPeerOwner({QStringLiteral("/nonexistent/tcp")}).isOwnUser(loopback, 1, loopback, 2));
}

// Against the running kernel: a connection this process makes to itself is its own user's.
TEST(ProcNetTcpPeerOwnerTest, TheKernelNamesOurOwnConnectionOurs)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(2000));
    ASSERT_TRUE(server.waitForNewConnection(2000));
    QTcpSocket *accepted = server.nextPendingConnection();
    ASSERT_NE(accepted, nullptr);
    // Constructed without paths, the owner reads the running kernel's tables, which hold the
    // accepted socket.
    const ProcNetTcpPeerOwner owner;
    EXPECT_TRUE(owner.isOwnUser(accepted->localAddress(), accepted->localPort(), accepted->peerAddress(),
                                accepted->peerPort()));
    // Adding one to the peer port names an end that is expected to match no socket of this
    // connection.
    EXPECT_FALSE(owner.isOwnUser(accepted->localAddress(), accepted->localPort(), accepted->peerAddress(),
                                 quint16(accepted->peerPort() + 1)));
}
