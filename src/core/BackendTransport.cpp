/*
 * Posts requests and turns the outcome into either a BackendResponse or a TransportError. post
 * starts the reply and arms a Scheduler time-out and a cancellation callback, both of which abort
 * it. It then awaits finished and disarms both before deciding the result: an abort by either
 * becomes timedOut or cancelled, a reply with an HTTP status becomes a response whatever the
 * status, and a reply without one has its network error mapped through kindOf.
 */
#include "core/BackendTransport.h"

#include "core/TransportError.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>

#include <QCoroSignal>

#include <memory>

namespace brevilox {
namespace {

// Any network error not listed here falls to other.
TransportError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return TransportError::Kind::cannotConnect;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return TransportError::Kind::connectionLost;
    case QNetworkReply::TimeoutError:
        return TransportError::Kind::timedOut;
    default:
        return TransportError::Kind::other;
    }
}

} // namespace

BackendTransport::BackendTransport(Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler)
{
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Replies are deleted by post's guard instead, after their data has been read.
    m_network.setAutoDeleteReplies(false);
}

QCoro::Task<BackendResponse> BackendTransport::post(QNetworkRequest request, QByteArray body,
                                                    CancellationToken token, Scheduler::Duration timeout)
{
    if (token.isCancelled()) {
        throw TransportError(TransportError::Kind::cancelled);
    }
    // A bearer token must never follow a redirect, whatever the caller's request says.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // The reply belongs to the network manager: if this transport goes away mid-flight, so does it.
    struct ReplyGuard {
        QPointer<QNetworkReply> reply;
        ~ReplyGuard()
        {
            if (reply) {
                reply->deleteLater();
            }
        }
    };
    // The guard deletes the reply on every way out of post, thrown errors included.
    const ReplyGuard guard{m_network.post(request, body)};
    QPointer<QNetworkReply> watched = guard.reply;
    enum class Ending { none, timedOut, cancelled };
    // Shared because the timer and cancel callbacks capture it by value; whichever fires first
    // while it is still none claims the ending, and the other then does nothing.
    auto ending = std::make_shared<Ending>(Ending::none);

    Scheduler &scheduler = m_scheduler;
    const Scheduler::TimerId timer = scheduler.singleShot(timeout, [watched, ending] {
        if (watched && *ending == Ending::none) {
            *ending = Ending::timedOut;
            watched->abort();
        }
    });
    const auto cancelCallback = token.onCancel([watched, ending] {
        if (watched && *ending == Ending::none) {
            *ending = Ending::cancelled;
            watched->abort();
        }
    });

    // A reply that already finished has emitted its signal before this point, so waiting for that
    // signal would never return.
    if (!watched->isFinished()) {
        co_await qCoro(watched.data(), &QNetworkReply::finished);
    }
    // Both are disarmed before anything is thrown, so neither can fire for this request later.
    scheduler.cancel(timer);
    token.removeCallback(cancelCallback);
    // The pointer is null when the reply was destroyed during the wait, and that is reported as a
    // cancellation.
    if (!watched) {
        throw TransportError(TransportError::Kind::cancelled);
    }
    QNetworkReply *reply = watched.data();

    if (*ending == Ending::timedOut) {
        throw TransportError(TransportError::Kind::timedOut);
    }
    if (*ending == Ending::cancelled) {
        throw TransportError(TransportError::Kind::cancelled);
    }
    // Qt reports 4xx/5xx as errors too: an HTTP status means an answer, whatever error() says.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw TransportError(kindOf(reply->error()), reply->errorString());
    }
    BackendResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

} // namespace brevilox
