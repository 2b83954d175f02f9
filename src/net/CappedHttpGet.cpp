/*
 * Wraps one HttpTransport::get so that every failure becomes an empty result: a TransportError or
 * any status other than 200 is logged at info level and yields nullopt, and only a 200 answer's
 * body is handed on.
 */
#include "net/CappedHttpGet.h"

#include "base/LogCategories.h"
#include "base/TransportError.h"

#include <QNetworkRequest>

namespace brevilox {

QCoro::Task<std::optional<QByteArray>> cappedHttpGet(HttpTransport &transport, QUrl url, qint64 maxBytes,
                                                     Scheduler::Duration timeout)
{
    HttpResponse response;
    try {
        response = co_await transport.get(QNetworkRequest(url), {maxBytes, timeout});
    } catch (const TransportError &error) {
        // Any kind other than AnswerTooLarge and TimedOut is logged as no connection.
        qCInfo(lcPlatform) << "Document request ended without an answer:"
                           << (error.kind() == TransportError::Kind::AnswerTooLarge ? "too large"
                               : error.kind() == TransportError::Kind::TimedOut     ? "timed out"
                                                                                    : "no connection");
        co_return std::nullopt;
    }
    // Every other status, 204 and every 3xx included, counts as no document.
    if (response.status != 200) {
        qCInfo(lcPlatform) << "Document request answered with status" << response.status;
        co_return std::nullopt;
    }
    co_return std::move(response.body);
}

} // namespace brevilox
