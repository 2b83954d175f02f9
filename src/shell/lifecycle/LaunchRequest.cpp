/*
 * Reads one launch's command line into a request. No argument means a reopen; an option or a
 * second argument makes the request invalid with a message for the user. A valid brevilox-auth:
 * address becomes a callback, and any other argument is a reopen marked as dropped.
 */
#include "shell/lifecycle/LaunchRequest.h"

namespace brevilox {

namespace {
const QString kScheme = QStringLiteral("brevilox-auth");
}

LaunchRequest LaunchRequest::parse(const QStringList &arguments)
{
    LaunchRequest request;
    if (arguments.isEmpty()) {
        return request;
    }
    if (arguments.size() > 1) {
        request.m_kind = Kind::Invalid;
        request.m_error = QStringLiteral("only one argument is accepted, a brevilox-auth: address");
        return request;
    }
    const QString &argument = arguments.first();
    // Checked before any URL parsing, so "--help" or "-x" is refused with the error rather than
    // dropped.
    if (argument.startsWith(QLatin1Char('-'))) {
        request.m_kind = Kind::Invalid;
        request.m_error = QStringLiteral("options are not accepted; the one argument is a brevilox-auth: address");
        return request;
    }
    const QUrl url(argument, QUrl::StrictMode);
    // The scheme exactly as registered: Qt lower-cases schemes, so "BREVILOX-AUTH:" would pass the
    // parsed check.
    if (!argument.startsWith(kScheme + QLatin1Char(':')) || !isSignInCallback(url)) {
        // Kind stays Reopen here, e.g. for an upper-case BREVILOX-AUTH: address or one longer than
        // 8 KiB encoded.
        request.m_dropped = true;
        return request;
    }
    request.m_kind = Kind::Callback;
    request.m_url = url;
    return request;
}

bool LaunchRequest::isSignInCallback(const QUrl &url)
{
    return url.isValid() && url.scheme() == kScheme
        && url.toEncoded().size() <= kMaxUrlBytes;
}

} // namespace brevilox
