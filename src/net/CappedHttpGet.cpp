#include "net/CappedHttpGet.h"

#include "base/LogCategories.h"

#include <QCoro/QCoroSignal>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace brevilox {

QCoro::Task<std::optional<QByteArray>> cappedHttpGet(QNetworkAccessManager &network, Scheduler &scheduler,
                                                     QUrl url, qint64 maxBytes, Scheduler::Duration timeout)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setMaximumRedirectsAllowed(0);

    struct ReplyGuard {
        QPointer<QNetworkReply> reply;
        ~ReplyGuard()
        {
            if (reply) {
                reply->deleteLater();
            }
        }
    };
    const ReplyGuard guard{network.get(request)};
    QPointer<QNetworkReply> watched = guard.reply;
    auto oversized = std::make_shared<bool>(false);
    // The declared length may be absent or false: the bytes that arrive are what count.
    QObject::connect(watched.data(), &QNetworkReply::downloadProgress, watched.data(),
                     [watched, oversized, maxBytes](qint64 received, qint64 total) {
                         if (watched && (received > maxBytes || total > maxBytes) && !*oversized) {
                             *oversized = true;
                             watched->abort();
                         }
                     });
    auto timedOut = std::make_shared<bool>(false);
    const Scheduler::TimerId timer = scheduler.singleShot(timeout, [watched, timedOut] {
        if (watched && !watched->isFinished()) {
            *timedOut = true;
            watched->abort();
        }
    });
    if (!watched->isFinished()) {
        co_await qCoro(watched.data(), &QNetworkReply::finished);
    }
    scheduler.cancel(timer);
    if (!watched || *timedOut || *oversized) {
        qCInfo(lcPlatform) << "Document request ended without an answer:"
                           << (*oversized ? "too large" : *timedOut ? "timed out" : "gone");
        co_return std::nullopt;
    }
    const int status = watched->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        qCInfo(lcPlatform) << "Document request answered with status" << status << watched->error();
        co_return std::nullopt;
    }
    QByteArray body = watched->readAll();
    if (body.size() > maxBytes) {
        co_return std::nullopt;
    }
    co_return body;
}

} // namespace brevilox
