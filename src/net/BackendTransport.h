#pragma once

#include "base/CancellationToken.h"
#include "base/Scheduler.h"
#include "net/HttpTransport.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QObject>

namespace brevilox {

using BackendResponse = HttpResponse;

// Sends our backend's requests through its own HttpTransport, with the backend's answer cap:
// post() throws TransportError when no HTTP answer comes (time-out, cancellation, a lost
// connection or an answer cut short, one larger than kMaxAnswerBytes), and goes out at most once.
class BackendTransport final : public QObject {
    Q_OBJECT
public:
    // Far above any real answer of our backend (a rewritten text), small enough to hold.
    static constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

    explicit BackendTransport(Scheduler &scheduler, QObject *parent = nullptr);

    QCoro::Task<BackendResponse> post(QNetworkRequest request, QByteArray body, CancellationToken token = {},
                                      Scheduler::Duration timeout = std::chrono::seconds(30));

private:
    HttpTransport m_http;
};

} // namespace brevilox
