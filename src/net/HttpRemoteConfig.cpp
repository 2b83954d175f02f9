/*
 * Fetches a small JSON object of strings from one checked address and keeps it pending until
 * activate() makes it current. The constructor decides once whether there is an address at all.
 * fetch() fills m_fetched and stamps the time of its success. activate() copies the pending set
 * into m_active. stringValue() reads m_active first and falls back to m_defaults, so fetched
 * values show only after an activate().
 */
#include "net/HttpRemoteConfig.h"

#include "base/AppConfig.h"
#include "base/LogCategories.h"
#include "net/CappedHttpGet.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace brevilox {

HttpRemoteConfig::HttpRemoteConfig(const QString &address, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_http(scheduler)
{
    // An address that is invalid, has no host or fails the secure check leaves m_url empty, and
    // every fetch() then returns false. A blank address gives no warning.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!address.trimmed().isEmpty() && url.isValid() && !url.host().isEmpty()
        && AppConfig::isSecureServiceURL(url)) {
        m_url = url;
    } else if (!address.trimmed().isEmpty()) {
        qCWarning(lcPlatform) << "The remote configuration address is not https: the in-app values stay";
    }
}

QCoro::Task<bool> HttpRemoteConfig::fetch()
{
    if (!m_url) {
        co_return false;
    }
    // A recent success counts as a fresh fetch without any request: with a 60 s interval and a
    // success 20 s ago, this returns true.
    if (m_lastSuccess && m_scheduler.now() - *m_lastSuccess < m_minimumInterval) {
        co_return true;
    }
    // The object may be destroyed while the request is awaited, so it is checked before any member
    // is touched.
    QPointer<HttpRemoteConfig> self(this);
    const std::optional<QByteArray> body =
        co_await cappedHttpGet(m_http, *m_url, kMaxBytes, kTimeout);
    if (!self || !body) {
        co_return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCInfo(lcPlatform) << "The remote configuration is not a JSON object";
        co_return false;
    }
    QHash<QString, QString> values;
    const QJsonObject object = document.object();
    // Only string members are kept: {"a":"x","b":1} yields just a.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString()) {
            values.insert(it.key(), it.value().toString());
        }
    }
    // Replaces the whole earlier set rather than merging with it.
    m_fetched = std::move(values);
    m_lastSuccess = m_scheduler.now();
    co_return true;
}

void HttpRemoteConfig::activate()
{
    if (m_fetched) {
        m_active = *m_fetched;
    }
}

QString HttpRemoteConfig::stringValue(const QString &key) const
{
    if (const auto it = m_active.constFind(key); it != m_active.constEnd()) {
        return *it;
    }
    // Gives an empty string when the key has no default either.
    return m_defaults.value(key);
}

} // namespace brevilox
