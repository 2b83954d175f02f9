/*
 * Tests the single-instance mechanism in-process. One SingleInstance claims a per-user directory,
 * becomes primary and serves a local socket. Later claims either hand over a one-line
 * SingleInstanceMessage and become secondary, or fail. The message type is also tested alone, for
 * its two accepted line forms and an encode/decode round trip. A ManualScheduler drives the
 * timers, so read time-outs fire only when a test advances it. Second launches block, so they run
 * on std::async threads while the test thread spins the Qt event loop that the primary needs. Raw
 * POSIX sockets are used where a test must connect without creating a descriptor, or must run out
 * of descriptors.
 */
#include "shell/lifecycle/SingleInstance.h"

#include "support/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <cerrno>
#include <future>
#include <vector>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace brevilox;
using namespace std::chrono_literals;
using Role = SingleInstance::Role;

TEST(SingleInstanceMessageTest, DecodesExactlyTheTwoForms)
{
    // The address part alone is already kMaxBytes long, so the whole line is over the bound
    // whatever its prefix.
    const QByteArray longAddress = "url brevilox-auth:cb?t=" + QByteArray(SingleInstanceMessage::kMaxBytes, 'a');
    const struct {
        QByteArray line;
        bool accepted;
    } cases[] = {
        {"reopen", true},
        {"url brevilox-auth://signin/callback?state=s&code=c", true},
        {"url brevilox-auth:callback", true},
        {"", false},
        {"reopen ", false},
        {"REOPEN", false},
        {"reopen\r", false},
        {"url", false},
        {"url ", false},
        {"url https://example.com/", false},
        {"url file:///etc/passwd", false},
        {"url brevilox-auth:call back", false},
        {"url BREVILOX-AUTH:callback", false},
        {"url Brevilox-Auth:callback", false},
        {"url brevilox-auth:call\x01" "back", false},
        {"url brevilox-auth:caf\xc3\xa9", false},
        {"url  brevilox-auth:callback", false},
        {"quit", false},
        {longAddress, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.left(60).toStdString());
        // Accepted lines are exactly "reopen", or "url", one space and an address in the lowercase
        // scheme with no whitespace, control or non-ASCII bytes. Case, extra spaces, a trailing
        // carriage return and other schemes are all refused.
        EXPECT_EQ(SingleInstanceMessage::decode(c.line).has_value(), c.accepted);
    }
}

TEST(SingleInstanceMessageTest, CallbackSurvivesTheRoundTrip)
{
    // A percent-encoded query, slashes inside the query and a fragment must all come back equal
    // after the round trip.
    const QUrl url(QStringLiteral("brevilox-auth://signin/callback?state=a%2Bb&code=4/0A-x_y#frag"));
    const QByteArray line = SingleInstanceMessage::callback(url).encode();
    ASSERT_TRUE(line.endsWith('\n'));
    // encode appends the newline while decode takes the line without it, hence chopped(1).
    const auto decoded = SingleInstanceMessage::decode(QByteArrayView(line).chopped(1));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->kind(), SingleInstanceMessage::Kind::Callback);
    EXPECT_EQ(decoded->url(), url);
    EXPECT_EQ(SingleInstanceMessage::decode("reopen")->kind(), SingleInstanceMessage::Kind::Reopen);
}

namespace {

// A raw client socket made now and connected later: connecting needs no new descriptor.
int unconnectedSocket()
{
    // SOCK_CLOEXEC keeps the descriptor out of any child process.
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool connectTo(int fd, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Copying at most size minus one leaves the last byte of the value-initialised sun_path at
    // zero, so an overlong path is cut short rather than left unterminated.
    std::strncpy(address.sun_path, name.constData(), sizeof(address.sun_path) - 1);
    return ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}

// True when the peer closed the connection (read gives end of file or a reset), without waiting.
bool closedByPeer(int fd)
{
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    // EAGAIN or EWOULDBLOCK means the connection is open with nothing to read. Any other error,
    // such as a reset, counts as closed, as does a zero-byte read. A byte of data gives false.
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    // Only a path under the temporary root; the folder itself is not created here, so a claim must
    // create it.
    QString directory() const { return m_root.path() + QStringLiteral("/brevilox"); }

    // A raw peer of the primary: connects, sends `bytes`, and returns what the primary answered
    // before closing (empty when it closed without answering).
    QByteArray exchange(const QString &socketPath, const QByteArray &bytes, bool waitForClose = true)
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        EXPECT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        QByteArray answer;
        // Connected only after the write, yet bytes arriving earlier are still gathered by the
        // final readAll.
        QObject::connect(&socket, &QLocalSocket::readyRead, [&] { answer += socket.readAll(); });
        if (waitForClose) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000));
        }
        answer += socket.readAll();
        return answer;
    }

    // QTemporaryDir removes the whole tree when the fixture ends, so each test starts from an
    // empty root.
    QTemporaryDir m_root;
    test::ManualScheduler m_scheduler;
};

