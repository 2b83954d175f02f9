#include "net/BackendTransport.h"
#include "base/TransportError.h"
#include "support/CoroutineTestHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;
using namespace std::chrono_literals;
using test::LoopbackHttpServer;
using test::ManualScheduler;
using test::TaskProbe;
using Response = LoopbackHttpServer::Response;

namespace {

class BackendTransportTest : public ::testing::Test {
protected:
    QNetworkRequest request(const QByteArray &path) const
    {
        QNetworkRequest r(QUrl(server.baseUrl().toString() + QString::fromLatin1(path)));
        r.setRawHeader("Authorization", "Bearer secret-token");
        r.setRawHeader("Content-Type", "application/json");
        return r;
    }
    void waitDone(const TaskProbe<BackendResponse> &probe)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.done(); }, 5000));
    }
    TransportError::Kind failureOf(const TaskProbe<BackendResponse> &probe)
    {
        return probe.errorAs<TransportError>().kind();
    }

    LoopbackHttpServer server;
    ManualScheduler clock;
    BackendTransport transport{clock};
};

} // namespace

TEST_F(BackendTransportTest, AnyHttpStatusIsAnAnswerWithItsBody)
{
    server.enqueue("/ok", Response::json(200, R"({"a":1})"));
    server.enqueue("/bad", Response::json(500, "oops"));
    TaskProbe<BackendResponse> ok(transport.post(request("/ok"), R"({"x":true})"));
    TaskProbe<BackendResponse> bad(transport.post(request("/bad"), "{}"));
    waitDone(ok);
    waitDone(bad);
    EXPECT_EQ(ok.value().status, 200);
    EXPECT_EQ(ok.value().body, R"({"a":1})");
    EXPECT_EQ(bad.value().status, 500);
    EXPECT_EQ(bad.value().body, "oops");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].body, R"({"x":true})");
}

TEST_F(BackendTransportTest, ARedirectIsReturnedNotFollowed)
{
    Response redirect = Response::json(307, "");
    redirect.headers.append({"Location", server.baseUrl().toString().toUtf8() + "/elsewhere"});
    server.enqueue("/start", redirect);
    QNetworkRequest followMe = request("/start");
    followMe.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    TaskProbe<BackendResponse> probe(transport.post(followMe, "{}"));
    waitDone(probe);
    EXPECT_EQ(probe.value().status, 307);
    QTest::qWait(50);
    ASSERT_EQ(server.requests().size(), 1); // the bearer token went nowhere else
}

TEST_F(BackendTransportTest, TheTimeOutOnTheSchedulerAbortsTheRequest)
{
    server.enqueue("/slow", Response::held());
    TaskProbe<BackendResponse> probe(transport.post(request("/slow"), "{}"));
    ASSERT_TRUE(server.waitForRequests(1));
    clock.advance(29999ms);
    QTest::qWait(20);
    EXPECT_FALSE(probe.done());
    clock.advance(1ms);
    waitDone(probe);
    EXPECT_EQ(failureOf(probe), TransportError::Kind::TimedOut);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(BackendTransportTest, CancellingAbortsTheRequest)
{
    server.enqueue("/slow", Response::held());
    CancellationToken token;
    TaskProbe<BackendResponse> probe(transport.post(request("/slow"), "{}", token));
    ASSERT_TRUE(server.waitForRequests(1));
    token.cancel();
    waitDone(probe);
    EXPECT_EQ(failureOf(probe), TransportError::Kind::Cancelled);
    EXPECT_EQ(clock.pendingCount(), 0u); // the time-out timer is gone too
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 2000));

    TaskProbe<BackendResponse> already(transport.post(request("/slow"), "{}", token));
    waitDone(already);
    EXPECT_EQ(failureOf(already), TransportError::Kind::Cancelled);
}

