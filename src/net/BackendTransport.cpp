/*
 * Passes each post to the owned HttpTransport with the fixed answer cap kMaxAnswerBytes and the
 * caller's timeout; the transport does the sending and raises the errors.
 */
#include "net/BackendTransport.h"

namespace brevilox {

BackendTransport::BackendTransport(Scheduler &scheduler, QObject *parent) : QObject(parent), m_http(scheduler) {}

QCoro::Task<BackendResponse> BackendTransport::post(QNetworkRequest request, QByteArray body,
                                                    CancellationToken token, Scheduler::Duration timeout)
{
    return m_http.post(std::move(request), std::move(body), {kMaxAnswerBytes, timeout}, std::move(token));
}

} // namespace brevilox
