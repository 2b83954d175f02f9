// Against the real Secret Service of the throwaway desktop session (gnome-keyring).
#include "core/auth/KeychainManager.h"
#include "base/TimerScheduler.h"
#include "platform/linux/QtKeychainSecretStore.h"

#include <QCoro/QCoroTask>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include "support/PasswordCollection.h"

using namespace brevilox;
using Status = SecretStore::Result::Status;
using brevilox::test::PasswordCollection;

namespace {

class QtKeychainSecretStoreDesktopTest : public ::testing::Test {
protected:
    // A service of its own per test, so tests never see each other's items.
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets{scheduler, "brevilox-test-" + QUuid::createUuid().toString(QUuid::Id128)};
};

} // namespace

TEST_F(QtKeychainSecretStoreDesktopTest, WriteReplaceReadAndRemove)
{
    EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).status, Status::NotFound);

    const auto written = QCoro::waitFor(secrets.write("app_auth_token", "first"));
    ASSERT_EQ(written.status, Status::Ok) << written.message.toStdString();
    ASSERT_EQ(QCoro::waitFor(secrets.write("app_auth_token", "second")).status, Status::Ok);

    const auto read = QCoro::waitFor(secrets.read("app_auth_token"));
    ASSERT_EQ(read.status, Status::Ok) << read.message.toStdString();
    EXPECT_EQ(read.data, "second");

    EXPECT_EQ(QCoro::waitFor(secrets.remove("app_auth_token")).status, Status::Ok);
    EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).status, Status::NotFound);
    const auto again = QCoro::waitFor(secrets.remove("app_auth_token")).status;
    EXPECT_TRUE(again == Status::NotFound || again == Status::Ok);
}

TEST_F(QtKeychainSecretStoreDesktopTest, KeychainManagerRoundTripsTheSessionToken)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("group.json"));
    KeychainManager keychain(secrets, store);
    ASSERT_TRUE(QCoro::waitFor(keychain.saveToken("session-✓")));

    KeychainManager freshProcess(secrets, store); // nothing cached: reads the keyring
    EXPECT_EQ(QCoro::waitFor(freshProcess.getToken()), QString("session-✓"));
    EXPECT_TRUE(QCoro::waitFor(freshProcess.deleteToken()));
    EXPECT_TRUE(QCoro::waitFor(freshProcess.deleteToken()));
    EXPECT_EQ(QCoro::waitFor(keychain.getToken()), std::nullopt); // the stamp moved: asks again
}

// A collection created with a password and left locked: read, delete and write all say "locked",
// and once unlocked the item is exactly as before — not deleted, and not replaced by a write that
// landed late.
TEST(QtKeychainSecretStoreLockedTest, ALockedCollectionIsNeitherEmptyNorWritten)
{
    PasswordCollection collection;
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets{scheduler, "brevilox-locked-" + QUuid::createUuid().toString(QUuid::Id128)};
    ASSERT_EQ(QCoro::waitFor(secrets.write("app_auth_token", "live")).status, Status::Ok);
    collection.lock();

    EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).status, Status::Locked);
    EXPECT_EQ(QCoro::waitFor(secrets.remove("app_auth_token")).status, Status::Locked);
    EXPECT_EQ(QCoro::waitFor(secrets.write("app_auth_token", "late")).status, Status::Locked);
    EXPECT_EQ(QCoro::waitFor(secrets.read("never_stored")).status, Status::Locked); // absent or hidden: unknown

    QTemporaryDir dir;
    SettingsStore store(dir.filePath("group.json"));
    KeychainManager keychain(secrets, store);
    EXPECT_FALSE(QCoro::waitFor(keychain.deleteToken()));

    collection.unlock();
    QTest::qWait(300); // room for anything that would land late
    const auto read = QCoro::waitFor(secrets.read("app_auth_token"));
    ASSERT_EQ(read.status, Status::Ok) << read.message.toStdString();
    EXPECT_EQ(read.data, "live");
    EXPECT_EQ(QCoro::waitFor(secrets.read("never_stored")).status, Status::NotFound);
    EXPECT_EQ(QCoro::waitFor(secrets.remove("app_auth_token")).status, Status::Ok);
}

// The same item in the open login collection and in a locked one: reading finds the open copy, but
// a delete would leave the locked copy behind, so it says "locked" and deletes nothing.
TEST(QtKeychainSecretStoreLockedTest, ADeleteThatWouldLeaveACopyBehindALockIsRefused)
{
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets{scheduler, "brevilox-copies-" + QUuid::createUuid().toString(QUuid::Id128)};
    ASSERT_EQ(QCoro::waitFor(secrets.write("app_auth_token", "open copy")).status, Status::Ok);
    {
        PasswordCollection collection; // the default collection while it lives
        ASSERT_EQ(QCoro::waitFor(secrets.write("app_auth_token", "locked copy")).status, Status::Ok);
        collection.lock();

        EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).status, Status::Ok);
        EXPECT_EQ(QCoro::waitFor(secrets.remove("app_auth_token")).status, Status::Locked);
        EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).data, "open copy");

        collection.unlock();
        EXPECT_EQ(QCoro::waitFor(secrets.remove("app_auth_token")).status, Status::Ok);
        EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).status, Status::NotFound);
    }
    QCoro::waitFor(secrets.remove("app_auth_token"));
}
