/*
 * Wraps a SettingsStore with typed accessors for fixed keys, turning an absent optional into a
 * removal. It relays the store's per-key change signal into one notify signal each for the login
 * mark, the language and the style preferences. Every style-preference write also stores a fresh
 * stamp. clearSession() and resetAll() are built from the individual setters and removals, called
 * in turn.
 */
#include "core/store/UserDefaultsManager.h"
#include "base/LogCategories.h"

#include "core/store/Stamp.h"


namespace brevilox {

UserDefaultsManager::UserDefaultsManager(SettingsStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    // Changes to any other key, including the token, the stamp and the keyboard counters, emit
    // nothing here.
    connect(&m_store, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == kIsLoggedIn) {
            emit isLoggedInChanged();
        } else if (key == kLanguage) {
            emit preferredLanguageChanged();
        } else if (key == kStylePreferences) {
            emit stylePreferencesChanged();
        }
    });
}

std::optional<QString> UserDefaultsManager::authToken() const { return m_store.stringValue(kAuthToken); }

void UserDefaultsManager::setAuthToken(const std::optional<QString> &token)
{
    // Absent removes the key instead of storing empty text, so a later read is absent again.
    token ? m_store.setString(kAuthToken, *token) : m_store.remove(kAuthToken);
}

// A missing mark, or one of another type, reads as signed out.
bool UserDefaultsManager::isLoggedIn() const { return m_store.boolValue(kIsLoggedIn).value_or(false); }

void UserDefaultsManager::setLoggedIn(bool loggedIn) { m_store.setBool(kIsLoggedIn, loggedIn); }

std::optional<QString> UserDefaultsManager::preferredLanguage() const { return m_store.stringValue(kLanguage); }

void UserDefaultsManager::setPreferredLanguage(const std::optional<QString> &code)
{
    code ? m_store.setString(kLanguage, *code) : m_store.remove(kLanguage);
}

std::optional<QByteArray> UserDefaultsManager::stylePreferencesJson() const
{
    const auto text = m_store.stringValue(kStylePreferences);
    return text ? std::optional(text->toUtf8()) : std::nullopt;
}

void UserDefaultsManager::setStylePreferencesJson(const std::optional<QByteArray> &json)
{
    if (json) {
        m_store.setString(kStylePreferences, QString::fromUtf8(*json));
    } else {
        m_store.remove(kStylePreferences);
    }
    // The stamp is written in both branches, so clearing the preferences also counts as a change
    // for readers comparing stamps.
    m_store.setString(kStylePreferencesStamp, newStamp());
}

std::optional<StylePreferences> UserDefaultsManager::stylePreferences() const
{
    const auto json = stylePreferencesJson();
    // Stored text that fails to decode reads the same as nothing stored.
    return json ? StylePreferences::fromJsonText(*json) : std::nullopt;
}

void UserDefaultsManager::setStylePreferences(const std::optional<StylePreferences> &preferences)
{
    if (!preferences) {
        setStylePreferencesJson(std::nullopt);
        return;
    }
    QString error;
    const std::optional<QByteArray> json = preferences->encoded(&error);
    // Returning here also skips setStylePreferencesJson(), so no stamp is written.
    if (!json) {
        qCWarning(lcCore).noquote()
            << QStringLiteral("⚠️ UserDefaultsManager: failed to encode stylePreferences (%1); keeping previous cached value")
                   .arg(error);
        return;
    }
    setStylePreferencesJson(json);
}

void UserDefaultsManager::clearSession()
{
    setAuthToken(std::nullopt);
    setLoggedIn(false);
    // The keyboard counters have no setters, so they are removed straight from the store.
    m_store.remove(kKeyboardAppliedCount);
    m_store.remove(kKeyboardLastAppliedAt);
}

void UserDefaultsManager::resetAll()
{
    clearSession();
    setPreferredLanguage(std::nullopt);
    // Goes through the JSON setter, so the reset also writes a fresh style stamp.
    setStylePreferencesJson(std::nullopt);
}

} // namespace brevilox
