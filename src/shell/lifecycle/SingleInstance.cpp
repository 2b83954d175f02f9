#include "shell/lifecycle/SingleInstance.h"

#include "base/LogCategories.h"

#include <QDeadlineTimer>
#include <QFileSystemWatcher>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevilox {

namespace {
const QString kLockName = QStringLiteral("/instance.lock");
const QString kSocketName = QStringLiteral("/instance.socket");
// The longest answer line of the running instance.
constexpr qsizetype kMaxAnswerBytes = 32;

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}
} // namespace

SingleInstance::SingleInstance(Scheduler &scheduler, QString directory, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_directory(std::move(directory))
{
}

SingleInstance::~SingleInstance()
{
    m_scheduler.cancel(m_listenRetry);
    for (const Connection &connection : std::as_const(m_connections)) {
        m_scheduler.cancel(connection.timer);
    }
    m_connections.clear();
    // The socket goes before the lock, so that no launch sees a free lock beside a live socket.
    if (m_server != nullptr) {
        m_server->close();
    }
    m_lock.reset();
}

QString SingleInstance::socketPath() const
{
    return m_directory + kSocketName;
}

bool SingleInstance::isListening() const
{
    return m_server != nullptr && m_server->socketDescriptor() >= 0;
}

SingleInstance::Role SingleInstance::claim(const SingleInstanceMessage &request, std::chrono::milliseconds timeout)
{
    if (m_directory.isEmpty()) {
        m_error = QStringLiteral("XDG_RUNTIME_DIR is not set and this user has no private runtime folder: start "
                                 "Brevilox from a desktop session, or set XDG_RUNTIME_DIR to a folder only you can use");
        return Role::Failed;
    }
    if (!prepareDirectory()) {
        return Role::Failed;
    }
    m_lock = std::make_unique<QLockFile>(m_directory + kLockName);
    // Never stale by age: only a lock whose process is gone is taken over.
    m_lock->setStaleLockTime(0);

    const QDeadlineTimer deadline(timeout);
    for (;;) {
        if (m_lock->tryLock(0)) {
            return listen() ? Role::Primary : Role::Failed;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot create the lock file in %1").arg(m_directory);
            return Role::Failed;
        }
        switch (deliver(socketPath(), request, std::chrono::milliseconds(remainingMs(deadline)))) {
        case Delivery::Accepted:
            return Role::Secondary;
        case Delivery::Rejected:
            m_error = QStringLiteral("the running instance refused the request");
            return Role::Failed;
        case Delivery::NoAnswer:
            // The request may have arrived: sending it again could act twice.
            m_error = QStringLiteral("the running instance did not answer in time");
            return Role::Failed;
        case Delivery::Unreachable:
            break;
        }
        // The holder is still starting (not listening yet) or has just ended (lock about to be
        // stale): look again shortly. This is a second launch without any window yet.
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("another instance holds the lock but does not listen");
            return Role::Failed;
        }
        QThread::msleep(50);
    }
}

bool SingleInstance::prepareDirectory()
{
    const QByteArray path = QFile::encodeName(m_directory);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        m_error = QStringLiteral("cannot create %1: %2").arg(m_directory, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Whoever can write into the folder could put a socket of their own in our place.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        m_error = QStringLiteral("%1 is not a folder of this user").arg(m_directory);
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        m_error = QStringLiteral("%1 is open to other users and cannot be closed").arg(m_directory);
        return false;
    }
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the lock's holder gets here: a socket file still present belongs to a dead instance.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        m_error = QStringLiteral("cannot listen on %1: %2").arg(socketPath(), m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    qCInfo(lcShell) << "listening for second launches";
    // Event-driven, so that the running instance wakes for nothing while all is well.
    m_folderWatch = new QFileSystemWatcher({m_directory}, this);
    connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::keepListening);
    return true;
}

