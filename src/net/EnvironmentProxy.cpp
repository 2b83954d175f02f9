/*
 * Chooses the proxy for one request from proxy variables, read through a lookup the caller may
 * supply. forUrl first sends empty, loopback and no_proxy-exempted hosts direct, then picks the
 * variable by the URL's scheme, turns its value into a URL and maps that URL's scheme to a Qt
 * proxy type. Whenever a step finds nothing usable, the answer is a direct connection.
 */
#include "net/EnvironmentProxy.h"

#include <QHostAddress>
#include <QList>

namespace brevilox {
namespace {

// The lower-case variable wins unless its value is empty or only whitespace; only then is the
// upper-case one read.
QByteArray variable(const EnvironmentProxy::Environment &environment, const char *lower, const char *upper)
{
    const QByteArray value = environment(lower).trimmed();
    return value.isEmpty() ? environment(upper).trimmed() : value;
}

// setAddress fails for anything that is not a literal address, so besides "localhost" and names
// starting "localhost." only loopback IPs match.
bool isLoopback(const QString &host)
{
    QHostAddress address;
    return host == QLatin1String("localhost") || host.startsWith(QLatin1String("localhost."))
        || (address.setAddress(host) && address.isLoopback());
}

} // namespace

// Each comma-separated token is cut down to a bare suffix before it is compared; empty tokens,
// such as the one between two commas, never match.
bool EnvironmentProxy::exempts(const QByteArray &noProxy, const QString &host)
{
    const QString name = host.toLower();
    for (const QByteArray &raw : noProxy.split(',')) {
        QString token = QString::fromLatin1(raw.trimmed()).toLower();
        if (token == QLatin1String("*")) {
            return true;
        }
        // Example: "*.example.com" loses its star here and its leading dot below, leaving
        // "example.com".
        if (token.startsWith(QLatin1Char('*'))) {
            token.remove(0, 1);
        }
        // A trailing dot is dropped only when the host has none, so the token "example.com." still
        // matches the host "example.com".
        if (token.endsWith(QLatin1Char('.')) && !name.endsWith(QLatin1Char('.'))) {
            token.chop(1);
        }
        if (token.startsWith(QLatin1Char('.'))) {
            token.remove(0, 1); // the leading dot is implied
        }
        if (token.isEmpty() || !name.endsWith(token)) {
            continue;
        }
        // The name itself, or one below it: "example.com" never matches "badexample.com".
        if (name.size() == token.size() || name.at(name.size() - token.size() - 1) == QLatin1Char('.')) {
            return true;
        }
    }
    return false;
}

QNetworkProxy EnvironmentProxy::forUrl(const QUrl &url, const Environment &environment)
{
    // An empty lookup means the real process environment.
    const Environment lookup = environment ? environment : [](const char *name) { return qgetenv(name); };
    const QString host = url.host().toLower();
    if (host.isEmpty() || isLoopback(host) || exempts(variable(lookup, "no_proxy", "NO_PROXY"), host)) {
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    const QString scheme = url.scheme().toLower();
    QByteArray address;
    if (scheme == QLatin1String("https")) {
        address = variable(lookup, "https_proxy", "HTTPS_PROXY");
    }
    if (address.isEmpty()) {
        address = variable(lookup, "http_proxy", "HTTP_PROXY");
    }
    if (address.isEmpty()) {
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    // Without "://" the value would parse with its host as the scheme, so an http scheme is
    // assumed.
    if (!address.contains("://")) {
        address.prepend("http://"); // "proxy.example.com:3128", as it is often written
    }
    const QUrl proxyUrl(QString::fromLocal8Bit(address));
    const QString proxyScheme = proxyUrl.scheme().toLower();
    if (!proxyUrl.isValid() || proxyUrl.host().isEmpty()) {
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    if (proxyScheme == QLatin1String("http")) {
        // port(8080) gives 8080 only when the address names no port; the user and password come
        // from the address itself.
        return QNetworkProxy(QNetworkProxy::HttpProxy, proxyUrl.host(), quint16(proxyUrl.port(8080)),
                             proxyUrl.userName(), proxyUrl.password());
    }
    if (proxyScheme == QLatin1String("socks5") || proxyScheme == QLatin1String("socks5h")) {
        // Names are looked up by the proxy either way, as Qt's SOCKS 5 proxies do by default.
        return QNetworkProxy(QNetworkProxy::Socks5Proxy, proxyUrl.host(), quint16(proxyUrl.port(1080)),
                             proxyUrl.userName(), proxyUrl.password());
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

} // namespace brevilox
