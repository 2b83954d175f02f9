#pragma once

#include "base/Scheduler.h"
#include "shell/lifecycle/SingleInstanceMessage.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class QFileSystemWatcher;
class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace brevilox {

// One running instance per user. The first launch takes a lock file and listens on a local socket
// in an owner-only folder under $XDG_RUNTIME_DIR; a later launch finds the lock held, sends its
// request over the socket, waits a short, bounded time for the answer and then ends. The lock
// decides who is primary: the socket file is only removed and recreated by the lock's holder, so a
// socket left behind by a killed instance is replaced by the next launch, and a live one never is.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,   // this process holds the lock and listens
        Secondary, // the running instance accepted the request: this launch is done
        Failed,    // neither: see errorString()
    };

    // How long a second launch waits in all for the running instance to take its request.
    static constexpr std::chrono::milliseconds kForwardTimeout{3000};
    // How long the running instance waits for a connected second launch to send its line.
    static constexpr std::chrono::milliseconds kReadTimeout{2000};
    // How many connected second launches may wait for their answer at once; more are closed at
    // once, so that a flood of idle connections cannot eat the process's descriptors.
    static constexpr int kMaxWaitingConnections = 16;
    // Qt closes a local server for good when accepting a connection fails (out of descriptors),
    // without a word but for removing the socket file: the running instance watches its folder for
    // that and listens again, and while listening again fails it tries once per this interval.
    static constexpr std::chrono::milliseconds kListenRetryInterval{1000};

    // `directory` holds the lock and the socket; it is created owner-only when missing. An empty one
    // (the user has no private runtime folder) makes claim() fail with a message that says why.
    SingleInstance(Scheduler &scheduler, QString directory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the primary instance, or hands `request` to the running one. Only the second-launch
    // path blocks, for at most `timeout`, before the process has any window.
    Role claim(const SingleInstanceMessage &request, std::chrono::milliseconds timeout = kForwardTimeout);

    QString errorString() const { return m_error; }
    QString socketPath() const;
    // Whether the primary instance listens now (false until claim() made it primary).
    bool isListening() const;
    // Connected second launches still waiting for their answer.
    int waitingConnections() const { return int(m_connections.size()); }

signals:
    void reopenRequested();
    // Only sign-in callback addresses arrive here.
    void urlReceived(const QUrl &url);

private:
    enum class Delivery { Accepted, Rejected, Unreachable, NoAnswer };
    struct Connection {
        QByteArray buffer;
        Scheduler::TimerId timer = 0;
    };

    bool prepareDirectory();
    bool listen();
    // Listens again when Qt's server stopped on its own; tried on every check until it works.
    void keepListening();
    static Delivery deliver(const QString &socketPath, const SingleInstanceMessage &request,
                            std::chrono::milliseconds timeout);
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    void answer(QLocalSocket *socket, QByteArrayView reply);
    void forget(QLocalSocket *socket);

    Scheduler &m_scheduler;
    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, Connection> m_connections;
    QString m_error;
    QFileSystemWatcher *m_folderWatch = nullptr; // child
    Scheduler::TimerId m_listenRetry = 0;
    bool m_refusedOverCap = false;  // one warning per flood, not one per connection
    bool m_relistenFailed = false;  // likewise for a listen that keeps failing
};

} // namespace brevilox
