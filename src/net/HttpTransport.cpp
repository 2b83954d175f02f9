/*
 * Runs each request as an HttpExchange owned by the transport, races it against a Scheduler
 * deadline and the cancellation token, and turns the exchange's outcome into a TransportError or
 * an HttpResponse. get() and post() only choose the method and body for send(). Both the timer and
 * the token abort the exchange the same way, so a shared `ending` records which one did. A shared
 * timer id, with 0 meaning none pending, lets the timer, the cancel callback and the coroutine
 * each clear it, so it is cancelled at most once.
 */
#include "net/HttpTransport.h"

#include "base/TransportError.h"
#include "net/HttpExchange.h"

#include <QCoroSignal>
#include <QPointer>

#include <memory>
#include <utility>

namespace brevilox {

HttpTransport::HttpTransport(Scheduler &scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler) {}

QCoro::Task<HttpResponse> HttpTransport::get(QNetworkRequest request, Limits limits, CancellationToken token)
{
    return send("GET", std::move(request), std::nullopt, limits, std::move(token));
}

QCoro::Task<HttpResponse> HttpTransport::post(QNetworkRequest request, QByteArray body, Limits limits,
                                              CancellationToken token)
{
    return send("POST", std::move(request), std::move(body), limits, std::move(token));
}

QCoro::Task<HttpResponse> HttpTransport::send(QByteArray method, QNetworkRequest request,
                                              std::optional<QByteArray> body, Limits limits, CancellationToken token)
{
    // A token cancelled before the call throws before any exchange or timer exists.
    if (token.isCancelled()) {
        throw TransportError(TransportError::Kind::Cancelled);
    }
    // The exchange belongs to this transport: if the transport goes away mid-flight, so does it.
    struct ExchangeGuard {
        QPointer<HttpExchange> exchange;
        ~ExchangeGuard()
        {
            if (exchange) {
                // deleteLater lets the exchange finish whatever it is doing on the stack before it
                // goes.
                exchange->deleteLater();
            }
        }
    };
    // As a child of this transport, the exchange is destroyed along with it, and the QPointer then
    // reads null.
    const ExchangeGuard guard{new HttpExchange(std::move(method), request, std::move(body), limits.maxAnswerBytes,
                                               limits.bodyWanted, this)};
    const QPointer<HttpExchange> exchange = guard.exchange;
    enum class Ending { None, TimedOut, Cancelled };
    auto ending = std::make_shared<Ending>(Ending::None);
    // stop acts only on a running exchange, so a deadline or cancel that arrives after finished()
    // changes nothing and `ending` stays None.
    const auto stop = [exchange, ending](Ending why) {
        if (exchange && !exchange->isFinished()) {
            *ending = why;
            exchange->abort();
        }
    };
    // The owner may cancel while tearing itself (and the scheduler) down, and this coroutine only
    // resumes later from the event loop: the deadline goes at once, never after the resume.
    Scheduler &scheduler = m_scheduler;
    auto timer = std::make_shared<Scheduler::TimerId>(0);
    *timer = scheduler.singleShot(limits.timeout, [stop, timer] {
        *timer = 0;
        stop(Ending::TimedOut);
    });
    // Clears the pending deadline first, so a timer firing later cannot overwrite the Cancelled
    // reason.
    const auto cancelCallback = token.onCancel([stop, timer, &scheduler] {
        if (*timer != 0) {
            scheduler.cancel(std::exchange(*timer, 0));
        }
        stop(Ending::Cancelled);
    });

    exchange->start();
    co_await qCoro(exchange.data(), &HttpExchange::finished);
    // From here the exchange has ended, so a later cancel must not reach this coroutine's state.
    token.removeCallback(cancelCallback);
    if (*timer != 0) {
        scheduler.cancel(std::exchange(*timer, 0));
    }
    // A null exchange means the transport was destroyed while waiting; this counts as a
    // cancellation.
    if (!exchange) {
        throw TransportError(TransportError::Kind::Cancelled);
    }

    switch (exchange->outcome()) {
    case HttpExchange::Outcome::Aborted:
        // Only a deadline that fired reports TimedOut; any other abort is reported as Cancelled.
        throw TransportError(*ending == Ending::TimedOut ? TransportError::Kind::TimedOut
                                                         : TransportError::Kind::Cancelled);
    case HttpExchange::Outcome::TooLarge:
        throw TransportError(TransportError::Kind::AnswerTooLarge);
    case HttpExchange::Outcome::CannotConnect:
        throw TransportError(TransportError::Kind::CannotConnect, exchange->detail());
    case HttpExchange::Outcome::ConnectionLost:
        throw TransportError(TransportError::Kind::ConnectionLost, exchange->detail());
    case HttpExchange::Outcome::Malformed:
    case HttpExchange::Outcome::Other:
    // These outcomes, Running included, are all reported as Other, with the exchange's detail.
    case HttpExchange::Outcome::Running:
        throw TransportError(TransportError::Kind::Other, exchange->detail());
    case HttpExchange::Outcome::Answered:
        break;
    }
    HttpResponse response;
    response.status = exchange->status();
    response.headers = exchange->headers();
    response.body = exchange->takeBody();
    // A server that encodes anyway sends a body nobody here can tell whole from cut short.
    for (const auto &[name, value] : response.headers) {
        const QByteArray encoding = value.trimmed().toLower();
        if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0 && !encoding.isEmpty()
            && encoding != "identity") {
            throw TransportError(TransportError::Kind::Other,
                                 QStringLiteral("The server's answer is in an encoding that was not asked for."));
        }
    }
    // Any status is returned, 3xx to 5xx included.
    co_return response;
}

} // namespace brevilox
