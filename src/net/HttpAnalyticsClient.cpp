#include "net/HttpAnalyticsClient.h"

#include "base/AppConfig.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>

namespace brevilox {

HttpAnalyticsClient::HttpAnalyticsClient(Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler)
{
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpAnalyticsClient::~HttpAnalyticsClient()
{
    if (m_flushTimer != 0) {
        m_scheduler.cancel(m_flushTimer);
    }
    if (m_deadline != 0) {
        m_scheduler.cancel(m_deadline);
    }
    if (m_inFlight) {
        // Its answer must not come back to a client that is gone.
        m_inFlight->disconnect(this);
        m_inFlight->abort();
    }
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
    QNetworkReply *reply =
        m_network.post(request, QJsonDocument(QJsonObject{{QStringLiteral("events"), events}}).toJson(QJsonDocument::Compact));
    m_inFlight = reply;
    // Only the status matters: the body is thrown away as it comes, and a body beyond a small cap
    // (or one still trickling at the deadline) ends the request. The deadline is absolute, so a
    // slow server can never hold the one slot for sending while the queue grows.
    reply->setReadBufferSize(kMaxAnswerBytes);
    auto discarded = std::make_shared<qint64>(0);
    connect(reply, &QNetworkReply::readyRead, this, [reply, discarded] {
        char sink[4096];
        while (reply->bytesAvailable() > 0) {
            const qint64 n = reply->read(sink, sizeof sink);
            if (n <= 0) {
                break;
            }
            *discarded += n;
        }
        if (*discarded > kMaxAnswerBytes) {
            reply->abort();
        }
    });
    m_deadline = m_scheduler.singleShot(kRequestDeadline, [reply = QPointer<QNetworkReply>(reply)] {
        if (reply) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, batch = std::move(batch)]() mutable {
        reply->deleteLater();
        m_inFlight = nullptr;
        m_sending = false;
        m_scheduler.cancel(m_deadline);
        m_deadline = 0;
        // A status means the server took the batch in and judged it; without one (no connection,
        // or the deadline came first) the batch is retried.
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
        if (m_queue.size() >= static_cast<std::size_t>(kBatchSize)) {
            flush();
        }
    });
}

} // namespace brevilox
