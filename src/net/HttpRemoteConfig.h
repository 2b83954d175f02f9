#pragma once

#include "base/Scheduler.h"
#include "net/HttpTransport.h"
#include "platform/RemoteConfig.h"

#include <QObject>
#include <QUrl>

#include <optional>

namespace brevilox {

// Remote configuration as one small JSON object of strings ({"privacy_policy_url": "https://…"})
// fetched with a GET from the configured address. Only https is fetched (http only from this
// machine, for development); without an address the in-app defaults stay. Members that are not
// strings are ignored; an answer that is not a JSON object, too large, late or redirected is a
// failed fetch.
class HttpRemoteConfig final : public QObject, public RemoteConfig {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 64 * 1024;
    static constexpr std::chrono::seconds kTimeout{30};

    HttpRemoteConfig(const QString &address, Scheduler &scheduler, QObject *parent = nullptr);

    bool isConfigured() const { return m_url.has_value(); }

    void setDefaults(const QHash<QString, QString> &defaults) override { m_defaults = defaults; }
    void setMinimumFetchInterval(std::chrono::seconds interval) override { m_minimumInterval = interval; }
    QCoro::Task<bool> fetch() override;
    void activate() override;
    QString stringValue(const QString &key) const override;

private:
    std::optional<QUrl> m_url;
    Scheduler &m_scheduler;
    HttpTransport m_http;
    QHash<QString, QString> m_defaults;
    QHash<QString, QString> m_active;
    std::optional<QHash<QString, QString>> m_fetched;
    std::chrono::seconds m_minimumInterval{0};
    std::optional<Scheduler::Duration> m_lastSuccess;
};

} // namespace brevilox
