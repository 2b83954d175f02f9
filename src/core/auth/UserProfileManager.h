#pragma once

#include "base/SettingsStore.h"
#include "core/auth/UserProfile.h"

#include <QObject>

#include <optional>

namespace brevilox {

// Keeps the signed-in user's profile in the application group's store ("user_profile", as JSON
// data) for the account pane. Loaded once at creation; sign-out leaves it in place.
class UserProfileManager final : public QObject {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("user_profile");

    explicit UserProfileManager(SettingsStore &store, QObject *parent = nullptr);

    std::optional<UserProfile> userProfile() const { return m_userProfile; }
    // Publishes a profile; it does not store it (callers follow with save()).
    void setUserProfile(const std::optional<UserProfile> &profile);

    // Stores the profile; it does not publish it.
    void save(const UserProfile &profile);
    // Puts back the profile that was there before an attempt that failed: publishes it and stores
    // it, or, when there was none, removes the stored one.
    void restore(const std::optional<UserProfile> &profile);

signals:
    void userProfileChanged();

private:
    SettingsStore &m_store;
    std::optional<UserProfile> m_userProfile;
};

} // namespace brevilox
