#include "net/BackendTransport.h"

#include "base/TransportError.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>

#include <QCoroSignal>

#include <memory>

namespace brevilox {
namespace {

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

// Whether `error` is only Qt's word for an HTTP status (4xx/5xx), not a fault of the connection.
bool isStatusError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError) {
        return true;
    }
    const int code = static_cast<int>(error);
    const bool contentStatus = code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError
                               && error != QNetworkReply::ContentReSendError;
    const bool serverStatus = code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError;
    return contentStatus || serverStatus || error == QNetworkReply::ProtocolInvalidOperationError;
}

} // namespace

BackendTransport::BackendTransport(Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler)
{
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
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
    const ReplyGuard guard{m_network.post(request, body)};
    QPointer<QNetworkReply> watched = guard.reply;
    // Qt's own buffer stays small: the answer is drained into `received` as it comes.
    watched->setReadBufferSize(256 * 1024);
    enum class Ending { none, timedOut, cancelled, tooLarge };
    struct Progress {
        Ending ending = Ending::none;
        QByteArray received;
    };
    auto progress = std::make_shared<Progress>();
    const auto stop = [watched, progress](Ending why) {
        if (watched && progress->ending == Ending::none) {
            progress->ending = why;
            watched->abort();
        }
    };

    Scheduler &scheduler = m_scheduler;
    const Scheduler::TimerId timer = scheduler.singleShot(timeout, [stop] { stop(Ending::timedOut); });
    const auto cancelCallback = token.onCancel([stop] { stop(Ending::cancelled); });
    QObject::connect(watched.data(), &QNetworkReply::metaDataChanged, watched.data(), [watched, stop] {
        const QVariant declared = watched->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > kMaxAnswerBytes) {
            stop(Ending::tooLarge);
        }
    });
    QObject::connect(watched.data(), &QNetworkReply::readyRead, watched.data(), [watched, progress, stop] {
        if (progress->ending != Ending::none) {
            return;
        }
        progress->received += watched->read(kMaxAnswerBytes + 1 - progress->received.size());
        if (progress->received.size() > kMaxAnswerBytes) {
            progress->received.clear();
            stop(Ending::tooLarge);
        }
    });

    if (!watched->isFinished()) {
        co_await qCoro(watched.data(), &QNetworkReply::finished);
    }
    scheduler.cancel(timer);
    token.removeCallback(cancelCallback);
    if (!watched) {
        throw TransportError(TransportError::Kind::cancelled);
    }
    QNetworkReply *reply = watched.data();

    switch (progress->ending) {
    case Ending::timedOut:
        throw TransportError(TransportError::Kind::timedOut);
    case Ending::cancelled:
        throw TransportError(TransportError::Kind::cancelled);
    case Ending::tooLarge:
        throw TransportError(TransportError::Kind::answerTooLarge);
    case Ending::none:
        break;
    }
    // Qt reports 4xx/5xx as errors too: an HTTP status means an answer, unless the error is one of
    // the connection's (the answer was cut short after its status line).
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw TransportError(kindOf(reply->error()), reply->errorString());
    }
    if (!isStatusError(reply->error())) {
        throw TransportError(TransportError::Kind::connectionLost, reply->errorString());
    }
    progress->received += reply->read(kMaxAnswerBytes + 1 - progress->received.size());
    if (progress->received.size() > kMaxAnswerBytes || !reply->atEnd()) {
        throw TransportError(TransportError::Kind::answerTooLarge);
    }
    // A body shorter than it said it would be is cut short, whatever Qt made of it. (A compressed
    // body declares its compressed length, so only a plain one is checked.)
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (declared.isValid() && (encoding.isEmpty() || encoding == "identity")
        && progress->received.size() < declared.toLongLong()) {
        throw TransportError(TransportError::Kind::connectionLost);
    }
    BackendResponse response;
    response.status = status.toInt();
    response.body = std::move(progress->received);
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

} // namespace brevilox
