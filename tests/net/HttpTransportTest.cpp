#include "net/HttpTransport.h"

#include "base/TransportError.h"
#include "support/CoroutineTestHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"

#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace brevilox;
using namespace std::chrono_literals;
using test::LoopbackHttpServer;
using test::ManualScheduler;
using test::TaskProbe;
using Response = LoopbackHttpServer::Response;

namespace {

class HttpTransportTest : public ::testing::Test {
protected:
    QNetworkRequest request(const QByteArray &path) const
    {
        return QNetworkRequest(QUrl(server.baseUrl().toString() + QString::fromLatin1(path)));
    }
    static bool finish(const TaskProbe<HttpResponse> &probe, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return probe.done(); }, ms);
    }
    static TransportError::Kind failureOf(const TaskProbe<HttpResponse> &probe)
    {
        return probe.errorAs<TransportError>().kind();
    }

    LoopbackHttpServer server;
    ManualScheduler clock;
    HttpTransport transport{clock};
};

// A gzip member holding `text`, as a server would send it (the trailer's checksum is left at zero:
// these tests only ever send a cut-short prefix).
QByteArray gzipOf(const QByteArray &text)
{
    const QByteArray zlib = qCompress(text, 9);
    const QByteArray deflate = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4); // length prefix, header, adler32
    QByteArray trailer(8, '\0');
    qToLittleEndian<quint32>(quint32(text.size()), trailer.data() + 4);
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + deflate + trailer;
}

} // namespace

// Qt resends a request whose connection closed before an answer came; for a POST the server may
// already have acted on it (a command is charged), so it goes out once and the caller hears that
// the connection was lost.
TEST_F(HttpTransportTest, APostGoesOutOnceWhenTheServerDropsTheConnectionAfterReadingIt)
{
    server.enqueue("/command", Response::dropped());
    server.setDefault("/command", Response::json(200, R"({"charged":"twice"})"));
    TaskProbe<HttpResponse> probe(transport.post(request("/command"), R"({"text":"x"})", {1024, 30s}));
    ASSERT_TRUE(finish(probe));
    ASSERT_TRUE(probe.threw());
    EXPECT_EQ(failureOf(probe), TransportError::Kind::ConnectionLost);
    QTest::qWait(200);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].body, R"({"text":"x"})");
    EXPECT_EQ(clock.pendingCount(), 0u);

    // The next command has a connection of its own and goes through.
    TaskProbe<HttpResponse> next(transport.post(request("/command"), "{}", {1024, 30s}));
    ASSERT_TRUE(finish(next));
    ASSERT_FALSE(next.threw());
    EXPECT_EQ(next.value().status, 200);
}

// Qt inflates a compressed body out of sight and takes one cut short at the end of its stream for
// a whole one. Answers are asked for uncompressed; a server that compresses anyway, whole or cut
// short, sends no answer. A plain body cut short in its framing, chunked or declared, is a lost
// connection.
TEST_F(HttpTransportTest, ACompressedOrCutShortAnswerIsNeverA200)
{
    QByteArray text;
    for (int i = 0; text.size() < 200 * 1024; ++i) {
        text += "{\"line\":" + QByteArray::number(i * 7919 % 100003) + "},";
    }
    const QByteArray whole = gzipOf(text);
    const QByteArray third = whole.left(whole.size() / 3);
    QByteArray broken = whole;
    broken.replace(40, 400, QByteArray(400, '\xff'));
    struct Case {
        const char *name;
        QByteArray sent;
        bool gzip;
        bool chunked;
        qint64 declared;
        TransportError::Kind kind;
    };
    const Case cases[] = {
        {"gzip, chunked, cut short", third, true, true, -1, TransportError::Kind::Other},
        {"gzip, ends with the connection, cut short", third, true, false, -1, TransportError::Kind::Other},
        {"gzip, broken stream", broken, true, false, -1, TransportError::Kind::Other},
        {"gzip, declared length, cut short", third, true, false, whole.size(), TransportError::Kind::ConnectionLost},
        {"plain, declared length, cut short", text.left(1000), false, false, text.size(),
         TransportError::Kind::ConnectionLost},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Response answer = Response::streamed(200, c.sent, c.sent.size());
        if (c.gzip) {
            answer.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        }
        answer.chunked = c.chunked;
        answer.declaredLength = c.declared;
        server.enqueue("/cut", answer);
        TaskProbe<HttpResponse> probe(transport.get(request("/cut"), {4 * 1024 * 1024, 30s}));
        ASSERT_TRUE(finish(probe));
        ASSERT_TRUE(probe.threw()) << probe.value().body.size() << " bytes came back as an answer";
        EXPECT_EQ(failureOf(probe), c.kind);
        EXPECT_EQ(server.requests().last().header("Accept-Encoding"), "identity");
    }
}

// The cap holds before the body is buffered: a declared length over it is refused at the headers
// (the slow body after them is never waited for), and an endless body, chunked or not, is stopped
// soon after the cap with only a small multiple of it ever sent.
TEST_F(HttpTransportTest, TheCapRefusesADeclaredLengthAndStopsEndlessAnswers)
{
    constexpr qint64 cap = 64 * 1024;
    Response declared = Response::streamed(200, "x", -1, 1000);
    declared.declaredLength = 100 * 1024 * 1024;
    server.enqueue("/declared", declared);
    TaskProbe<HttpResponse> refused(transport.get(request("/declared"), {cap, 30s}));
    ASSERT_TRUE(finish(refused, 900));
    EXPECT_EQ(failureOf(refused), TransportError::Kind::AnswerTooLarge);

    for (const bool chunked : {true, false}) {
        SCOPED_TRACE(chunked ? "chunked" : "plain");
        Response endless = Response::streamed(200, QByteArray(16 * 1024, 'x'), -1);
        endless.chunked = chunked;
        server.enqueue("/endless", endless);
        const qint64 before = server.streamedBytes();
        TaskProbe<HttpResponse> probe(transport.get(request("/endless"), {cap, 30s}));
        ASSERT_TRUE(finish(probe));
        EXPECT_EQ(failureOf(probe), TransportError::Kind::AnswerTooLarge);
        EXPECT_LT(server.streamedBytes() - before, 16 * 1024 * 1024);
        EXPECT_EQ(clock.pendingCount(), 0u);
    }

    // Exactly the cap, chunked, is an answer.
    Response full = Response::streamed(200, QByteArray(16 * 1024, 'y'), cap);
    full.chunked = true;
    server.enqueue("/full", full);
    TaskProbe<HttpResponse> fits(transport.get(request("/full"), {cap, 30s}));
    ASSERT_TRUE(finish(fits));
    ASSERT_FALSE(fits.threw());
    EXPECT_EQ(fits.value().body, QByteArray(cap, 'y'));
}
