#include "net/HttpRemoteConfig.h"

#include "CoroutineTestHelpers.h"
#include "LoopbackHttpServer.h"
#include "ManualScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

bool runFetch(RemoteConfig &client)
{
    TaskProbe<bool> probe(client.fetch());
    const QDeadlineTimer deadline(5000);
    while (!probe.done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(probe.done());
    return probe.done() && !probe.threw() && probe.value();
}

class HttpRemoteConfigTest : public ::testing::Test {
protected:
    QString address() const { return server.baseUrl().toString() + "/config.json"; }

    ManualScheduler scheduler;
    LoopbackHttpServer server;
};

TEST_F(HttpRemoteConfigTest, FetchedStringsReplaceTheDefaultsOnlyAfterActivation)
{
    server.setDefault("/config.json", LoopbackHttpServer::Response::json(
                                          200, R"({"privacy_policy_url":"https://docs.example.com/p","n":3})"));
    HttpRemoteConfig client(address(), scheduler);
    client.setDefaults({{"privacy_policy_url", "https://default/p"}, {"n", "default"}});
    client.setMinimumFetchInterval(std::chrono::hours(1));
    ASSERT_TRUE(runFetch(client));
    EXPECT_EQ(client.stringValue("privacy_policy_url"), "https://default/p");
    client.activate();
    EXPECT_EQ(client.stringValue("privacy_policy_url"), "https://docs.example.com/p");
    EXPECT_EQ(client.stringValue("n"), "default"); // not a string: ignored
    EXPECT_EQ(client.stringValue("absent"), "");

    ASSERT_TRUE(runFetch(client)); // within the interval: no request
    EXPECT_EQ(server.requests().size(), 1);
    scheduler.advance(std::chrono::hours(1));
    ASSERT_TRUE(runFetch(client));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(HttpRemoteConfigTest, BadAnswersAreFailedFetches)
{
    struct Case {
        const char *name;
        LoopbackHttpServer::Response response;
    };
    LoopbackHttpServer::Response redirect = LoopbackHttpServer::Response::json(302, "");
    redirect.headers << qMakePair(QByteArray("Location"), QByteArray("https://elsewhere.example/config.json"));
    const QList<Case> cases{
        {"not an object", LoopbackHttpServer::Response::json(200, R"(["https://x"])")},
        {"not JSON", LoopbackHttpServer::Response::json(200, "<html>")},
        {"server error", LoopbackHttpServer::Response::json(500, "{}")},
        {"redirect", redirect},
        {"oversized", LoopbackHttpServer::Response::json(
                          200, "{\"k\":\"" + QByteArray(HttpRemoteConfig::kMaxBytes, 'x') + "\"}")},
        {"connection dropped", LoopbackHttpServer::Response::dropped()},
    };
    // Qt sends a GET again once when the connection closes without an answer: that one fails too.
    server.setDefault("/config.json", LoopbackHttpServer::Response::dropped());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue("/config.json", c.response);
        HttpRemoteConfig client(address(), scheduler);
        client.setDefaults({{"k", "default"}});
        EXPECT_FALSE(runFetch(client));
        client.activate();
        EXPECT_EQ(client.stringValue("k"), "default");
    }
}

TEST_F(HttpRemoteConfigTest, ALateAnswerTimesOutOnTheScheduler)
{
    server.setDefault("/config.json", LoopbackHttpServer::Response::held());
    HttpRemoteConfig client(address(), scheduler);
    TaskProbe<bool> probe(client.fetch());
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_FALSE(probe.done());
    scheduler.advance(HttpRemoteConfig::kTimeout);
    const QDeadlineTimer deadline(5000);
    while (!probe.done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(probe.done());
    EXPECT_FALSE(probe.value());
}

TEST_F(HttpRemoteConfigTest, WithoutASecureAddressNothingIsFetched)
{
    for (const QString &address : {QString(), QStringLiteral("http://config.example.com/c.json"),
                                   QStringLiteral("ftp://config.example.com/c.json")}) {
        HttpRemoteConfig client(address, scheduler);
        EXPECT_FALSE(client.isConfigured());
        EXPECT_FALSE(runFetch(client));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace brevilox::test
