#pragma once

#include "base/SettingsStore.h"
#include "base/TimerScheduler.h"
#include "core/auth/KeychainManager.h"
#include "core/store/UserDefaultsManager.h"
#include "net/RestIdentityClient.h"
#include "platform/linux/QtKeychainSecretStore.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

namespace brevilox::test {

// What `program` prints on its standard output, trimmed (waits up to 10 s for it to end).
inline QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The session token the program under test keeps in the desktop's keyring.
inline QByteArray storedToken()
{
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets(scheduler);
    return QCoro::waitFor(secrets.read(KeychainManager::kAccount)).data;
}

// A signed-in user stored for an Application built in this process: the identity user (of an
// identity service that does not answer, so nothing changes them) with their backend session.
// Made after XDG_CONFIG_HOME names `folder` and before the process's stores are first opened.
class StoredSignIn {
public:
    explicit StoredSignIn(const QString &folder)
    {
        const QString configPath = folder + QStringLiteral("/identity.json");
        QFile identityConfig(configPath);
        if (identityConfig.open(QIODevice::WriteOnly)) {
            identityConfig.write(R"({"identityBaseURL": "http://127.0.0.1:9/identity",
                                     "identityTokenURL": "http://127.0.0.1:9/token", "identityApiKey": "k"})");
        }
        identityConfig.close();
        qputenv("BREVILOX_CONFIG", configPath.toUtf8());
        SettingsStore::standard().setDictionary(RestIdentityClient::kUserKey, QJsonObject{{"uid", "uid-1"}});
        SettingsStore::sharedDefaults().setBool(UserDefaultsManager::kIsLoggedIn, true);
        m_stored = QCoro::waitFor(m_secrets.write(RestIdentityClient::kRefreshTokenAccount, "refresh-1")).status
                   == SecretStore::Result::Status::Ok;
    }
    ~StoredSignIn() { forget(); }

    // Removes what the constructor stored. Call it while the program built in this process still
    // lives: the wait runs the event loop, and a keyring read the program left pending must not
    // resume into a program that is gone.
    void forget()
    {
        if (std::exchange(m_forgotten, true)) {
            return;
        }
        QCoro::waitFor(m_secrets.remove(RestIdentityClient::kRefreshTokenAccount));
        qunsetenv("BREVILOX_CONFIG");
    }
    StoredSignIn(const StoredSignIn &) = delete;
    StoredSignIn &operator=(const StoredSignIn &) = delete;

    bool isStored() const { return m_stored; }

private:
    TimerScheduler m_scheduler;
    QtKeychainSecretStore m_secrets{m_scheduler};
    bool m_stored = false;
    bool m_forgotten = false;
};

} // namespace brevilox::test
