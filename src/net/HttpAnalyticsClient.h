#pragma once

#include "base/CancellationToken.h"
#include "base/Scheduler.h"
#include "net/HttpTransport.h"
#include "platform/AnalyticsClient.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <deque>
#include <memory>

namespace brevilox {

// Our own analytics client: events wait in a bounded queue (the oldest is dropped when full) and
// go out in batches as `POST <host>/v1/events` with the project key as bearer token and
// {"events":[{"name","properties","userId","time"}]}. Sending is asynchronous and one batch at a
// time; a failed batch stays queued for the next flush, so being offline costs nothing but queue
// space. The flush timer is armed only while something is queued: at rest the client never wakes.
// Until setup() succeeds (a project key and an https or loopback host) events are dropped.
class HttpAnalyticsClient final : public QObject, public AnalyticsClient {
    Q_OBJECT
public:
    static constexpr std::size_t kQueueLimit = 1000;
    static constexpr int kBatchSize = 50;
    // How long a queued event waits for a flush that a full batch did not start.
    static constexpr std::chrono::seconds kFlushInterval{30};
    // Every request ends by this deadline on the scheduler, answered or not.
    static constexpr std::chrono::seconds kRequestDeadline{30};
    // The answer's body is never used; past this much it is not even waited for.
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;

    explicit HttpAnalyticsClient(Scheduler &scheduler, QObject *parent = nullptr);
    ~HttpAnalyticsClient() override;

    void setup(const Configuration &configuration) override;
    void capture(const QString &event, const QMap<QString, QString> &properties) override;
    void identify(const QString &userId) override;
    void reset() override;

    // Sends the next batch now, if one is waiting and none is in flight.
    void flush();
    std::size_t queuedCount() const { return m_queue.size(); }
    bool isConfigured() const { return m_configured; }
    bool isSending() const { return m_sending; }

private:
    void armFlush();
    void disarmFlush();
    void send(QList<QJsonObject> batch);
    QCoro::Task<> deliver(QNetworkRequest request, QByteArray body, QList<QJsonObject> batch);

    Scheduler &m_scheduler;
    // Shared with the request in flight, which ends (as cancelled) after this client is gone.
    std::shared_ptr<HttpTransport> m_http;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    CancellationToken m_stop;
    bool m_configured = false;
    Configuration m_configuration;
    QString m_userId;
    std::deque<QJsonObject> m_queue;
    bool m_sending = false;
    Scheduler::TimerId m_flushTimer = 0;
};

} // namespace brevilox
