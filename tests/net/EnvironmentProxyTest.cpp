#include "net/EnvironmentProxy.h"

#include "HttpTransportFixture.h"
#include "ScriptedServer.h"
#include "TrustingCertificate.h"
#include "base/TransportError.h"

#include <QHash>
#include <QNetworkInterface>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <optional>

using namespace brevilox;
using test::HttpTransportFixture;
using test::ScriptedServer;
using test::TrustingCertificate;
using test::serveTls;

namespace {

// A self-signed certificate for backend.example.test (P-256, valid for a century), trusted by nothing.
const char kCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBtjCCAVygAwIBAgIUPwlHmPD9bPtcLJQTBmfPpgl2jaIwCgYIKoZIzj0EAwIw\n"
    "HzEdMBsGA1UEAwwUYmFja2VuZC5leGFtcGxlLnRlc3QwIBcNMjYxMjEzMDkyMTI1\n"
    "WhgPMjEyNjExMTkwOTIxMjVaMB8xHTAbBgNVBAMMFGJhY2tlbmQuZXhhbXBsZS50\n"
    "ZXN0MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEoNwrM7MU08UJVVYW69C7UdZN\n"
    "4ufS47NHpveatmVJzbxhT+hyJEhqlcMVqp0WWs+nG34sw49pd9TIqMx+SPEQbaN0\n"
    "MHIwHQYDVR0OBBYEFGP0XO/a7Ox9gCHqK7TQsXNOn4IEMB8GA1UdIwQYMBaAFGP0\n"
    "XO/a7Ox9gCHqK7TQsXNOn4IEMA8GA1UdEwEB/wQFMAMBAf8wHwYDVR0RBBgwFoIU\n"
    "YmFja2VuZC5leGFtcGxlLnRlc3QwCgYIKoZIzj0EAwIDSAAwRQIhAMBDSu2SR9Mr\n"
    "GcKxAH07WQen06BvJWCoj4pz18uNHlNfAiA6CVlf3f0OjGZ70AU9pFee9miYspy4\n"
    "TK3OhAbNVqOPJw==\n"
    "-----END CERTIFICATE-----\n";
const char kKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgidXk/0j6AaKBj09E\n"
    "H9XapFCJ3wwc6Hrf8TtW86o7aI2hRANCAASg3CszsxTTxQlVVhbr0LtR1k3i59Lj\n"
    "s0em95q2ZUnNvGFP6HIkSGqVwxWqnRZaz6cbfizDj2l31MiozH5I8RBt\n"
    "-----END PRIVATE KEY-----\n";

EnvironmentProxy::Environment environment(QHash<QByteArray, QByteArray> variables)
{
    return [variables](const char *name) { return variables.value(name); };
}

// The proxy variables of this process, set for one test and put back after it.
class ProxyEnvironment {
public:
    explicit ProxyEnvironment(const QHash<QByteArray, QByteArray> &variables)
    {
        for (const char *name : kNames) {
            m_before.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            variables.contains(name) ? qputenv(name, variables.value(name)) : qunsetenv(name);
        }
    }
    ~ProxyEnvironment()
    {
        for (auto it = m_before.constBegin(); it != m_before.constEnd(); ++it) {
            it.value() ? qputenv(it.key().constData(), *it.value()) : qunsetenv(it.key().constData());
        }
    }
    ProxyEnvironment(const ProxyEnvironment &) = delete;
    ProxyEnvironment &operator=(const ProxyEnvironment &) = delete;

private:
    static constexpr const char *kNames[] = {"http_proxy", "https_proxy", "no_proxy",
                                             "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"};
    QHash<QByteArray, std::optional<QByteArray>> m_before;
};

// A proxy on 127.0.0.1 that keeps the head of every request it is sent. A request for a whole
// address it answers itself; a CONNECT it tunnels to 127.0.0.1 on the port asked for, as if every
// name resolved there.
class LoggingProxy {
public:
    LoggingProxy()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] { onRead(client); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // Each request's head, up to its blank line.
    const QList<QByteArray> &heads() const { return m_heads; }

private:
    void onRead(QTcpSocket *client)
    {
        if (auto *upstream = client->property("upstream").value<QTcpSocket *>()) {
            upstream->write(client->readAll());
            return;
        }
        QByteArray buffered = client->property("buffered").toByteArray() + client->readAll();
        const qsizetype end = buffered.indexOf("\r\n\r\n");
        if (end < 0) {
            client->setProperty("buffered", buffered);
            return;
        }
        const QByteArray head = buffered.left(end);
        m_heads.append(head);
        if (!head.startsWith("CONNECT ")) {
            client->write("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nvia proxy");
            client->disconnectFromHost();
            return;
        }
        const QByteArray authority = head.split(' ').value(1);
        auto *upstream = new QTcpSocket(client);
        client->setProperty("upstream", QVariant::fromValue(upstream));
        const QByteArray early = buffered.mid(end + 4);
        QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, early] {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            upstream->write(early);
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, client,
                         [client, upstream] { client->write(upstream->readAll()); });
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        upstream->connectToHost(QHostAddress::LocalHost, authority.mid(authority.lastIndexOf(':') + 1).toUShort());
    }

