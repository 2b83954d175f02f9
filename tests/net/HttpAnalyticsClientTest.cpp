#include "net/HttpAnalyticsClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;
using test::LoopbackHttpServer;
using test::ManualScheduler;
using Response = LoopbackHttpServer::Response;

namespace {

class HttpAnalyticsClientTest : public ::testing::Test {
protected:
    void configure(bool lifecycle = false)
    {
        client.setup({"project-key", server.baseUrl().toString(), lifecycle, false});
    }
    QJsonArray eventsOf(int request) const
    {
        return QJsonDocument::fromJson(server.requests().at(request).body).object().value("events").toArray();
    }

    LoopbackHttpServer server;
    ManualScheduler clock;
    HttpAnalyticsClient client{clock};
};

} // namespace

TEST_F(HttpAnalyticsClientTest, SendsBatchesOnTheFlushIntervalWithTheProjectKey)
{
    configure(true);
    client.identify("user-7");
    client.capture("login_started", {{"method", "apple"}});
    EXPECT_EQ(server.requests().size(), 0); // nothing until the flush
    clock.advance(HttpAnalyticsClient::kFlushInterval);
    ASSERT_TRUE(server.waitForRequests(1));

    const auto &request = server.requests().at(0);
    EXPECT_EQ(request.path, "/v1/events");
    EXPECT_EQ(request.header("authorization"), "Bearer project-key");
    const QJsonArray events = eventsOf(0);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].toObject().value("name"), "application_opened");
    const QJsonObject login = events[1].toObject();
    EXPECT_EQ(login.value("name"), "login_started");
    EXPECT_EQ(login.value("properties").toObject(), QJsonObject({{"method", "apple"}}));
    EXPECT_EQ(login.value("userId"), "user-7");
    EXPECT_TRUE(login.value("time").isString());
}

// At rest the client sets no timer, whatever the user did before: the flush is armed by what is
// queued (the start's own event, a sign-in's events) and gone once the queue is empty again.
TEST_F(HttpAnalyticsClientTest, NoTimerIsPendingAtRest)
{
    const auto drained = [&](int requests) {
        return server.waitForRequests(requests)
            && QTest::qWaitFor([&] { return !client.isSending() && client.queuedCount() == 0; }, 5000);
    };
    configure(true); // "application_opened" waits for the first flush
    EXPECT_EQ(clock.pendingCount(), 1u);
    clock.advance(HttpAnalyticsClient::kFlushInterval);
    ASSERT_TRUE(drained(1));
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(std::chrono::minutes(10));
    EXPECT_EQ(server.requests().size(), 1);

    // A sign-in: its events go at the next flush, and then the client is at rest again.
    client.identify("user-7");
    client.capture("login_started", {{"method", "google"}});
    client.capture("login_successful", {{"method", "google"}});
    EXPECT_EQ(clock.pendingCount(), 1u);
    clock.advance(HttpAnalyticsClient::kFlushInterval);
    ASSERT_TRUE(drained(2));
    EXPECT_EQ(eventsOf(1).size(), 2);
    EXPECT_EQ(clock.pendingCount(), 0u);

    // A batch that failed is retried while it waits, and only then.
    server.enqueue("/v1/events", Response::json(503, ""));
    client.reset();
    client.capture("mac_setup_step", {{"step", "welcome"}});
    clock.advance(HttpAnalyticsClient::kFlushInterval);
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client.isSending() && clock.pendingCount() == 1; }, 5000));
    clock.advance(HttpAnalyticsClient::kFlushInterval);
    ASSERT_TRUE(drained(4));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(HttpAnalyticsClientTest, AFullBatchGoesAtOnceAndTheRestWaits)
{
    configure();
    for (int i = 0; i < HttpAnalyticsClient::kBatchSize + 3; ++i) {
        client.capture(QString("e%1").arg(i), {});
    }
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(eventsOf(0).size(), HttpAnalyticsClient::kBatchSize);
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.queuedCount() == 3; }, 2000));
}

TEST_F(HttpAnalyticsClientTest, OfflineOrFailingKeepsEventsBoundedAndRetries)
{
    server.enqueue("/v1/events", Response::json(503, ""));
    configure();
    client.capture("first", {});
    clock.advance(HttpAnalyticsClient::kFlushInterval);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.queuedCount() == 1; }, 2000)); // back in the queue

    clock.advance(HttpAnalyticsClient::kFlushInterval);
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(eventsOf(1).at(0).toObject().value("name"), "first");
}

TEST_F(HttpAnalyticsClientTest, TheQueueDropsTheOldestWhenFull)
{
    // A host that never answers: the first batch stays in flight, the rest piles up.
    server.setDefault(Response::held());
    configure();
    const int total = int(HttpAnalyticsClient::kQueueLimit) + HttpAnalyticsClient::kBatchSize + 10;
    for (int i = 0; i < total; ++i) {
        client.capture(QString("e%1").arg(i), {});
    }
    EXPECT_EQ(client.queuedCount(), HttpAnalyticsClient::kQueueLimit);
}

TEST_F(HttpAnalyticsClientTest, UnconfiguredOrInsecureHostStaysOffAndDrops)
{
    client.setup({"project-key", "http://analytics.example.com", true, false});
    EXPECT_FALSE(client.isConfigured());
    client.setup({"", server.baseUrl().toString(), true, false});
    EXPECT_FALSE(client.isConfigured());
    client.capture("dropped", {});
    EXPECT_EQ(client.queuedCount(), 0u);
}

// The answer's body is never needed: an endless or huge one is dropped after a few kilobytes, and a
// trickling one or no answer at all ends at the deadline on the scheduler, so the next batch goes.
TEST_F(HttpAnalyticsClientTest, HostileAnswersEndAndTheNextBatchGoes)
{
    const QByteArray chunk(16 * 1024, 'x');
    Response declaredHuge = Response::streamed(200, chunk, 100 * 1024 * 1024);
    declaredHuge.declaredLength = 100 * 1024 * 1024;
    struct Case {
        const char *name;
        Response response;
        bool needsDeadline;
        std::size_t requeued; // events back in the queue once the request ended
    };
    const Case cases[] = {
        {"endless", Response::streamed(200, chunk, -1), false, 0},
        {"huge, declared", declaredHuge, false, 0},
        {"trickling after its status", Response::streamed(200, "x", -1, 20), true, 0},
        {"no answer at all", Response::held(), true, 1},
    };
    configure();
    int sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = server.streamedBytes();
        server.enqueue("/v1/events", c.response);
        client.capture(c.name, {});
        ++sent; // goes as soon as the previous request has ended
        ASSERT_TRUE(QTest::qWaitFor([&] { client.flush(); return server.requests().size() == sent; }, 5000));
        if (c.needsDeadline) {
            QTest::qWait(100);
            client.flush(); // still in flight: nothing new goes
            EXPECT_EQ(server.requests().size(), sent);
            clock.advance(HttpAnalyticsClient::kRequestDeadline);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.queuedCount() == c.requeued; }, 5000));
        EXPECT_EQ(eventsOf(sent - 1).size(), 1);
        EXPECT_LT(server.streamedBytes() - before, 8 * 1024 * 1024);
        // The slot is free again: the next flush sends.
        server.enqueue("/v1/events", Response::json(200, "{}"));
        client.capture("next", {});
        ++sent;
        ASSERT_TRUE(QTest::qWaitFor([&] { client.flush(); return server.requests().size() == sent; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.queuedCount() == 0; }, 5000));
    }
}