// The second launch blocks on its socket, so it runs on a thread of its own here.
std::future<std::pair<Role, QString>> launchAgain(const QString &directory, SingleInstanceMessage message,
                                                  std::chrono::milliseconds timeout = 3000ms)
{
    // Each thread builds its own scheduler and instance; only the path, the message and the
    // time-out are copied in.
    return std::async(std::launch::async, [directory, message, timeout] {
        test::ManualScheduler scheduler;
        SingleInstance second(scheduler, directory);
        const Role role = second.claim(message, timeout);
        return std::pair{role, second.errorString()};
    });
}

template <typename T>
T waitWhileServing(std::future<T> &future)
{
    // The primary lives on this thread, so the wait must keep pumping Qt events. A plain
    // future.get would block the very server that the second launch is waiting on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.wait_for(0ms) == std::future_status::ready; }, 10000));
    return future.get();
}

} // namespace

TEST_F(SingleInstanceTest, SecondLaunchHandsItsRequestToTheFirst)
{
    SingleInstance first(m_scheduler, directory());
    ASSERT_EQ(first.claim(SingleInstanceMessage::reopen()), Role::Primary) << first.errorString().toStdString();
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    QSignalSpy urls(&first, &SingleInstance::urlReceived);

    auto reopen = launchAgain(directory(), SingleInstanceMessage::reopen());
    EXPECT_EQ(waitWhileServing(reopen).first, Role::Secondary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened.size() == 1; }, 2000));

    const QUrl url(QStringLiteral("brevilox-auth://signin/callback?state=s&code=c"));
    auto callback = launchAgain(directory(), SingleInstanceMessage::callback(url));
    EXPECT_EQ(waitWhileServing(callback).first, Role::Secondary);
    ASSERT_TRUE(QTest::qWaitFor([&] { return urls.size() == 1; }, 2000));
    EXPECT_EQ(urls.at(0).at(0).toUrl(), url);
    // The callback raised no reopen, so the count stays at one.
    EXPECT_EQ(reopened.size(), 1);

    // The folder and the socket are the user's alone.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(directory()).constData(), &info), 0);
    // The folder must be exactly 0700. For the socket only the group and other bits are checked,
    // leaving the owner bits free.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(first.socketPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(SingleInstanceTest, RefusesOversizedMalformedAndTrailingRequests)
{
    SingleInstance first(m_scheduler, directory());
    ASSERT_EQ(first.claim(SingleInstanceMessage::reopen()), Role::Primary);
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    QSignalSpy urls(&first, &SingleInstance::urlReceived);

    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"no line break within the bound", QByteArray(SingleInstanceMessage::kMaxBytes + 100, 'a')},
        {"a valid line past the bound", "url brevilox-auth:x?" + QByteArray(SingleInstanceMessage::kMaxBytes, 'a') + "\n"},
        {"unknown word", "quit\n"},
        {"other scheme", "url https://example.com/\n"},
        {"two requests", "reopen\nreopen\n"},
        {"binary", QByteArray("\x00\xff\n", 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new connection and must get "rejected"; "two requests" shows that one
        // connection carries exactly one line.
        EXPECT_EQ(exchange(first.socketPath(), c.bytes), QByteArray("rejected\n"));
    }
    QTest::qWait(20); // give any wrongly queued signal its chance
    EXPECT_EQ(reopened.size(), 0);
    EXPECT_EQ(urls.size(), 0);

    // Still serving afterwards.
    EXPECT_EQ(exchange(first.socketPath(), "reopen\n"), QByteArray("ok\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened.size() == 1; }, 2000));
}

TEST_F(SingleInstanceTest, DropsAPeerThatSendsNothingInTime)
{
    SingleInstance first(m_scheduler, directory());
    ASSERT_EQ(first.claim(SingleInstanceMessage::reopen()), Role::Primary);

    QLocalSocket silent;
    silent.connectToServer(first.socketPath());
    ASSERT_TRUE(silent.waitForConnected(2000));
    silent.write("reop"); // a partial line, then nothing
    const std::size_t listenCheck = 0; // the primary keeps no timer of its own while all is well
    // The partial line arms a read time-out on the scheduler, so the pending count rises by
    // exactly one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_scheduler.pendingCount() == listenCheck + 1; }, 2000));
    // One millisecond short of kReadTimeout the peer stays connected. The last millisecond fires
    // the timer, the peer is dropped and no timer is left pending.
    m_scheduler.advance(SingleInstance::kReadTimeout - 1ms);
    QTest::qWait(10);
    EXPECT_EQ(silent.state(), QLocalSocket::ConnectedState);
    m_scheduler.advance(1ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 2000));
    EXPECT_EQ(m_scheduler.pendingCount(), listenCheck);
}

TEST_F(SingleInstanceTest, ReplacesASocketLeftBehindOnlyWhileHoldingTheLock)
{
    ASSERT_TRUE(QDir().mkpath(directory()));
    // A socket file whose listener is gone, as a killed instance leaves it.
    const QByteArray leftOver = QFile::encodeName(directory() + QStringLiteral("/instance.socket"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, leftOver.constData(), sizeof(address.sun_path) - 1);
    // Binding and closing without unlink leaves a socket file that no one listens on, so
    // connecting to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo(QFile::decodeName(leftOver)).exists());

    SingleInstance next(m_scheduler, directory());
    // Holding the lock, the claim may replace that file and listen in its place.
    EXPECT_EQ(next.claim(SingleInstanceMessage::reopen()), Role::Primary) << next.errorString().toStdString();
    EXPECT_EQ(exchange(next.socketPath(), "reopen\n"), QByteArray("ok\n"));
}

TEST_F(SingleInstanceTest, LockHeldButNobodyListeningFailsWithinTheBound)
{
    ASSERT_TRUE(QDir().mkpath(directory()));
    QLockFile holder(directory() + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(holder.tryLock(0));

    SingleInstance second(m_scheduler, directory());
    // 150 ms bounds how long the claim keeps trying to reach a listener before it reports failure.
    EXPECT_EQ(second.claim(SingleInstanceMessage::reopen(), 150ms), Role::Failed);
    EXPECT_FALSE(second.errorString().isEmpty());
    // The holder's socket place was not touched.
    EXPECT_FALSE(QFile::exists(second.socketPath()));
}

TEST_F(SingleInstanceTest, ClosesAFolderOpenToOthers)
{
    ASSERT_TRUE(QDir().mkpath(directory()));
    // The folder exists beforehand with open modes, so the claim must tighten an existing folder,
    // not only create a private one.
    ASSERT_EQ(::chmod(QFile::encodeName(directory()).constData(), 0777), 0);
    SingleInstance first(m_scheduler, directory());
    ASSERT_EQ(first.claim(SingleInstanceMessage::reopen()), Role::Primary);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(directory()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Out of descriptors, accept() fails and Qt closes the local server for good (and removes the
// socket file). The primary notices on its next check and listens again.
TEST_F(SingleInstanceTest, ListensAgainAfterAcceptFailsForWantOfDescriptors)
{
    SingleInstance first(m_scheduler, directory());
    ASSERT_EQ(first.claim(SingleInstanceMessage::reopen()), Role::Primary);
    ASSERT_TRUE(first.isListening());

    const int client = unconnectedSocket();
    ASSERT_GE(client, 0);
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free descriptor becomes the limit: no new one can be made, accept() included.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The client descriptor predates the limit, so connect needs nothing new; only the server's
    // accept lacks a descriptor.
    const bool connected = connectTo(client, first.socketPath());
    const bool stopped = QTest::qWaitFor([&] { return !first.isListening(); }, 2000);
    // The limit is restored before any ASSERT can return early, so a failure never leaves the
    // process short of descriptors.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ::close(client);
    ASSERT_TRUE(connected);
    ASSERT_TRUE(stopped) << "the injected failure did not reach the server";
    EXPECT_FALSE(QFile::exists(first.socketPath())) << "Qt removes the socket file as it closes";

    // The socket file's removal is what tells: no clock needs to run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isListening(); }, 2000));
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    auto again = launchAgain(directory(), SingleInstanceMessage::reopen());
    EXPECT_EQ(waitWhileServing(again).first, Role::Secondary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened.size() == 1; }, 2000));
}

// Idle connections beyond the cap are closed at once; the waiting ones go at their time-out, and
// the instance serves the next launch.
TEST_F(SingleInstanceTest, CapsConnectionsThatWaitForTheirAnswer)
{
    SingleInstance first(m_scheduler, directory());
    ASSERT_EQ(first.claim(SingleInstanceMessage::reopen()), Role::Primary);

    // Going 24 past the cap makes the excess countable: exactly 24 connections must be closed by
    // the primary.
    constexpr int kIdle = SingleInstance::kMaxWaitingConnections + 24;
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(unconnectedSocket());
        ASSERT_TRUE(connectTo(idle.back(), first.socketPath()));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::ranges::count_if(idle, closedByPeer) == kIdle - SingleInstance::kMaxWaitingConnections; },
        5000));
    EXPECT_EQ(first.waitingConnections(), SingleInstance::kMaxWaitingConnections);

    // All waiting connections were armed at the same manual time, so one advance of kReadTimeout
    // expires them together.
    m_scheduler.advance(SingleInstance::kReadTimeout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.waitingConnections() == 0; }, 2000));
    for (const int fd : idle) {
        ::close(fd);
    }
    // After the cap was hit and cleared, an ordinary request is still answered.
    EXPECT_EQ(exchange(first.socketPath(), "reopen\n"), QByteArray("ok\n"));
}

// A user without a private runtime folder gets no instance in some shared place: the claim fails
// and says why.
TEST(SingleInstanceDirectoryTest, WithoutARuntimeFolderTheClaimFailsSayingWhy)
{
    test::ManualScheduler scheduler;
    // An empty directory path is the case of a user with no private runtime folder.
    SingleInstance instance(scheduler, QString());
    EXPECT_EQ(instance.claim(SingleInstanceMessage::reopen()), SingleInstance::Role::Failed);
    EXPECT_TRUE(instance.errorString().contains(QStringLiteral("XDG_RUNTIME_DIR")));
}