    QTcpServer m_server;
    QList<QByteArray> m_heads;
};

class EnvironmentProxyTest : public HttpTransportFixture {
protected:
    LoggingProxy proxy;
};

QString describe(const QNetworkProxy &proxy)
{
    switch (proxy.type()) {
    case QNetworkProxy::NoProxy:
        return QStringLiteral("direct");
    case QNetworkProxy::HttpProxy:
        return QStringLiteral("http %1:%2 %3").arg(proxy.hostName()).arg(proxy.port()).arg(proxy.user());
    case QNetworkProxy::Socks5Proxy:
        return QStringLiteral("socks5 %1:%2").arg(proxy.hostName()).arg(proxy.port());
    default:
        return QStringLiteral("other");
    }
}

} // namespace

// Which proxy the variables name for which address, as Qt's system configuration reads them.
TEST(EnvironmentProxy, TheVariablesNameTheProxyForEachScheme)
{
    struct Case {
        const char *name;
        QHash<QByteArray, QByteArray> variables;
        const char *url;
        const char *expected;
    };
    const Case cases[] = {
        {"nothing set", {}, "https://api.example.com/", "direct"},
        {"http", {{"http_proxy", "http://proxy.corp:3128"}}, "http://api.example.com/", "http proxy.corp:3128 "},
        {"https has its own", {{"http_proxy", "http://plain:1"}, {"https_proxy", "http://tls:2"}},
         "https://api.example.com/", "http tls:2 "},
        {"https falls back to http_proxy", {{"http_proxy", "http://plain:1"}}, "https://api.example.com/",
         "http plain:1 "},
        {"http never takes https_proxy", {{"https_proxy", "http://tls:2"}}, "http://api.example.com/", "direct"},
        {"upper case when lower case is unset", {{"HTTPS_PROXY", "http://upper:3"}}, "https://api.example.com/",
         "http upper:3 "},
        {"lower case first", {{"https_proxy", "http://lower:4"}, {"HTTPS_PROXY", "http://upper:3"}},
         "https://api.example.com/", "http lower:4 "},
        {"no scheme", {{"https_proxy", "proxy.corp:3128"}}, "https://api.example.com/", "http proxy.corp:3128 "},
        {"no port", {{"https_proxy", "http://proxy.corp"}}, "https://api.example.com/", "http proxy.corp:8080 "},
        {"credentials", {{"https_proxy", "http://us%40er:pw@proxy.corp:3128"}}, "https://api.example.com/",
         "http proxy.corp:3128 us@er"},
        {"socks", {{"https_proxy", "socks5h://gate:1081"}}, "https://api.example.com/", "socks5 gate:1081"},
        {"a scheme no one here speaks", {{"https_proxy", "https://proxy.corp:443"}}, "https://api.example.com/",
         "direct"},
        {"localhost", {{"http_proxy", "http://proxy.corp:3128"}}, "http://localhost:8080/", "direct"},
        {"localhost.localdomain", {{"http_proxy", "http://proxy.corp:3128"}}, "http://localhost.localdomain/",
         "direct"},
        {"127.0.0.0/8", {{"http_proxy", "http://proxy.corp:3128"}}, "http://127.1.2.3:8080/", "direct"},
        {"::1", {{"http_proxy", "http://proxy.corp:3128"}}, "http://[::1]:8080/", "direct"},
        {"exempt", {{"https_proxy", "http://proxy.corp:3128"}, {"no_proxy", "corp, example.com"}},
         "https://api.example.com/", "direct"},
        {"exempt in upper case", {{"https_proxy", "http://proxy.corp:3128"}, {"NO_PROXY", "example.com"}},
         "https://api.example.com/", "direct"},
        {"not exempt", {{"https_proxy", "http://proxy.corp:3128"}, {"no_proxy", "example.org"}},
         "https://api.example.com/", "http proxy.corp:3128 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(EnvironmentProxy::forUrl(QUrl(c.url), environment(c.variables))), c.expected);
    }
}

// no_proxy names a host and every host below it, never one that only ends in the same letters.
TEST(EnvironmentProxy, NoProxyMatchesNamesAndTheNamesBelowThem)
{
    struct Case {
        const char *noProxy;
        const char *host;
        bool exempt;
    };
    const Case cases[] = {
        {"example.com", "example.com", true},
        {"example.com", "api.example.com", true},
        {"example.com", "badexample.com", false},
        {".example.com", "api.example.com", true},
        {".example.com", "example.com", true},
        {"*.example.com", "a.b.example.com", true},
        {"example.com.", "api.example.com", true},
        {"EXAMPLE.com", "api.example.com", true},
        {" example.org ,  example.com ", "api.example.com", true},
        {"*", "anything.example", true},
        {"192.0.2.7", "192.0.2.7", true},
        {"2.7", "192.0.2.7", true}, // as Qt's own matching: suffixes at a dot, addresses included
        {"", "example.com", false},
        {",", "example.com", false},
        {"api.example.com", "example.com", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.noProxy) + " / " + c.host);
        EXPECT_EQ(EnvironmentProxy::exempts(c.noProxy, QString::fromLatin1(c.host)), c.exempt);
    }
}

