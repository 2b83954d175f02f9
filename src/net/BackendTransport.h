#pragma once

#include "base/CancellationToken.h"
#include "base/Scheduler.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>

namespace brevilox {

// What came back over HTTP, whatever the status (3xx, 4xx and 5xx included: the caller decides).
struct BackendResponse {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
};

// Sends backend requests on its own QNetworkAccessManager. The time-out runs on the Scheduler and
// aborts the request; so does cancelling the token. Either way, and when no HTTP answer comes at
// all, post() throws TransportError. The answer is read as it arrives and the request is aborted
// the moment it passes kMaxAnswerBytes (declared or received), so an endless answer costs at most
// that much memory. An answer cut short (shorter than its Content-Length, or a connection error
// after the status line) is a lost connection, never an answer that happens to parse.
class BackendTransport final : public QObject {
    Q_OBJECT
public:
    // Far above any real answer of our backend (a rewritten text), small enough to hold.
    static constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

    explicit BackendTransport(Scheduler &scheduler, QObject *parent = nullptr);

    QCoro::Task<BackendResponse> post(QNetworkRequest request, QByteArray body, CancellationToken token = {},
                                      Scheduler::Duration timeout = std::chrono::seconds(30));

private:
    Scheduler &m_scheduler;
    QNetworkAccessManager m_network;
};

} // namespace brevilox
