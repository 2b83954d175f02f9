// The secret store where the desktop has no Secret Service at all (these tests run without a
// session bus): every operation says that no keyring was found, which is neither "no item" nor a
// keyring that failed to answer, and the session token's reader names it so.
#include "base/SettingsStore.h"
#include "base/TimerScheduler.h"
#include "core/auth/KeychainError.h"
#include "core/auth/KeychainManager.h"
#include "platform/linux/QtKeychainSecretStore.h"
#include "platform/linux/SecretServiceLock.h"

#include "support/CoroutineTestHelpers.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using Status = SecretStore::Result::Status;

TEST(QtKeychainSecretStoreTest, WithoutASecretServiceEveryOperationSaysNoKeyringWasFound)
{
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets(scheduler, QStringLiteral("brevilox-no-keyring"), std::chrono::seconds(5));
    for (const auto &[name, result] : {std::pair{"read", QCoro::waitFor(secrets.read(KeychainManager::kAccount))},
                                       std::pair{"write", QCoro::waitFor(secrets.write(KeychainManager::kAccount, "t"))},
                                       std::pair{"remove", QCoro::waitFor(secrets.remove(KeychainManager::kAccount))}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(result.status, Status::Missing) << result.code << " " << result.message.toStdString();
    }

    QTemporaryDir dir;
    SettingsStore store(dir.filePath("group.json"));
    KeychainManager keychain(secrets, store);
    const auto token = test::waitForSettled(keychain.getToken());
    ASSERT_FALSE(token.ok());
    const std::optional<KeychainError> error = KeychainError::behind(token.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), KeychainError::Kind::Missing);
    EXPECT_EQ(error->description(), QStringLiteral("No keyring was found. Set up a keyring (Secret Service) on this desktop and try again."));
}

// On a KDE session the library keeps secrets in KWallet, where a Secret Service search finds
// nothing: asked there, "no item" or "no keyring" would sign the user out or refuse every sign-in.
TEST(QtKeychainSecretStoreTest, TheSecretServiceIsAskedOnlyWhereTheLibraryKeepsItsItemsThere)
{
    const struct {
        QList<std::pair<QString, QString>> environment;
        bool asked;
    } cases[] = {
        {{}, true},
        {{{"XDG_CURRENT_DESKTOP", "GNOME"}}, true},
        {{{"XDG_CURRENT_DESKTOP", "XFCE"}, {"DESKTOP_SESSION", "xfce"}}, true},
        {{{"XDG_CURRENT_DESKTOP", "KDE"}, {"KDE_SESSION_VERSION", "5"}}, false},
        {{{"DESKTOP_SESSION", "kde"}}, false},
        {{{"DESKTOP_SESSION", "kde4"}}, false},
        {{{"KDE_FULL_SESSION", "true"}}, false},
    };
    for (const auto &c : cases) {
        QProcessEnvironment environment;
        QStringList described;
        for (const auto &[name, value] : c.environment) {
            environment.insert(name, value);
            described << name + "=" + value;
        }
        EXPECT_EQ(SecretServiceLock::speaksForTheLibrary(environment), c.asked) << described.join(' ').toStdString();
    }
}

} // namespace
} // namespace brevilox
