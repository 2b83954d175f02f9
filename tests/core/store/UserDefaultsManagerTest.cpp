/*
 * Tests UserDefaultsManager over a SettingsStore backed by a JSON file in a temporary folder.
 * Typed reads fall back to a default when a key is absent or holds another type. clearSession
 * drops only session keys, while resetAll also drops the language and styles but keeps the device
 * and token stamps. Every style write or removal renews a stamp. fillSession sets each group, some
 * through the manager and some straight into the store, so tests can see what survives.
 */
#include "core/store/UserDefaultsManager.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevilox;

namespace {

class UserDefaultsManagerTest : public ::testing::Test {
protected:
    // Declaration order matters: the folder exists before store names a file in it, and store
    // before defaults holds it.
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("group.json")};
    UserDefaultsManager defaults{store};

    void fillSession()
    {
        defaults.setAuthToken(QString("legacy"));
        defaults.setLoggedIn(true);
        store.setInteger("keyboard_applied_count", 3);
        store.setString("keyboard_last_applied_at", "yesterday");
        defaults.setPreferredLanguage(QString("de"));
        defaults.setStylePreferencesJson(QByteArray(R"({"tone":["friendly"]})"));
        // These two are written raw, and resetAll is expected to leave them as they are.
        store.setString("device_unique_id", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
        store.setString("auth_token_stamp", "TOKEN-STAMP");
    }
};

} // namespace

TEST_F(UserDefaultsManagerTest, DefaultsWhenAbsentOrOfAnotherType)
{
    EXPECT_FALSE(defaults.isLoggedIn());
    EXPECT_FALSE(defaults.preferredLanguage());
    // A stored string "true" is not read as the bool.
    store.setString("is_logged_in", "true"); // a string is not the bool
    EXPECT_FALSE(defaults.isLoggedIn());
}

TEST_F(UserDefaultsManagerTest, ClearSessionEndsTheSessionOnly)
{
    fillSession();
    defaults.clearSession();
    EXPECT_FALSE(store.contains("auth_token"));
    // The login flag is kept and set to false rather than removed.
    EXPECT_EQ(store.boolValue("is_logged_in"), false);
    EXPECT_FALSE(store.contains("keyboard_applied_count"));
    EXPECT_FALSE(store.contains("keyboard_last_applied_at"));
    EXPECT_EQ(defaults.preferredLanguage(), QString("de"));
    EXPECT_TRUE(defaults.stylePreferencesJson());
}

TEST_F(UserDefaultsManagerTest, ResetAllAlsoDropsLanguageAndStylesButKeepsDeviceAndTokenStamp)
{
    fillSession();
    // The stamp written by fillSession's style write is captured, so the reset's removal can be
    // shown to renew it.
    const auto styleStamp = store.stringValue("style_preferences_stamp");
    defaults.resetAll();
    EXPECT_FALSE(store.contains("auth_token"));
    EXPECT_FALSE(defaults.isLoggedIn());
    EXPECT_FALSE(store.contains("language"));
    EXPECT_FALSE(store.contains("style_preferences"));
    EXPECT_NE(store.stringValue("style_preferences_stamp"), styleStamp);
    EXPECT_EQ(store.stringValue("device_unique_id"), QString("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    EXPECT_EQ(store.stringValue("auth_token_stamp"), QString("TOKEN-STAMP")); // the keychain is not its business
}

TEST_F(UserDefaultsManagerTest, EveryStyleWriteOrRemovalChangesTheStamp)
{
    QStringList stamps;
    const QByteArray json = R"({"tone":["formal"]})";
    defaults.setStylePreferencesJson(json);
    stamps << *store.stringValue("style_preferences_stamp");
    // The same JSON written a second time must still yield a new stamp.
    defaults.setStylePreferencesJson(json);
    stamps << *store.stringValue("style_preferences_stamp");
    defaults.setStylePreferencesJson(std::nullopt);
    stamps << *store.stringValue("style_preferences_stamp");

    EXPECT_FALSE(store.contains("style_preferences"));
    EXPECT_EQ(stamps.size(), 3);
    // Three distinct entries in the set mean no stamp was reused.
    EXPECT_EQ(QSet<QString>(stamps.begin(), stamps.end()).size(), 3);
    for (const QString &stamp : stamps) {
        // Each stamp is uppercase hex in groups of 8, 4, 4, 4 and 12.
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                        .match(stamp).hasMatch()) << stamp.toStdString();
    }
}
