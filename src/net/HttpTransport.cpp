#include "net/HttpTransport.h"

#include "base/TransportError.h"
#include "net/OnceOnlyBody.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QMetaEnum>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>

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
    // Qt wanted to send the request again after its connection closed: it had gone out once.
    case QNetworkReply::ContentReSendError:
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

// Qt's text for a failure, unless it could quote the address's query (an API key, a state): then
// only the error's name.
QString detailOf(const QNetworkReply &reply)
{
    if (!reply.url().hasQuery()) {
        return reply.errorString();
    }
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error());
    return QString::fromLatin1(name ? name : "UnknownNetworkError");
}

} // namespace

HttpTransport::HttpTransport(Scheduler &scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler)
{
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network.setAutoDeleteReplies(false);
}

QCoro::Task<HttpResponse> HttpTransport::get(QNetworkRequest request, Limits limits, CancellationToken token)
{
    return send(std::move(request), std::nullopt, limits, std::move(token));
}

QCoro::Task<HttpResponse> HttpTransport::post(QNetworkRequest request, QByteArray body, Limits limits,
                                              CancellationToken token)
{
    return send(std::move(request), std::move(body), limits, std::move(token));
}

QCoro::Task<HttpResponse> HttpTransport::send(QNetworkRequest request, std::optional<QByteArray> body, Limits limits,
                                              CancellationToken token)
{
    if (token.isCancelled()) {
        throw TransportError(TransportError::Kind::cancelled);
    }
    const qint64 cap = limits.maxAnswerBytes;
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Answers come as they are. Qt would otherwise ask for gzip and inflate it out of our sight: a
    // compressed body cut short inflates to a shorter body with no error, and what the cap counts
    // would not be what Qt holds.
    request.setRawHeader("Accept-Encoding", "identity");

    QNetworkReply *started = nullptr;
    if (body) {
        // Sent at most once: a body Qt cannot rewind, streamed rather than copied (else Qt would
        // buffer it and could rewind that), on a connection no later request reuses, so the next
        // request never meets a connection the server is closing and never needs resending.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
        auto *device = new OnceOnlyBody(std::move(*body));
        started = m_network.post(request, device);
        device->setParent(started);
    } else {
        started = m_network.get(request);
    }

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
    const ReplyGuard guard{started};
    QPointer<QNetworkReply> watched = guard.reply;
    // Qt's network thread stops reading the socket while this much is waiting to be read here.
    watched->setReadBufferSize(std::min(kReadBufferBytes, cap + 1));
    enum class Ending { none, timedOut, cancelled, tooLarge, statusIn };
    struct Progress {
        Ending ending = Ending::none;
        QByteArray received;
        HttpResponse head; // when the status was all that was wanted
    };
    auto progress = std::make_shared<Progress>();
    const auto stop = [watched, progress](Ending why) {
        if (watched && progress->ending == Ending::none) {
            progress->ending = why;
            progress->received.clear();
            watched->abort();
        }
    };
    const auto drain = [watched, progress, stop, cap] {
        if (!watched || progress->ending != Ending::none) {
            return;
        }
        progress->received += watched->read(cap + 1 - progress->received.size());
        if (progress->received.size() > cap) {
            stop(Ending::tooLarge);
        }
    };

    // The owner may cancel while tearing itself (and the scheduler) down, and this coroutine only
    // resumes later from the event loop: the deadline goes at once, never after the resume.
    Scheduler &scheduler = m_scheduler;
    auto timer = std::make_shared<Scheduler::TimerId>(0);
    *timer = scheduler.singleShot(limits.timeout, [stop, timer] {
        *timer = 0;
        stop(Ending::timedOut);
    });
    const auto cancelCallback = token.onCancel([stop, timer, &scheduler] {
        if (*timer != 0) {
            scheduler.cancel(std::exchange(*timer, 0));
        }
        stop(Ending::cancelled);
    });
    const bool bodyWanted = limits.bodyWanted;
    QObject::connect(watched.data(), &QNetworkReply::metaDataChanged, watched.data(),
                     [watched, progress, stop, cap, bodyWanted] {
                         const QVariant status = watched->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         if (!bodyWanted && status.isValid()) {
                             progress->head.status = status.toInt();
                             progress->head.headers = watched->rawHeaderPairs();
                             stop(Ending::statusIn);
                             return;
                         }
                         const QVariant declared = watched->header(QNetworkRequest::ContentLengthHeader);
                         if (declared.isValid() && declared.toLongLong() > cap) {
                             stop(Ending::tooLarge);
                         }
                     });
    QObject::connect(watched.data(), &QNetworkReply::readyRead, watched.data(), drain);

    if (!watched->isFinished()) {
        co_await qCoro(watched.data(), &QNetworkReply::finished);
    }
    token.removeCallback(cancelCallback);
    if (*timer != 0) {
        scheduler.cancel(std::exchange(*timer, 0));
    }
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
    case Ending::statusIn:
        co_return std::move(progress->head);
    case Ending::none:
        break;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw TransportError(kindOf(reply->error()), detailOf(*reply));
    }
    // Qt reports 4xx/5xx as errors too: there an error that names the status is the answer. With a
    // 2xx/3xx status nothing is wrong with the answer itself, so any error (a decompression that
    // failed, a dropped connection) means the body was cut short. One exception: on a 307/308 Qt
    // rewinds the body to be ready to follow, whatever the redirect policy, and our body refuses;
    // the redirect is the answer (its body is never used).
    const int code = status.toInt();
    const bool failedAnswer = code >= 400 && isStatusError(reply->error());
    const bool keptRedirect = (code == 307 || code == 308) && reply->error() == QNetworkReply::ContentReSendError;
    if (keptRedirect) {
        HttpResponse redirect;
        redirect.status = code;
        redirect.headers = reply->rawHeaderPairs();
        co_return redirect;
    }
    if (reply->error() != QNetworkReply::NoError && !failedAnswer) {
        throw TransportError(TransportError::Kind::connectionLost);
    }
    drain();
    if (progress->ending == Ending::tooLarge || !reply->atEnd()) {
        throw TransportError(TransportError::Kind::answerTooLarge);
    }
    // A body shorter than it said it would be is cut short, whatever Qt made of it.
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && progress->received.size() < declared.toLongLong()) {
        throw TransportError(TransportError::Kind::connectionLost);
    }
    // A server that encodes anyway sends a body nobody here can tell whole from cut short.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        throw TransportError(TransportError::Kind::other,
                             QStringLiteral("The server's answer is in an encoding that was not asked for."));
    }
    HttpResponse response;
    response.status = status.toInt();
    response.body = std::move(progress->received);
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

} // namespace brevilox
