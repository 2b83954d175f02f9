#include "net/HttpAnalyticsClient.h"

#include "base/AppConfig.h"
#include "base/TransportError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <utility>

namespace brevilox {

HttpAnalyticsClient::HttpAnalyticsClient(Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_http(std::make_shared<HttpTransport>(scheduler))
{
}

HttpAnalyticsClient::~HttpAnalyticsClient()
{
    if (m_flushTimer != 0) {
        m_scheduler.cancel(m_flushTimer);
    }
    // Its answer must not come back to a client that is gone.
    *m_alive = false;
    m_stop.cancel();
}

void HttpAnalyticsClient::setup(const Configuration &configuration)
{
    if (m_configured) {
        return; // configured at most once per run
    }
    const QUrl host(configuration.host);
    if (configuration.projectKey.isEmpty() || !AppConfig::isSecureServiceURL(host)) {
        return;
    }
    m_configuration = configuration;
    m_configured = true;
    if (configuration.captureApplicationLifecycleEvents) {
        capture(QStringLiteral("application_opened"), {});
    }
}

void HttpAnalyticsClient::capture(const QString &event, const QMap<QString, QString> &properties)
{
    if (!m_configured) {
        return;
    }
    QJsonObject props;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        props.insert(it.key(), it.value());
    }
    QJsonObject entry{{QStringLiteral("name"), event},
                      {QStringLiteral("properties"), props},
                      {QStringLiteral("userId"), m_userId.isEmpty() ? QJsonValue() : QJsonValue(m_userId)},
                      {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    if (m_queue.size() >= kQueueLimit) {
        m_queue.pop_front();
    }
    m_queue.push_back(std::move(entry));
    if (m_queue.size() >= static_cast<std::size_t>(kBatchSize)) {
        flush();
    } else {
        armFlush();
    }
}

void HttpAnalyticsClient::identify(const QString &userId) { m_userId = userId; }

void HttpAnalyticsClient::reset() { m_userId.clear(); }

void HttpAnalyticsClient::flush()
{
    if (!m_configured || m_sending || m_queue.empty()) {
        return;
    }
    QList<QJsonObject> batch;
    while (!m_queue.empty() && batch.size() < kBatchSize) {
        batch.append(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    send(std::move(batch));
    if (m_queue.empty()) {
        disarmFlush();
    } else {
        armFlush();
    }
}

void HttpAnalyticsClient::armFlush()
{
    if (!m_configured || m_flushTimer != 0 || m_queue.empty()) {
        return;
    }
    m_flushTimer = m_scheduler.singleShot(kFlushInterval, [this] {
        m_flushTimer = 0;
        flush();
    });
}

void HttpAnalyticsClient::disarmFlush()
{
    if (m_flushTimer != 0) {
        m_scheduler.cancel(std::exchange(m_flushTimer, 0));
    }
}

void HttpAnalyticsClient::send(QList<QJsonObject> batch)
{
    QJsonArray events;
    for (const QJsonObject &event : batch) {
        events.append(event);
    }
    QUrl url(m_configuration.host);
    url.setPath(url.path().remove(QRegularExpression(QStringLiteral("/+$"))) + QStringLiteral("/v1/events"));
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer " + m_configuration.projectKey.toUtf8());

    m_sending = true;
    deliver(request, QJsonDocument(QJsonObject{{QStringLiteral("events"), events}}).toJson(QJsonDocument::Compact),
            std::move(batch)); // detached; it ends by the deadline at the latest
}

QCoro::Task<> HttpAnalyticsClient::deliver(QNetworkRequest request, QByteArray body, QList<QJsonObject> batch)
{
    const std::shared_ptr<HttpTransport> transport = m_http;
    const std::shared_ptr<bool> alive = m_alive;
    // Only the status matters: the request ends once it is in, and the deadline is absolute, so a
    // slow server can never hold the one slot for sending while the queue grows.
    int status = 0;
    try {
        const HttpResponse answer =
            co_await transport->post(request, body, {kMaxAnswerBytes, kRequestDeadline, false}, m_stop);
        status = answer.status;
    } catch (const TransportError &) {
        // No status: no connection, or the deadline came first.
    }
    if (!*alive) {
        co_return;
    }
    m_sending = false;
    // A status means the server took the batch in and judged it; without one the batch is retried.
    const bool delivered = status >= 200 && status < 300;
    // 4xx other than 429 means the batch itself is refused: resending it would never help.
    const bool refused = status >= 400 && status < 500 && status != 429;
    if (!delivered && !refused) {
        // Put the batch back in front, still within the bound (the oldest give way).
        for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
            if (m_queue.size() >= kQueueLimit) {
                break;
            }
            m_queue.push_front(std::move(*it));
        }
        armFlush(); // retried at the next flush
        co_return;
    }
    if (m_queue.size() >= static_cast<std::size_t>(kBatchSize)) {
        flush();
    } else {
        armFlush();
    }
}

} // namespace brevilox
