#include "net/HttpTransport.h"

#include "HttpTransportFixture.h"
#include "ScriptedServer.h"
#include "TrustingCertificate.h"
#include "base/TransportError.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace brevilox;
using namespace std::chrono_literals;
using test::HttpTransportFixture;
using test::ScriptedServer;
using test::TaskProbe;
using test::TrustingCertificate;
using test::serveTls;

namespace {

// A self-signed certificate for 127.0.0.1 (P-256, valid for a century), trusted by nothing.
const char kCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBkDCCATagAwIBAgIUKE2+ZhFMjVOGdZdFO0W7g5aU4AQwCgYIKoZIzj0EAwIw\n"
    "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzAyMzk0OVoYDzIxMjYxMTE5\n"
    "MDIzOTQ5WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
    "PQMBBwNCAASi+fPaMbILnrxgU9PEC7wigZ96Pd5OznR+wMmtsV4vVuf/mqkNXJIs\n"
    "tJ+DMAmUh/QrvrDyQiwTjycKgD20MttNo2QwYjAdBgNVHQ4EFgQUoncj1H5ggkkd\n"
    "cuyQV8jW2rGgbCUwHwYDVR0jBBgwFoAUoncj1H5ggkkdcuyQV8jW2rGgbCUwDwYD\n"
    "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC\n"
    "IQC9uFcb3AkK+i4/jlKUrWOvX0Ye2iYa/TeB52ZDFP+V6AIgOJxkh9SUm3ry6BVA\n"
    "c9q791nUmaaYHVg/EeRmyxHXpdM=\n"
    "-----END CERTIFICATE-----\n";
const char kKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgvk9umFPQy4jVjdg5\n"
    "Ts9krpp0j9qnkcbnLVhdPDxHYVGhRANCAASi+fPaMbILnrxgU9PEC7wigZ96Pd5O\n"
    "znR+wMmtsV4vVuf/mqkNXJIstJ+DMAmUh/QrvrDyQiwTjycKgD20MttN\n"
    "-----END PRIVATE KEY-----\n";

class HttpExchangeTest : public HttpTransportFixture {
protected:
    HttpExchangeTest() { EXPECT_TRUE(plain.listen(QHostAddress::LocalHost, 0)); }

    QString plainUrl(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(plain.serverPort()).arg(QLatin1String(path));
    }

    QTcpServer plain;
    ScriptedServer scripted{plain};
};

} // namespace

// The answer's framing as servers write it, well and badly, and the connection's end after it: what
// comes back is the body the framing delimits, and a head or framing that is not HTTP is no answer
// at all (nor a lost connection).
TEST_F(HttpExchangeTest, AnswersAreReadByTheirFraming)
{
    using Kind = TransportError::Kind;
    struct Case {
        const char *name;
        QByteArray script;
        std::optional<QByteArray> body; // absent: the request fails as `kind`
        Kind kind = Kind::Other;
        ScriptedServer::Ending ending = ScriptedServer::Ending::Close;
    };
    const Case cases[] = {
        {"declared length", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", QByteArray("abc")},
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n",
         QByteArray("abc0123456789")},
        {"to the connection's end", "HTTP/1.0 200 OK\r\n\r\nuntil close", QByteArray("until close")},
        // Whole only if the connection ended in order: a reset may have cut it anywhere.
        {"to the connection's end, then a reset",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"idToken\":\"cut", std::nullopt,
         Kind::ConnectionLost, ScriptedServer::Ending::Reset},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         QByteArray("ok")},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", QByteArray()},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", std::nullopt},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
         std::nullopt},
        {"a broken chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
         std::nullopt},
        {"a chunk longer than its size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n0\r\n\r\n", std::nullopt},
        {"chunks without their end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", std::nullopt,
         Kind::ConnectionLost},
        {"a head with no end", "HTTP/1.1 200 OK\r\nX: " + QByteArray(100 * 1024, 'h'), std::nullopt},
        {"a head with bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", std::nullopt},
        {"a head with a bare line feed in it", "HTTP/1.1 200 OK\r\nX: 1\nContent-Length: 2\r\n\r\nok", std::nullopt},
        // A transfer coding other than chunked would hand the caller a body still encoded.
        {"gzip, then chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", std::nullopt},
        {"gzip, then chunked, on two lines",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         std::nullopt},
        {"gzip to the connection's end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nabc", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scripted.script = c.script;
        scripted.ending = c.ending;
        auto probe = get(plainUrl("/doc"));
        ASSERT_TRUE(finish(probe));
        if (c.body) {
            ASSERT_FALSE(probe.threw()) << probe.errorAs<TransportError>().description().toStdString();
            EXPECT_EQ(probe.value().body, *c.body);
        } else {
            ASSERT_TRUE(probe.threw()) << probe.value().body.toStdString();
            EXPECT_EQ(probe.errorAs<TransportError>().kind(), c.kind);
        }
    }
}

