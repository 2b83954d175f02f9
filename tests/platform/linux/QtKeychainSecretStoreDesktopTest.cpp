// Against the real Secret Service of the throwaway desktop session (gnome-keyring).
#include "core/KeychainManager.h"
#include "core/TimerScheduler.h"
#include "platform/linux/QtKeychainSecretStore.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace brevilox;
using Status = SecretStore::Result::Status;

namespace {

class QtKeychainSecretStoreDesktopTest : public ::testing::Test {
protected:
    // A service of its own per test, so tests never see each other's items.
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets{scheduler, "brevilox-test-" + QUuid::createUuid().toString(QUuid::Id128)};
};

} // namespace

TEST_F(QtKeychainSecretStoreDesktopTest, writeReplaceReadAndRemove)
{
    EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).status, Status::notFound);

    const auto written = QCoro::waitFor(secrets.write("app_auth_token", "first"));
    ASSERT_EQ(written.status, Status::ok) << written.message.toStdString();
    ASSERT_EQ(QCoro::waitFor(secrets.write("app_auth_token", "second")).status, Status::ok);

    const auto read = QCoro::waitFor(secrets.read("app_auth_token"));
    ASSERT_EQ(read.status, Status::ok) << read.message.toStdString();
    EXPECT_EQ(read.data, "second");

    EXPECT_EQ(QCoro::waitFor(secrets.remove("app_auth_token")).status, Status::ok);
    EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).status, Status::notFound);
    const auto again = QCoro::waitFor(secrets.remove("app_auth_token")).status;
    EXPECT_TRUE(again == Status::notFound || again == Status::ok);
}

TEST_F(QtKeychainSecretStoreDesktopTest, keychainManagerRoundTripsTheSessionToken)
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
