/*
 * Checks that UserProfileManager keeps a profile as a JSON object under kKey in the SettingsStore
 * and that a manager built later loads it. Anything else stored there loads as no profile.
 */
#include "core/auth/UserProfileManager.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTemporaryDir>

using namespace brevilox;

TEST(UserProfileManagerTest, SavedProfileIsReadBackByTheNextManager)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path() + "/group.json");
    const UserProfile profile{"uid-1", "Ada", "ada@example.com"};
    {
        UserProfileManager manager(store);
        EXPECT_FALSE(manager.userProfile());
        manager.save(profile);
        // The manager that saved still reports none; only a manager constructed afterwards reads
        // the stored profile back.
        EXPECT_FALSE(manager.userProfile()); // saving does not publish
    }
    EXPECT_EQ(QJsonDocument::fromJson(*store.dataValue(UserProfileManager::kKey)).object(),
              (QJsonObject{{"id", "uid-1"}, {"name", "Ada"}, {"email", "ada@example.com"}}));
    UserProfileManager next(store);
    EXPECT_EQ(next.userProfile(), profile);
}

TEST(UserProfileManagerTest, UnreadableStoredProfileLoadsAsNone)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path() + "/group.json");
    // A missing email, a null email, text that is not JSON and an array in place of an object all
    // load as no profile.
    for (const QByteArray &data : {QByteArray(R"({"id":"u","name":"Ada"})"), QByteArray(R"({"id":"u","name":"Ada","email":null})"),
                                  QByteArray("garbage"), QByteArray(R"(["u","Ada","a@b"])")}) {
        store.setData(UserProfileManager::kKey, data);
        EXPECT_FALSE(UserProfileManager(store).userProfile()) << data.toStdString();
    }
    // The same valid JSON stored as a string instead of as data is also not loaded.
    store.setString(UserProfileManager::kKey, R"({"id":"u","name":"Ada","email":"a@b"})"); // text, not data
    EXPECT_FALSE(UserProfileManager(store).userProfile());
}
