#include "core/auth/KeychainManager.h"
#include "core/auth/KeychainError.h"
#include "base/LogCategories.h"

#include "core/store/Stamp.h"
#include "core/store/UserDefaultsManager.h"

#include <QMutexLocker>
#include <QStringDecoder>


namespace brevilox {

using Status = SecretStore::Result::Status;

KeychainManager::KeychainManager(SecretStore &secrets, SettingsStore &store) : m_secrets(secrets), m_store(store) {}

std::optional<QString> KeychainManager::currentStamp() const
{
    return m_store.stringValue(UserDefaultsManager::kAuthTokenStamp);
}

void KeychainManager::warn(const char *what, int status)
{
    qCWarning(lcCore).noquote() << QStringLiteral("⚠️ KeychainManager: %1, status: %2").arg(QLatin1String(what)).arg(status);
}

QCoro::Task<std::optional<QString>> KeychainManager::getToken()
{
    const std::optional<QString> stamp = currentStamp();
    {
        QMutexLocker lock(&m_cacheLock);
        if (m_cacheIsValid && m_cachedStamp == stamp) {
            // Return a copy: QCoro's return_value(U &&) moves from a non-const lvalue, which would
            // leave the cache holding an empty token.
            std::optional<QString> cached = m_cachedToken;
            co_return cached;
        }
    }

    if (m_dropPending) {
        // Deleted, not read: a leftover's token is never handed out.
        const bool gone = co_await deleteToken();
        if (gone) {
            m_dropPending = false;
            co_return std::nullopt;
        }
    }
    const SecretStore::Result result = co_await m_secrets.read(kAccount);

    if (result.status == Status::NotFound) {
        QMutexLocker lock(&m_cacheLock);
        m_cachedToken.reset();
        m_cacheIsValid = true;
        m_cachedStamp = stamp;
        co_return std::nullopt;
    }
    if (result.status == Status::Ok) {
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString token = decoder.decode(result.data);
        if (!decoder.hasError()) {
            QMutexLocker lock(&m_cacheLock);
            m_cachedToken = token;
            m_cacheIsValid = true;
            m_cachedStamp = stamp;
            co_return token;
        }
    }
    warn("Failed to retrieve token", result.status == Status::Ok ? 0 : result.code);
    {
        QMutexLocker lock(&m_cacheLock);
        m_cacheIsValid = false;
    }
    // A store that could not answer says nothing about the token: reporting it absent would send
    // the user to sign in again while the token is still there.
    if (result.status == Status::Locked) {
        throw KeychainError(KeychainError::Kind::Locked, result.code);
    }
    if (result.status == Status::Missing) {
        throw KeychainError(KeychainError::Kind::Missing, result.code);
    }
    if (result.status == Status::Failed) {
        throw KeychainError(KeychainError::Kind::Failed, result.code);
    }
    co_return std::nullopt; // an item that is there but unusable: no token to send
}

QCoro::Task<bool> KeychainManager::saveToken(QString token)
{
    const SecretStore::Result result = co_await m_secrets.write(kAccount, token.toUtf8());
    const bool saved = result.status == Status::Ok;
    if (saved) {
        m_dropPending = false;
    }
    if (!saved) {
        warn("Failed to save token", result.code);
    }
    QMutexLocker lock(&m_cacheLock);
    // The stored item may have changed either way: a new stamp tells every other reader to look.
    const QString stamp = newStamp();
    m_store.setString(UserDefaultsManager::kAuthTokenStamp, stamp);
    m_cachedStamp = stamp;
    m_cachedToken = saved ? std::optional(token) : std::nullopt;
    m_cacheIsValid = saved;
    co_return saved;
}

QCoro::Task<bool> KeychainManager::deleteToken()
{
    const SecretStore::Result result = co_await m_secrets.remove(kAccount);
    const bool gone = result.status == Status::Ok || result.status == Status::NotFound;
    if (!gone) {
        warn("Failed to delete token", result.code);
    }
    QMutexLocker lock(&m_cacheLock);
    const QString stamp = newStamp();
    m_store.setString(UserDefaultsManager::kAuthTokenStamp, stamp);
    m_cachedStamp = stamp;
    m_cachedToken.reset();
    m_cacheIsValid = gone;
    co_return gone;
}

void KeychainManager::dropWhenReadable()
{
    m_dropPending = true;
    QMutexLocker lock(&m_cacheLock);
    m_cacheIsValid = false;
}

} // namespace brevilox
