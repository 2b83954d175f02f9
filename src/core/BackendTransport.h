#pragma once

#include "core/CancellationToken.h"
#include "core/Scheduler.h"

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
// all, post() throws TransportError.
class BackendTransport final : public QObject {
    Q_OBJECT
public:
    explicit BackendTransport(Scheduler &scheduler, QObject *parent = nullptr);

    QCoro::Task<BackendResponse> post(QNetworkRequest request, QByteArray body, CancellationToken token = {},
                                      Scheduler::Duration timeout = std::chrono::seconds(30));

private:
    Scheduler &m_scheduler;
    QNetworkAccessManager m_network;
};

} // namespace brevilox
