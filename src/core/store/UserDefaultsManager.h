#pragma once

#include "base/SettingsStore.h"
#include "core/style/StylePreferences.h"

#include <QObject>
#include <QString>

#include <optional>

namespace brevilox {

// The session marks and small user choices kept in the application group's store. Every read
// returns what is stored (or the default when absent or of another type); every write stores at once.
class UserDefaultsManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn WRITE setLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(QString preferredLanguage READ preferredLanguageOrEmpty NOTIFY preferredLanguageChanged)

public:
    static inline const QString kAuthToken = QStringLiteral("auth_token");
    static inline const QString kIsLoggedIn = QStringLiteral("is_logged_in");
    static inline const QString kLanguage = QStringLiteral("language");
    static inline const QString kStylePreferences = QStringLiteral("style_preferences");
    static inline const QString kStylePreferencesStamp = QStringLiteral("style_preferences_stamp");
    static inline const QString kAuthTokenStamp = QStringLiteral("auth_token_stamp");
    static inline const QString kKeyboardAppliedCount = QStringLiteral("keyboard_applied_count");
    static inline const QString kKeyboardLastAppliedAt = QStringLiteral("keyboard_last_applied_at");

    explicit UserDefaultsManager(SettingsStore &store, QObject *parent = nullptr);

    SettingsStore &store() const { return m_store; }

    // A string slot this app only ever clears; the live session token is in the keychain.
    std::optional<QString> authToken() const;
    void setAuthToken(const std::optional<QString> &token);

    bool isLoggedIn() const;
    void setLoggedIn(bool loggedIn);

    std::optional<QString> preferredLanguage() const;
    void setPreferredLanguage(const std::optional<QString> &code);

    // The style preferences as their stored JSON text. Writing (also absent) always records a
    // fresh "style_preferences_stamp".
    std::optional<QByteArray> stylePreferencesJson() const;
    void setStylePreferencesJson(const std::optional<QByteArray> &json);

    // The style preferences decoded: absent when none are stored or they do not decode.
    std::optional<StylePreferences> stylePreferences() const;
    // Absent removes them; either way a fresh stamp is written. When the value cannot be encoded,
    // a warning is printed and nothing changes (neither the value nor the stamp).
    void setStylePreferences(const std::optional<StylePreferences> &preferences);

    // Ends the backend session in the store: token slot absent, signed-in mark false, the
    // keyboard counters removed.
    void clearSession();
    // The full reset at sign-out: clearSession(), the language choice and the style preferences
    // (with a new stamp). The device id and the keychain item stay.
    void resetAll();

signals:
    void isLoggedInChanged();
    void preferredLanguageChanged();
    void stylePreferencesChanged();

private:
    QString preferredLanguageOrEmpty() const { return preferredLanguage().value_or(QString()); }

    SettingsStore &m_store;
};

} // namespace brevilox
