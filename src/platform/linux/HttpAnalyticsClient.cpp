/*
 * Queues analytics events in memory and posts them in batches as JSON to the configured host's
 * /v1/events path. setup enables the client once and starts a repeating flush through the
 * Scheduler. After that, capture appends events, dropping the oldest beyond kQueueLimit, and
 * flushes as soon as a batch fills. flush takes at most kBatchSize events and, through m_sending,
 * keeps at most one request in flight. The reply handler requeues a batch after a retryable
 * failure and otherwise drops it. Before a successful setup, every call but identify and reset
 * does nothing.
 */
#include "platform/linux/HttpAnalyticsClient.h"

#include "core/AppConfig.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>

namespace brevilox {

HttpAnalyticsClient::HttpAnalyticsClient(Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler)
{
    // With redirects not followed, a 3xx answer finishes the request and is treated as not
    // delivered, so the batch is retried and the Authorization header never goes to another host.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpAnalyticsClient::~HttpAnalyticsClient()
{
    // Cancels the repeating timer so that its callback, which captures `this`, cannot run after
    // destruction.
    if (m_flushTimer != 0) {
        m_scheduler.cancel(m_flushTimer);
    }
}

void HttpAnalyticsClient::setup(const Configuration &configuration)
{
    // A refused setup (empty key or insecure host) leaves m_configured false, so a later call can
    // still configure the client.
    if (m_configured) {
        return; // configured at most once per run
    }
    const QUrl host(configuration.host);
    if (configuration.projectKey.isEmpty() || !AppConfig::isSecureServiceURL(host)) {
        return;
    }
    m_configuration = configuration;
    m_configured = true;
    m_flushTimer = m_scheduler.repeating(kFlushInterval, [this] { flush(); });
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
    // userId becomes JSON null until identify is called, and again after reset; time is UTC in ISO
    // form with milliseconds.
    QJsonObject entry{{QStringLiteral("name"), event},
                      {QStringLiteral("properties"), props},
                      {QStringLiteral("userId"), m_userId.isEmpty() ? QJsonValue() : QJsonValue(m_userId)},
                      {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    // Dropping the oldest entry first keeps the queue at no more than kQueueLimit entries.
    if (m_queue.size() >= kQueueLimit) {
        m_queue.pop_front();
    }
    m_queue.push_back(std::move(entry));
    if (m_queue.size() >= static_cast<std::size_t>(kBatchSize)) {
        flush();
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
    // Events beyond one batch stay queued for the next timer tick or for the reply handler.
    while (!m_queue.empty() && batch.size() < kBatchSize) {
        batch.append(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    send(std::move(batch));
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
    // After 30000 ms without progress the transfer is aborted; the reply then finishes with status
    // 0, which counts as retryable.
    request.setTransferTimeout(30000);

    m_sending = true;
    QNetworkReply *reply =
        m_network.post(request, QJsonDocument(QJsonObject{{QStringLiteral("events"), events}}).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [this, reply, batch = std::move(batch)]() mutable {
        reply->deleteLater();
        m_sending = false;
        // Status is 0 when no HTTP answer arrived (network error or timeout), which is neither
        // delivered nor refused.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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
            return; // retried at the next flush
        }
        // After delivery or refusal, a full batch that piled up meanwhile is sent at once instead
        // of waiting for the timer.
        if (m_queue.size() >= static_cast<std::size_t>(kBatchSize)) {
            flush();
        }
    });
}

} // namespace brevilox
