#pragma once

#include <QObject>
#include <QString>

#include <chrono>

namespace brevilox {

class RemoteConfig;

// The addresses of the two hosted documents, which remote configuration may replace. Nothing
// touches the remote-configuration client until the first read or start(): that gives the client the
// compiled https defaults and a minimum fetch interval of one hour and starts the run's one fetch,
// whose values are activated when it succeeds. Reads never wait for that fetch.
class RemoteConfigManager final : public QObject {
    Q_OBJECT
public:
    static inline const QString kPrivacyPolicyKey = QStringLiteral("privacy_policy_url");
    static inline const QString kTermsOfServiceKey = QStringLiteral("terms_of_service_url");
    static inline const QString kDefaultPrivacyPolicyURL = QStringLiteral("https://brevilox.com/privacy");
    static inline const QString kDefaultTermsOfServiceURL = QStringLiteral("https://brevilox.com/terms");
    static constexpr std::chrono::seconds kMinimumFetchInterval{3600};

    explicit RemoteConfigManager(RemoteConfig &client, QObject *parent = nullptr);

    // The current text for `key`, starting the client on the first call.
    QString value(const QString &key);
    // Starts the client (defaults, interval, the run's one fetch) unless it is started already.
    void start();
    bool isStarted() const { return m_started; }

private:

    RemoteConfig &m_client;
    bool m_started = false;
};

} // namespace brevilox
