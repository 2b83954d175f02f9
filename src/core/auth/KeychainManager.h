#pragma once

#include "base/SettingsStore.h"
#include "platform/SecretStore.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QString>

#include <optional>

namespace brevilox {

// Holds the backend session token in the secret store (account "app_auth_token") behind a small
// cache. The cache belongs to the "auth_token_stamp" it was filled under: when anything else writes
// a new stamp, the next read asks the secret store again. Safe to use from any thread.
class KeychainManager {
public:
    static inline const QString kAccount = QStringLiteral("app_auth_token");

    KeychainManager(SecretStore &secrets, SettingsStore &store);

    // The stored token, or absent when there is none. Answers from a valid cache without
    // suspending. Throws KeychainError when the store could not answer (locked, or failed).
    QCoro::Task<std::optional<QString>> getToken();
    // Replaces the stored token in one operation. False when it could not be stored: then the
    // previous token (if any) may still be there, and the cache is dropped so the next read asks.
    QCoro::Task<bool> saveToken(QString token);
    // True when no token is stored any more (deleted, or there was none); false when that is not
    // known (a locked or failing store).
    QCoro::Task<bool> deleteToken();
    // The stored token is a leftover that could not be deleted now (the keyring did not answer):
    // the first read that reaches it deletes it and answers that there is none, so nothing is ever
    // granted on it. A token saved meanwhile is kept. Lasts for this run.
    void dropWhenReadable();

private:
    std::optional<QString> currentStamp() const;
    static void warn(const char *what, int status);

    SecretStore &m_secrets;
    SettingsStore &m_store;

    QMutex m_cacheLock; // guards the three fields below and the stamp writes that go with them
    std::optional<QString> m_cachedToken;
    bool m_cacheIsValid = false;
    std::optional<QString> m_cachedStamp;
    bool m_dropPending = false; // UI thread only
};

} // namespace brevilox
