#pragma once

#include "base/CancellationToken.h"
#include "base/Scheduler.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>

#include <optional>

namespace brevilox {

// What came back over HTTP, whatever the status (3xx, 4xx and 5xx included: the caller decides).
struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
};

// The one way the app speaks HTTP: every client sends through one of these. Each request is an
// HttpExchange of its own (one connection, one request, read on this thread), so that:
// - no redirect is ever followed: a 3xx is returned as an answer, so a token or key never travels
//   to an address the caller did not choose;
// - the time-out runs on the Scheduler and is an absolute deadline; it and the cancellation token
//   abort the request;
// - the answer is read as it arrives through a small socket buffer and counted as it is decoded:
//   the request ends the moment the body passes `maxAnswerBytes`, and a declared Content-Length
//   over it is refused before a byte of the body is read, so memory stays near the cap;
// - a request goes out exactly once: nothing resends it when its connection closes early (a POST
//   the server has read may have cost the user), and its connection serves no other request;
// - answers are asked for uncompressed and a compressed one is refused, so a body cut short is
//   always seen as such;
// - failures throw TransportError; an answer cut short (a connection lost after the status line, a
//   body shorter than its length or chunks) is a lost connection, never an answer;
// - the environment's proxy is used as the desktop's programs use it (EnvironmentProxy);
// - nothing is logged here, and an error's detail never quotes the address.
// Destroying the transport destroys its requests: a caller that must see its request end (as
// cancelled) keeps the transport alive until then. Used on the thread that owns it.
class HttpTransport final : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxAnswerBytes;
        Scheduler::Duration timeout;
        // False: only the status and headers count; the request ends as soon as they are in and
        // the answer comes back with an empty body.
        bool bodyWanted = true;
    };
    explicit HttpTransport(Scheduler &scheduler, QObject *parent = nullptr);

    QCoro::Task<HttpResponse> get(QNetworkRequest request, Limits limits, CancellationToken token = {});
    QCoro::Task<HttpResponse> post(QNetworkRequest request, QByteArray body, Limits limits,
                                   CancellationToken token = {});

private:
    QCoro::Task<HttpResponse> send(QByteArray method, QNetworkRequest request, std::optional<QByteArray> body,
                                   Limits limits, CancellationToken token);

    Scheduler &m_scheduler;
};

} // namespace brevilox
