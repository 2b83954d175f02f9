// Peak memory of each HTTP client against a server that never stops answering, at loopback speed:
// the answer caps must cap what the process holds, not only what the client returns. A server
// thread sends an endless chunked body (or declares 100 MB and then streams); each iteration resets
// the process's peak resident size (/proc/self/clear_refs) and reports how far above its starting
// size the peak went, beside the client's cap (freed memory is handed back to the system first). Run: build/benchmarks/NetworkCapBenchmark
#include "base/AppConfig.h"
#include "base/SettingsStore.h"
#include "base/TimerScheduler.h"
#include "net/BackendTransport.h"
#include "net/HttpAnalyticsClient.h"
#include "net/HttpRemoteConfig.h"
#include "net/RestIdentityClient.h"
#include "net/SignedFeedUpdateChecker.h"

#include "fakes/FakeSecretStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace brevilox;

namespace {

// Kilobytes of one line of /proc/self/status ("VmRSS:", "VmHWM:").
qint64 statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// Answers every request on 127.0.0.1 with an endless body, each connection on its own thread:
// chunked by default, or a declared 100 MB for paths under /declared. A request for a path ending
// in ".sig" gets a well-formed (and wrong) signature, so the update checker goes on to its feed.
class EndlessServer {
public:
    EndlessServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            std::abort();
        }
        m_port = ntohs(address.sin_port);
        std::thread([listener = m_listener] {
            for (;;) {
                const int connection = ::accept(listener, nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                std::thread(serve, connection).detach();
            }
        }).detach();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    static void serve(int connection)
    {
        QByteArray head;
        char buffer[4096];
        while (!head.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(connection);
                return;
            }
            head.append(buffer, n);
        }
        const QByteArray path = head.split(' ').value(1);
        const auto sendAll = [connection](const QByteArray &bytes) {
            return ::send(connection, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL)
                   == ssize_t(bytes.size());
        };
        if (path.endsWith(".sig")) {
            const QByteArray signature = QByteArray(64, 's').toBase64();
            sendAll("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(signature.size()) + "\r\n\r\n" + signature);
        } else {
            const bool declared = path.startsWith("/declared");
            sendAll(declared ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 104857600\r\n\r\n")
                             : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"));
            const QByteArray payload(64 * 1024, 'x');
            const QByteArray frame = declared ? payload : "10000\r\n" + payload + "\r\n";
            while (sendAll(frame)) {
            }
        }
        ::close(connection);
    }

    int m_listener = -1;
    quint16 m_port = 0;
};

EndlessServer &server()
{
    static EndlessServer instance;
    return instance;
}

// Runs `start()`'s task to its end on the event loop.
template<typename Start>
void runToEnd(Start start)
{
    auto done = std::make_shared<bool>(false);
    [](auto task, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
        }
        *flag = true;
    }(start(), done);
    while (!*done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// One request per iteration; reports the peak resident size above the size at its start.
template<typename Start>
void measure(benchmark::State &state, qint64 cap, Start start)
{
    qint64 worst = 0;
    for (auto _ : state) {
        ::malloc_trim(0); // freed memory goes back, so that reusing it shows as growth again
        resetPeak();
        const qint64 before = statusKilobytes("VmRSS:");
        runToEnd(start);
        worst = std::max(worst, statusKilobytes("VmHWM:") - before);
    }
    state.counters["peak_above_start_MB"] = double(worst) / 1024.0;
    state.counters["cap_MB"] = double(cap) / (1024.0 * 1024.0);
}

void backendTransport(benchmark::State &state)
{
    TimerScheduler scheduler;
    BackendTransport transport(scheduler);
    measure(state, BackendTransport::kMaxAnswerBytes, [&] {
        return transport.post(QNetworkRequest(QUrl(server().base() + QStringLiteral("/processText"))), "{}");
    });
}

void identityClient(benchmark::State &state)
{
    TimerScheduler scheduler;
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    test::FakeSecretStore secrets;
    AppConfig config;
    config.identityApiKey = QStringLiteral("key");
    config.identityBaseURL = server().base();
    config.identityTokenURL = server().base() + QStringLiteral("/token");
    RestIdentityClient client(config, scheduler, secrets, store);
    measure(state, RestIdentityClient::kMaxAnswerBytes, [&] {
        return client.signInWithGoogle({QStringLiteral("id-token"), QStringLiteral("access-token")});
    });
}

void remoteConfig(benchmark::State &state)
{
    TimerScheduler scheduler;
    HttpRemoteConfig config(server().base() + QStringLiteral("/config.json"), scheduler);
    measure(state, HttpRemoteConfig::kMaxBytes, [&] { return config.fetch(); });
}

void updateFeed(benchmark::State &state, const char *path)
{
    TimerScheduler scheduler;
    const QString key = QString::fromLatin1(QByteArray(32, '\x01').toBase64());
    SignedFeedUpdateChecker checker(server().base() + QString::fromLatin1(path), key, QStringLiteral("1.0.0"),
                                    scheduler);
    if (!checker.isConfigured()) {
        state.SkipWithError("no usable test key");
        return;
    }
    measure(state, SignedFeedUpdateChecker::kMaxFeedBytes, [&] { return checker.check(); });
}

void analytics(benchmark::State &state)
{
    TimerScheduler scheduler;
    HttpAnalyticsClient client(scheduler);
    client.setup({QStringLiteral("project"), server().base(), false});
    measure(state, HttpAnalyticsClient::kMaxAnswerBytes, [&]() -> QCoro::Task<> {
        client.capture(QStringLiteral("event"), {});
        client.flush();
        while (client.isSending()) {
            co_await scheduler.sleep(std::chrono::milliseconds(5));
        }
    });
}

} // namespace

BENCHMARK(backendTransport)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(identityClient)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(remoteConfig)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(updateFeed, endlessChunked, "/feed.json")->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(updateFeed, declared100MB, "/declared/feed.json")->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(analytics)->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
