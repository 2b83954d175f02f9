#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QUrl>

#include <functional>

namespace brevilox {

// The proxy the process environment names for a request, read as Qt's system proxy configuration
// reads it on Linux and as the desktop's own programs do:
// - loopback ("localhost", "localhost.*", 127.0.0.0/8, ::1) is always reached directly;
// - a host that `no_proxy` names is reached directly: comma-separated names, each matching itself
//   and every name below it ("example.com", ".example.com" and "*.example.com" all match
//   "api.example.com", never "badexample.com"); a lone "*" matches every host;
// - otherwise `https_proxy` for https and `http_proxy` for http, https falling back to `http_proxy`
//   when `https_proxy` is empty. Each is lower case first, then upper case;
// - a proxy address "http://[user:password@]host[:port]" (or without its scheme) is an HTTP proxy
//   (port 8080 if none), "socks5://" and "socks5h://" a SOCKS 5 proxy (1080); any other scheme is
//   one Qt cannot speak either, and the request goes direct as it would there.
class EnvironmentProxy {
public:
    // Looks a variable up; empty when it is not set.
    using Environment = std::function<QByteArray(const char *)>;

    // The proxy for a request to `url`: QNetworkProxy::NoProxy, HttpProxy or Socks5Proxy.
    static QNetworkProxy forUrl(const QUrl &url, const Environment &environment = {});
    // Whether `no_proxy`'s value exempts `host`.
    static bool exempts(const QByteArray &noProxy, const QString &host);
};

} // namespace brevilox
