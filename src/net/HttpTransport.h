#pragma once

#include "base/CancellationToken.h"
#include "base/Scheduler.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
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

// The one way the app speaks HTTP: every client sends through one of these, on its own
// QNetworkAccessManager. For each request:
// - no redirect is ever followed, whatever the request says: a 3xx is returned as an answer, so a
//   token or key never travels to an address the caller did not choose;
// - the time-out runs on the Scheduler and is an absolute deadline; it and the cancellation token
//   abort the request;
// - the answer is read as it arrives through a small read buffer, so Qt holds little of it at any
//   time, and the request is aborted the moment the answer passes `maxAnswerBytes` (a declared
//   Content-Length over it is refused before a byte of the body is read);
// - a POST goes out at most once: its body cannot be rewound and its connection is not kept for a
//   later request, so Qt cannot resend it after the server has read it (a command may cost money);
// - answers are asked for and taken uncompressed (a compressed one is refused), so that a body cut
//   short is always seen as such and the cap counts what Qt holds;
// - failures throw TransportError; an answer cut short (a connection error after a 2xx/3xx status
//   line, a body shorter than its Content-Length) is a lost connection, never an answer;
// - nothing is logged here, and an error detail never quotes an address with a query.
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
    // The most Qt buffers of an answer before it is read out.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    explicit HttpTransport(Scheduler &scheduler, QObject *parent = nullptr);

    QCoro::Task<HttpResponse> get(QNetworkRequest request, Limits limits, CancellationToken token = {});
    QCoro::Task<HttpResponse> post(QNetworkRequest request, QByteArray body, Limits limits,
                                   CancellationToken token = {});

private:
    QCoro::Task<HttpResponse> send(QNetworkRequest request, std::optional<QByteArray> body, Limits limits,
                                   CancellationToken token);

    Scheduler &m_scheduler;
    QNetworkAccessManager m_network;
};

} // namespace brevilox