TEST_F(BackendTransportTest, NoAnswerAtAllIsATransportError)
{
    server.setDefault("/drop", Response::dropped());
    TaskProbe<BackendResponse> dropped(transport.post(request("/drop"), "{}"));
    waitDone(dropped);
    EXPECT_TRUE(dropped.threw());

    QNetworkRequest refused(QUrl("http://127.0.0.1:1/nothing"));
    TaskProbe<BackendResponse> nobody(transport.post(refused, "{}"));
    waitDone(nobody);
    EXPECT_EQ(failureOf(nobody), TransportError::Kind::CannotConnect);
}

// However much a server sends, the transport holds at most its cap: an endless answer and one that
// declares a huge length are aborted with a clear error, and one exactly at the cap still passes.
TEST_F(BackendTransportTest, AnswersAboveTheCapAreAbortedEarly)
{
    const qint64 cap = BackendTransport::kMaxAnswerBytes;
    const QByteArray chunk(64 * 1024, 'x');
    struct Case {
        const char *name;
        Response response;
        bool tooLarge;
    };
    Response declaredHuge = Response::streamed(200, chunk, 100 * 1024 * 1024);
    declaredHuge.declaredLength = 100 * 1024 * 1024;
    const Case cases[] = {
        {"endless", Response::streamed(200, chunk, -1), true},
        {"huge, undeclared", Response::streamed(200, chunk, 100 * 1024 * 1024), true},
        {"huge, declared", declaredHuge, true},
        {"endless error page", Response::streamed(500, chunk, -1), true},
        {"one byte over", Response::streamed(200, chunk, cap + 1), true},
        {"exactly the cap", Response::streamed(200, chunk, cap), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = server.streamedBytes();
        server.enqueue("/big", c.response);
        TaskProbe<BackendResponse> probe(transport.post(request("/big"), "{}"));
        waitDone(probe);
        if (c.tooLarge) {
            ASSERT_TRUE(probe.threw());
            EXPECT_EQ(failureOf(probe), TransportError::Kind::AnswerTooLarge);
            EXPECT_EQ(probe.errorAs<TransportError>().description(), "The server's answer was too large.");
        } else {
            ASSERT_FALSE(probe.threw());
            EXPECT_EQ(probe.value().body.size(), cap);
        }
        // Bounded: what was sent before the abort is a small multiple of the cap, not 100 MB.
        EXPECT_LT(server.streamedBytes() - before, 4 * cap);
        EXPECT_EQ(clock.pendingCount(), 0u);
    }
}

// A trickling answer never finishes on its own: the time-out is an absolute deadline, not one that
// each arriving byte pushes back.
TEST_F(BackendTransportTest, ATricklingAnswerStillTimesOut)
{
    server.enqueue("/trickle", Response::streamed(200, "x", -1, 20));
    TaskProbe<BackendResponse> probe(transport.post(request("/trickle"), "{}"));
    ASSERT_TRUE(server.waitForRequests(1));
    QTest::qWait(150); // bytes keep coming
    EXPECT_FALSE(probe.done());
    clock.advance(30s);
    waitDone(probe);
    EXPECT_EQ(failureOf(probe), TransportError::Kind::TimedOut);
}

// An answer cut short is a lost connection, even when what arrived happens to be valid JSON.
TEST_F(BackendTransportTest, AnAnswerShorterThanItsLengthIsAnError)
{
    Response cut = Response::json(200, R"({"result":"ok"})");
    cut.declaredLength = 500;
    server.enqueue("/cut", cut);
    Response cutError = Response::json(500, "oops");
    cutError.declaredLength = 500;
    server.enqueue("/cut", cutError);
    for (int i = 0; i < 2; ++i) {
        TaskProbe<BackendResponse> probe(transport.post(request("/cut"), "{}"));
        waitDone(probe);
        ASSERT_TRUE(probe.threw()) << i;
        EXPECT_EQ(failureOf(probe), TransportError::Kind::ConnectionLost) << i;
    }
}
