#include "platform/linux/WebSignInSession.h"

#include "base/LogCategories.h"
#include "net/WebSignInUrls.h"

namespace brevilox {

WebSignInSession::WebSignInSession(AppConfig config, Workspace &workspace, AuthCallbackRouter &router)
    : m_config(std::move(config)), m_workspace(workspace), m_router(&router)
{
}

WebSignInSession::~WebSignInSession() { cancel(); }

void WebSignInSession::cancel()
{
    if (const std::shared_ptr<OneShot<QUrl>> callback = m_callback) {
        callback->abandon();
    }
}

QCoro::Task<WebSignInResult> WebSignInSession::start(QString state, QString hashedNonce)
{
    if (m_started) {
        throw WebSignInError::malformedCallback();
    }
    m_started = true;

    const std::optional<QUrl> address = WebSignInUrls::authorizeURL(m_config, state, hashedNonce);
    if (!address) {
        qCWarning(lcShell) << "Web sign-in is not configured (authorisation or backend address missing or not https)";
        throw WebSignInError::malformedCallback();
    }
    auto callback = std::make_shared<OneShot<QUrl>>();
    if (!m_router || !m_router->registerAttempt(state, [callback](const QUrl &url) { callback->complete(url); })) {
        throw WebSignInError::malformedCallback();
    }
    // From here on the attempt is known to the router: every way out must unregister it.
    const QPointer<AuthCallbackRouter> router = m_router;
    const auto unregister = [router, state] {
        if (router) {
            router->unregisterAttempt(state);
        }
    };
    m_callback = callback;
    // Reported only while this attempt waits: the opener may answer long after it ended.
    const std::weak_ptr<OneShot<QUrl>> waiting = callback;
    const SignInPageEvents events = m_events;
    const auto browserFailed = [waiting, events] {
        const std::shared_ptr<OneShot<QUrl>> attempt = waiting.lock();
        if (attempt && !attempt->isDone() && events.browserFailed) {
            qCWarning(lcShell) << "Web sign-in: no browser showed the sign-in page; waiting for it to be opened by hand";
            events.browserFailed();
        }
    };
    const bool opened = m_workspace.openUrlReportingFailure(*address, browserFailed);
    if (events.opened) {
        events.opened(*address);
    }
    if (!opened) {
        browserFailed();
    }

    const std::optional<QUrl> url = co_await OneShot<QUrl>::wait(callback);
    // Touch only locals from here: the owner may be destroying this object (its destructor cancels).
    unregister();
    if (!url) {
        throw WebSignInError::cancelled();
    }
    auto parsed = WebSignInUrls::parseCallback(*url, state);
    if (auto *error = std::get_if<WebSignInError>(&parsed)) {
        throw WebSignInError(*error);
    }
    co_return std::get<WebSignInResult>(std::move(parsed));
}

} // namespace brevilox
