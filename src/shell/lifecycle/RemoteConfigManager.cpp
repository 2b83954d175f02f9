/*
 * Starts the remote-configuration client lazily, on the first read or explicit start. It then runs
 * one background fetch and activates the fetched values only when the fetch succeeded and the
 * manager still exists.
 */
#include "shell/lifecycle/RemoteConfigManager.h"

#include "base/LogCategories.h"
#include "platform/RemoteConfig.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace brevilox {

namespace {

QCoro::Task<> fetchAndActivate(QPointer<RemoteConfigManager> guard, RemoteConfig &client)
{
    bool fetched = false;
    try {
        fetched = co_await client.fetch();
    } catch (const std::exception &error) {
        qCInfo(lcShell) << "Remote configuration fetch failed:" << error.what();
    }
    // A thrown fetch leaves `fetched` false; the guard skips activation if the manager was
    // destroyed during the await.
    if (guard && fetched) {
        client.activate();
    }
}

} // namespace

RemoteConfigManager::RemoteConfigManager(RemoteConfig &client, QObject *parent) : QObject(parent), m_client(client)
{
}

QString RemoteConfigManager::value(const QString &key)
{
    if (!m_started) {
        start();
    }
    return m_client.stringValue(key);
}

void RemoteConfigManager::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_client.setDefaults({{kPrivacyPolicyKey, kDefaultPrivacyPolicyURL}, {kTermsOfServiceKey, kDefaultTermsOfServiceURL}});
    m_client.setMinimumFetchInterval(kMinimumFetchInterval);
    // Not awaited: start() and value() return at once and never wait for the network.
    fetchAndActivate(QPointer<RemoteConfigManager>(this), m_client);
}

} // namespace brevilox
