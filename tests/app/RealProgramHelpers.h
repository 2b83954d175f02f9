#pragma once

#include "base/SettingsStore.h"
#include "base/TimerScheduler.h"
#include "core/auth/KeychainManager.h"
#include "core/store/UserDefaultsManager.h"
#include "net/RestIdentityClient.h"
#include "platform/linux/QtKeychainSecretStore.h"
#include "shell/lifecycle/AppModel.h"
#include "support/ProcessOutput.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>

#include <utility>

namespace brevilox::test {

// A home of the program's own under `home`: settings, data and runtime folders (the runtime one
// closed to others, as the program requires of it) and the system environment pointed at them.
// With `setupCompleted`, the set-up is marked done, so that the program starts to its tray.
inline QProcessEnvironment ownHome(const QString &home, bool setupCompleted = true)
{
    for (const char *folder : {"config/brevilox", "data", "runtime"}) {
        QDir(home).mkpath(QString::fromLatin1(folder));
    }
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (setupCompleted) {
        SettingsStore(home + QStringLiteral("/config/brevilox/standard.json"))
            .setBool(AppModel::kSetupCompletedKey, true);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    return environment;
}

// What the desktop's keyring holds for `account` (the program's accounts are named in
// KeychainManager and RestIdentityClient), and changes to it made as the program makes them.
inline SecretStore::Result storedSecret(const QString &account)
{
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets(scheduler);
    return QCoro::waitFor(secrets.read(account));
}
inline SecretStore::Result::Status storeSecret(const QString &account, const QByteArray &value)
{
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets(scheduler);
    return QCoro::waitFor(secrets.write(account, value)).status;
}
inline SecretStore::Result::Status removeSecret(const QString &account)
{
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets(scheduler);
    return QCoro::waitFor(secrets.remove(account)).status;
}

// The session token the program under test keeps in the desktop's keyring.
inline QByteArray storedToken()
{
    return storedSecret(KeychainManager::kAccount).data;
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