// Plain http through the proxy names the whole address (with the proxy's credentials); what
// no_proxy names, and loopback, is reached directly.
TEST_F(EnvironmentProxyTest, PlainHttpGoesThroughTheEnvironmentsProxyUnlessExempt)
{
    QTcpServer direct;
    ASSERT_TRUE(direct.listen(QHostAddress::AnyIPv4, 0));
    ScriptedServer answering(direct);
    answering.script = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ndirect";
    QString address; // one of this machine's own, not loopback
    for (const QHostAddress &candidate : QNetworkInterface::allAddresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol && !candidate.isLoopback()) {
            address = candidate.toString();
            break;
        }
    }
    const QByteArray proxyUrl = "http://user:secret@127.0.0.1:" + QByteArray::number(proxy.port());
    const ProxyEnvironment env({{"http_proxy", proxyUrl}, {"no_proxy", "example.org," + address.toLatin1()}});

    auto proxied = get(QStringLiteral("http://backend.example.test:8080/v1/doc?x=1"));
    ASSERT_TRUE(finish(proxied));
    ASSERT_FALSE(proxied.threw()) << proxied.errorAs<TransportError>().description().toStdString();
    EXPECT_EQ(proxied.value().body, "via proxy");
    ASSERT_EQ(proxy.heads().size(), 1);
    const QByteArray head = proxy.heads().at(0);
    EXPECT_TRUE(head.startsWith("GET http://backend.example.test:8080/v1/doc?x=1 HTTP/1.1\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nHost: backend.example.test:8080\r\n"));
    EXPECT_TRUE(head.contains("\r\nProxy-Authorization: Basic " + QByteArray("user:secret").toBase64()));

    auto loopback = get(QStringLiteral("http://127.0.0.1:%1/doc").arg(direct.serverPort()));
    ASSERT_TRUE(finish(loopback));
    ASSERT_FALSE(loopback.threw());
    EXPECT_EQ(loopback.value().body, "direct");

    if (address.isEmpty()) {
        GTEST_SKIP() << "no address but loopback to reach directly";
    }
    auto exempt = get(QStringLiteral("http://%1:%2/doc").arg(address).arg(direct.serverPort()));
    ASSERT_TRUE(finish(exempt));
    ASSERT_FALSE(exempt.threw()) << exempt.errorAs<TransportError>().description().toStdString();
    EXPECT_EQ(exempt.value().body, "direct");
    EXPECT_EQ(proxy.heads().size(), 1);
}

// https goes through a CONNECT tunnel that carries only TLS, still verified for the host asked for.
TEST_F(EnvironmentProxyTest, HttpsTunnelsThroughTheEnvironmentsProxy)
{
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "no TLS backend";
    }
    QSslServer tls;
    serveTls(tls, kCertificate, kKey);
    ASSERT_TRUE(tls.listen(QHostAddress::LocalHost, 0));
    ScriptedServer answering(tls);
    answering.script = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret";
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    const ProxyEnvironment env({{"https_proxy", proxyUrl}, {"no_proxy", "example.org"}});
    const QString url = QStringLiteral("https://backend.example.test:%1/v1/doc").arg(tls.serverPort());

    {
        const TrustingCertificate trusting(kCertificate);
        auto tunnelled = get(url);
        ASSERT_TRUE(finish(tunnelled));
        ASSERT_FALSE(tunnelled.threw()) << tunnelled.errorAs<TransportError>().description().toStdString();
        EXPECT_EQ(tunnelled.value().body, "secret");
        ASSERT_EQ(proxy.heads().size(), 1);
        EXPECT_TRUE(proxy.heads().at(0).startsWith("CONNECT backend.example.test:"
                                                   + QByteArray::number(tls.serverPort()) + " HTTP/1.1\r\n"))
            << proxy.heads().at(0).toStdString();
        EXPECT_TRUE(answering.received().startsWith("GET /v1/doc HTTP/1.1\r\n"));
    }

    // Untrusted, the same tunnel is no connection.
    auto refused = get(url);
    ASSERT_TRUE(finish(refused));
    ASSERT_TRUE(refused.threw());
    EXPECT_EQ(refused.errorAs<TransportError>().kind(), TransportError::Kind::CannotConnect);
    EXPECT_EQ(proxy.heads().size(), 2);
}
