#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

namespace brevilox::test {

// Answers each connection to `server` (TLS servers included), once its request head is in, with
// `script`'s bytes and then ends it as `ending` says; keeps what each request sent.
class ScriptedServer {
public:
    explicit ScriptedServer(QTcpServer &server) : m_server(server)
    {
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_received += socket->readAll();
                    if (m_received.contains("\r\n\r\n") && !socket->property("answered").toBool()) {
                        socket->setProperty("answered", true);
                        socket->write(script);
                        end(socket);
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    enum class Ending {
        Close, // an orderly close (over TLS, after its close_notify)
        Reset, // a TCP reset after the script
        Drop,  // the TCP connection closed under a TLS stream that was never closed
    };

    QByteArray script;
    Ending ending = Ending::Close;
    const QByteArray &received() const { return m_received; }
    void clear() { m_received.clear(); }

private:
    void end(QTcpSocket *socket) const
    {
        if (ending == Ending::Close) {
            socket->disconnectFromHost();
            return;
        }
        // flush() and abort() are not virtual: a TLS socket must be told as one.
        auto *tls = qobject_cast<QSslSocket *>(socket);
        tls ? tls->flush() : socket->flush();
        const int descriptor = int(socket->socketDescriptor());
        if (ending == Ending::Reset) {
            const linger abortive{1, 0}; // closing now sends a reset, not a FIN
            ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        } else {
            ::shutdown(descriptor, SHUT_RDWR);
        }
        tls ? tls->abort() : socket->abort();
    }

    QTcpServer &m_server;
    QByteArray m_received;
};

} // namespace brevilox::test
