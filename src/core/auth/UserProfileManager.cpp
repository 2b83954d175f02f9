/*
 * Loads the stored profile once at construction. Afterwards save() writes to the store and
 * setUserProfile() publishes; restore() does both, or removes the stored profile instead.
 */
#include "core/auth/UserProfileManager.h"

#include <QJsonDocument>

namespace brevilox {

UserProfileManager::UserProfileManager(SettingsStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    if (const auto data = m_store.dataValue(kKey)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
        // A parse error leaves no profile. Valid JSON that is not an object reads as an empty
        // object, which fromJson also rejects.
        if (error.error == QJsonParseError::NoError) {
            m_userProfile = UserProfile::fromJson(document.object());
        }
    }
}

void UserProfileManager::setUserProfile(const std::optional<UserProfile> &profile)
{
    m_userProfile = profile;
    // Emits even when the new profile equals the old one.
    emit userProfileChanged();
}

void UserProfileManager::save(const UserProfile &profile)
{
    m_store.setData(kKey, QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact));
}

void UserProfileManager::restore(const std::optional<UserProfile> &profile)
{
    // The store is updated before the signal goes out, so listeners that read the store see the
    // restored state.
    if (profile) {
        save(*profile);
    } else {
        m_store.remove(kKey);
    }
    setUserProfile(profile);
}

} // namespace brevilox