// What goes out: one request line with the address's path and query, our own framing headers and
// the caller's, never a header that would smuggle a line of its own.
TEST_F(HttpExchangeTest, TheRequestCarriesItsOwnFramingAndTheCallersHeaders)
{
    scripted.script = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    QNetworkRequest request(QUrl(plainUrl("/v1/run?key=a%20b")));
    request.setRawHeader("Authorization", "Bearer t");
    request.setRawHeader("X-Evil", "x\r\nInjected: 1");
    request.setRawHeader("Connection", "keep-alive");
    TaskProbe<HttpResponse> probe(transport.post(request, "{\"a\":1}", {1024, 30s}));
    ASSERT_TRUE(finish(probe));
    ASSERT_FALSE(probe.threw());
    const QByteArray sent = scripted.received();
    EXPECT_TRUE(sent.startsWith("POST /v1/run?key=a%20b HTTP/1.1\r\n")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(plain.serverPort()) + "\r\n"));
    EXPECT_TRUE(sent.contains("\r\nAuthorization: Bearer t\r\n"));
    EXPECT_TRUE(sent.contains("\r\nConnection: close\r\n"));
    EXPECT_FALSE(sent.contains("keep-alive"));
    EXPECT_FALSE(sent.contains("Injected"));
    EXPECT_TRUE(sent.endsWith("\r\nContent-Length: 7\r\n\r\n{\"a\":1}"));
}

// TLS is verified against the system's certificates: a certificate nobody vouches for is no
// connection, and the same server trusted answers over it.
TEST_F(HttpExchangeTest, TlsAnswersOnlyFromAVerifiedServer)
{
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "no TLS backend";
    }
    QSslServer tls;
    serveTls(tls, kCertificate, kKey);
    ASSERT_TRUE(tls.listen(QHostAddress::LocalHost, 0));
    ScriptedServer answering(tls);
    answering.script = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret";
    const QString url = QStringLiteral("https://127.0.0.1:%1/doc").arg(tls.serverPort());

    auto refused = get(url);
    ASSERT_TRUE(finish(refused));
    ASSERT_TRUE(refused.threw());
    EXPECT_EQ(refused.errorAs<TransportError>().kind(), TransportError::Kind::CannotConnect);

    const TrustingCertificate trusting(kCertificate);
    auto trusted = get(url);
    ASSERT_TRUE(finish(trusted));
    ASSERT_FALSE(trusted.threw());
    EXPECT_EQ(trusted.value().body, "secret");
}

// Over TLS, an answer that runs to the connection's end is whole only when the server closed the
// TLS stream itself (its close_notify); a TCP connection that ends beneath it may have been cut by
// anyone on the way.
TEST_F(HttpExchangeTest, OverTlsAnAnswerToTheConnectionsEndNeedsTheClosingAlert)
{
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "no TLS backend";
    }
    QSslServer tls;
    serveTls(tls, kCertificate, kKey);
    ASSERT_TRUE(tls.listen(QHostAddress::LocalHost, 0));
    ScriptedServer answering(tls);
    answering.script = "HTTP/1.1 200 OK\r\n\r\n{\"idToken\":\"whole\"}";
    const QString url = QStringLiteral("https://127.0.0.1:%1/doc").arg(tls.serverPort());
    const TrustingCertificate trusting(kCertificate);

    auto closed = get(url);
    ASSERT_TRUE(finish(closed));
    ASSERT_FALSE(closed.threw()) << closed.errorAs<TransportError>().description().toStdString();
    EXPECT_EQ(closed.value().body, "{\"idToken\":\"whole\"}");

    for (const auto ending : {ScriptedServer::Ending::Drop, ScriptedServer::Ending::Reset}) {
        SCOPED_TRACE(ending == ScriptedServer::Ending::Drop ? "TCP closed" : "TCP reset");
        answering.ending = ending;
        auto cut = get(url);
        ASSERT_TRUE(finish(cut));
        ASSERT_TRUE(cut.threw()) << cut.value().body.toStdString();
        EXPECT_EQ(cut.errorAs<TransportError>().kind(), TransportError::Kind::ConnectionLost);
    }
}
