/*
 * Keeps one pending handler per sign-in state and routes a callback address to it by its state
 * query item, removing the entry as it delivers.
 */
#include "core/auth/AuthCallbackRouter.h"

#include "base/LogCategories.h"
#include "base/UrlQueryValue.h"

namespace brevilox {

AuthCallbackRouter::AuthCallbackRouter(QObject *parent) : QObject(parent) {}

bool AuthCallbackRouter::registerAttempt(const QString &state, Handler handler)
{
    // A duplicate state is refused, not replaced, so the first attempt keeps its handler.
    if (state.isEmpty() || !handler || m_pending.contains(state)) {
        return false;
    }
    m_pending.insert(state, std::move(handler));
    return true;
}

void AuthCallbackRouter::unregisterAttempt(const QString &state) { m_pending.remove(state); }

bool AuthCallbackRouter::deliver(const QUrl &url)
{
    if (url.scheme() != kScheme) {
        qCInfo(lcShell) << "Sign-in callback dropped: not a sign-in address";
        return false;
    }
    const QString state = firstQueryValue(url, QStringLiteral("state"));
    const auto found = state.isEmpty() ? m_pending.end() : m_pending.find(state);
    if (found == m_pending.end()) {
        qCInfo(lcShell) << "Sign-in callback dropped: no sign-in attempt is waiting for it";
        return false;
    }
    // Forget the attempt first: it takes one callback, and its handler may register a new one.
    const Handler handler = std::move(found.value());
    m_pending.erase(found);
    handler(url);
    return true;
}

} // namespace brevilox
