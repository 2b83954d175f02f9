/*
 * Checks how the analytics client queues captured events and sends them in batches to a loopback
 * server standing in for the analytics host. Each test configures the client against the server's
 * base URL, captures events, and then either advances the manual scheduler by the flush interval
 * or fills a batch so a send happens at once. The requests the server recorded are read back and
 * their JSON "events" array inspected. Failing and never-answering hosts check that events go back
 * into the queue, are retried and stay within the queue limit.
 */
#include "platform/linux/HttpAnalyticsClient.h"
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
    // With lifecycle set, the first test expects an application_opened event ahead of any event
    // captured afterwards.
    void configure(bool lifecycle = false)
    {
        client.setup({"project-key", server.baseUrl().toString(), lifecycle, false});
    }
    // A body that is not a JSON object gives an empty array here, so a malformed request shows up
    // as a size mismatch rather than a crash.
    QJsonArray eventsOf(int request) const
    {
        return QJsonDocument::fromJson(server.requests().at(request).body).object().value("events").toArray();
    }

    LoopbackHttpServer server;
    // The client is built from this clock, so the clock must be declared before the client to be
    // constructed first.
    ManualScheduler clock;
    HttpAnalyticsClient client{clock};
};

} // namespace

TEST_F(HttpAnalyticsClientTest, sendsBatchesOnTheFlushIntervalWithTheProjectKey)
{
    configure(true);
    client.identify("user-7");
    client.capture("login_started", {{"method", "apple"}});
    // Only the scheduler's advance below triggers the send, since the clock is manual and never
    // moves on its own.
    EXPECT_EQ(server.requests().size(), 0); // nothing until the flush
    clock.advance(HttpAnalyticsClient::kFlushInterval);
    ASSERT_TRUE(server.waitForRequests(1));

    const auto &request = server.requests().at(0);
    EXPECT_EQ(request.path, "/v1/events");
    EXPECT_EQ(request.header("authorization"), "Bearer project-key");
    const QJsonArray events = eventsOf(0);
    // Two events: the lifecycle one added by configure(true), then the captured one.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].toObject().value("name"), "application_opened");
    const QJsonObject login = events[1].toObject();
    EXPECT_EQ(login.value("name"), "login_started");
    EXPECT_EQ(login.value("properties").toObject(), QJsonObject({{"method", "apple"}}));
    // The identity set before the capture is stamped on the event.
    EXPECT_EQ(login.value("userId"), "user-7");
    EXPECT_TRUE(login.value("time").isString());
}

TEST_F(HttpAnalyticsClientTest, aFullBatchGoesAtOnceAndTheRestWaits)
{
    configure();
    // With a batch size of N this captures N + 3 events: the first N leave in one request without
    // any clock advance, and 3 stay queued.
    for (int i = 0; i < HttpAnalyticsClient::kBatchSize + 3; ++i) {
        client.capture(QString("e%1").arg(i), {});
    }
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(eventsOf(0).size(), HttpAnalyticsClient::kBatchSize);
    // Polled, because the queue count settles only after the batch has been handed to the request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.queuedCount() == 3; }, 2000));
}

TEST_F(HttpAnalyticsClientTest, offlineOrFailingKeepsEventsBoundedAndRetries)
{
    // Only the first request gets the 503; later ones get the server's default answer.
    server.enqueue("/v1/events", Response::json(503, ""));
    configure();
    client.capture("first", {});
    clock.advance(HttpAnalyticsClient::kFlushInterval);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.queuedCount() == 1; }, 2000)); // back in the queue

    // The second flush resends the event the failed request put back.
    clock.advance(HttpAnalyticsClient::kFlushInterval);
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(eventsOf(1).at(0).toObject().value("name"), "first");
}

TEST_F(HttpAnalyticsClientTest, theQueueDropsTheOldestWhenFull)
{
    // A host that never answers: the first batch stays in flight, the rest piles up.
    server.setDefault(Response::held());
    configure();
    // The first batch stays in flight, so limit + 10 events pile up in the queue and the oldest 10
    // are dropped, leaving exactly the limit.
    const int total = int(HttpAnalyticsClient::kQueueLimit) + HttpAnalyticsClient::kBatchSize + 10;
    for (int i = 0; i < total; ++i) {
        client.capture(QString("e%1").arg(i), {});
    }
    EXPECT_EQ(client.queuedCount(), HttpAnalyticsClient::kQueueLimit);
}

TEST_F(HttpAnalyticsClientTest, unconfiguredOrInsecureHostStaysOffAndDrops)
{
    // A plain http host is refused, so setup leaves the client unconfigured.
    client.setup({"project-key", "http://analytics.example.com", true, false});
    EXPECT_FALSE(client.isConfigured());
    client.setup({"", server.baseUrl().toString(), true, false});
    EXPECT_FALSE(client.isConfigured());
    // Captures on an unconfigured client are dropped instead of queued.
    client.capture("dropped", {});
    EXPECT_EQ(client.queuedCount(), 0u);
}
