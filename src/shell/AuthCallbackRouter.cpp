/*
 * Counts every URL handed over as dropped and returns false for all of them. The log line names
 * only the reason, never the URL.
 */
#include "shell/AuthCallbackRouter.h"

#include "core/LogCategories.h"

namespace brevilox {

bool AuthCallbackRouter::route(const QUrl &url)
{
    ++m_dropped;
    if (url.scheme() != kScheme) {
        qCInfo(lcShell) << "A URL of another scheme was handed over; dropped";
    } else {
        qCInfo(lcShell) << "A sign-in callback arrived with no sign-in pending; dropped";
    }
    return false;
}

} // namespace brevilox