void SingleInstance::keepListening()
{
    if (m_server == nullptr || isListening()) {
        return;
    }
    // Qt closed the server (and removed the socket file) because accept() failed. Left so, the
    // running instance is unreachable and every later launch fails. We still hold the lock, so
    // the socket file is ours to make again.
    m_server->close();
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        if (!m_relistenFailed) {
            qCWarning(lcShell).noquote() << "cannot listen for second launches again yet:" << m_server->errorString();
        }
        m_relistenFailed = true;
        // Still out of descriptors, most likely: no folder change will say when that is over.
        m_scheduler.cancel(m_listenRetry);
        const QPointer<SingleInstance> self(this);
        m_listenRetry = m_scheduler.singleShot(kListenRetryInterval, [self] {
            if (self) {
                self->m_listenRetry = 0;
                self->keepListening();
            }
        });
        return;
    }
    m_relistenFailed = false;
    qCWarning(lcShell) << "the instance socket had stopped listening; listening for second launches again";
}

SingleInstance::Delivery SingleInstance::deliver(const QString &socketPath, const SingleInstanceMessage &request,
                                                 std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(remainingMs(deadline))) {
        return Delivery::Unreachable;
    }
    socket.write(request.encode());
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(deadline))) {
            return Delivery::NoAnswer;
        }
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (answer.size() > kMaxAnswerBytes) {
            return Delivery::Rejected;
        }
        const bool more = socket.waitForReadyRead(remainingMs(deadline));
        answer += socket.read(kMaxAnswerBytes + 1 - answer.size());
        if (!more && !answer.contains('\n')) {
            return Delivery::NoAnswer;
        }
    }
    return answer == SingleInstanceMessage::kAccepted ? Delivery::Accepted : Delivery::Rejected;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // The folder is owner-only already; the peer's credentials make sure of it.
        struct ucred peer {};
        socklen_t size = sizeof peer;
        if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
            || peer.uid != ::getuid()) {
            qCWarning(lcShell) << "refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_connections.size() >= kMaxWaitingConnections) {
            if (!m_refusedOverCap) {
                qCWarning(lcShell) << "refused connections: too many second launches wait for an answer";
            }
            m_refusedOverCap = true;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_refusedOverCap = false;
        QPointer<QLocalSocket> guard(socket);
        Connection connection;
        connection.timer = m_scheduler.singleShot(kReadTimeout, [this, guard] {
            if (guard != nullptr && m_connections.contains(guard.data())) {
                m_connections[guard.data()].timer = 0;
                qCWarning(lcShell) << "a second launch connected but sent no request in time";
                guard->abort();
            }
        });
        m_connections.insert(socket, connection);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { forget(socket); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->timer == 0) {
        return; // answered, timed out or gone: nothing more is read
    }
    QByteArray &buffer = it->buffer;
    // Never hold more than one request's worth, whatever the peer sends.
    buffer += socket->read(SingleInstanceMessage::kMaxBytes - buffer.size());
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() >= SingleInstanceMessage::kMaxBytes) {
            qCWarning(lcShell) << "refused a request from a second launch: too long";
            answer(socket, SingleInstanceMessage::kRejected);
        }
        return;
    }
    const bool trailing = end != buffer.size() - 1 || socket->bytesAvailable() > 0;
    const std::optional<SingleInstanceMessage> request =
        trailing ? std::nullopt : SingleInstanceMessage::decode(QByteArrayView(buffer).first(end));
    if (!request) {
        qCWarning(lcShell) << "refused a malformed request from a second launch";
        answer(socket, SingleInstanceMessage::kRejected);
        return;
    }
    answer(socket, SingleInstanceMessage::kAccepted);
    // Acted on from the event loop, so that the second launch has its answer before any window
    // is built here.
    QMetaObject::invokeMethod(
        this,
        [this, message = *request] {
            if (message.kind() == SingleInstanceMessage::Kind::Reopen) {
                emit reopenRequested();
            } else {
                emit urlReceived(message.url());
            }
        },
        Qt::QueuedConnection);
}

void SingleInstance::answer(QLocalSocket *socket, QByteArrayView reply)
{
    auto it = m_connections.find(socket);
    if (it != m_connections.end()) {
        m_scheduler.cancel(it->timer);
        it->timer = 0;
        it->buffer.clear();
    }
    socket->write(reply.data(), reply.size());
    socket->disconnectFromServer(); // after the answer is written
}

void SingleInstance::forget(QLocalSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end()) {
        return;
    }
    m_scheduler.cancel(it->timer);
    m_connections.erase(it);
    socket->deleteLater();
}

} // namespace brevilox
