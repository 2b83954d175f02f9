// Who is signed in, as the real program tells it on every surface at once: the tray menu, the
// stored signed-in mark, the panel's gate (does a command reach the backend?) and the requests the
// stand-in backend sees. A session left half-stored is dropped at start, a sign-in or a sign-out
// that fails at any step leaves everything as it was, and the page the browser shows says
// "Signed in" only once the sign-in is done in the program.
#include "app/RealProgramHelpers.h"
#include "base/SettingsStore.h"
#include "core/auth/KeychainManager.h"
#include "core/store/UserDefaultsManager.h"
#include "net/RestIdentityClient.h"
#include "shell/lifecycle/AppModel.h"
#include "support/PasswordCollection.h"
#include "support/StandInSignIn.h"
#include "support/StatusNotifierHost.h"
#include "support/TargetAppProcess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using test::output;
using test::StandInSignIn;
using test::StatusNotifierHost;
using test::storedSecret;
using test::storeSecret;
using test::TargetAppProcess;
using Status = SecretStore::Result::Status;

// Follows the Google page's redirect to the program's loopback address and keeps the page that
// the program's listener answers with.
const char *const kBrowser = R"sh(#!/bin/sh
exec curl -s -L -o "$PAGE_FILE" "$1"
)sh";

const QString kSignIn = QStringLiteral("Sign in…");
const QString kSignOut = QStringLiteral("Sign out");
const QString kSignedInAs = QStringLiteral("Signed in as dev.google@example.com");

class SessionStateDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing of the program's in the session's keyring but what each case stores: a token an
        // earlier test left in an unlocked collection would stand in for one behind the lock.
        for (const QString &account : {KeychainManager::kAccount, RestIdentityClient::kRefreshTokenAccount}) {
            ASSERT_NE(storedSecret(account).status, Status::Locked);
            test::removeSecret(account);
            ASSERT_EQ(storedSecret(account).status, Status::NotFound);
        }
        ASSERT_TRUE(host.start());
    }
    void TearDown() override
    {
        collection.unlock();
        quit();
    }

    void startServer(const QStringList &options = {})
    {
        ASSERT_TRUE(standIn.start(options)) << requests().toStdString();
    }
    // Everything the stand-in server printed so far: one line per request ("POST /path status").
    QString requests() { return standIn.log(); }

    // The program in a settings folder of its own.
    void launch(bool setupCompleted)
    {
        home = root.filePath("home");
        QProcessEnvironment environment = test::ownHome(home, setupCompleted);
        standIn.configure(environment);
        environment.insert("XDG_CURRENT_DESKTOP", "");
        environment.insert("PAGE_FILE", root.filePath("page.html"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        const int itemsBefore = int(host.registeredItems().size());
        program.start(BREVILOX_APP, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.registeredItems().size() > itemsBefore; }, 15000))
            << "no tray item: " << QString::fromUtf8(program.readAll()).toStdString();
    }
    void quit()
    {
        if (program.state() == QProcess::NotRunning) {
            return;
        }
        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(2000);
        }
    }

    QString standardPath() const { return home + "/config/brevilox/standard.json"; }
    // The stored signed-in mark, as the program last wrote it.
    bool storedSignedInMark() const
    {
        return SettingsStore(home + "/config/brevilox/group.com.brevilox.json")
            .boolValue(UserDefaultsManager::kIsLoggedIn)
            .value_or(false);
    }
    bool setupMarkedDone() const
    {
        return SettingsStore(standardPath()).boolValue(AppModel::kSetupCompletedKey).value_or(false);
    }
    QString page() const
    {
        QFile file(root.filePath("page.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The labels of the program's tray menu (its item is the newest registered).
    QStringList menuLabels() const { return host.labels(); }
    bool menuShows(const QString &label, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return menuLabels().contains(label); }, timeoutMs);
    }

    // The tray's sign-in item, then the Google button of the window it opens; the stand-in browser
    // goes through the provider back to the program.
    void signInWithGoogle()
    {
        ASSERT_TRUE(menuShows(kSignIn)) << menuLabels().join(" | ").toStdString();
        ASSERT_TRUE(StandInSignIn::pressInSignInWindow(host)) << "no sign-in window, or it did not take the focus";
    }
    // What the browser was told once the attempt ended.
    void waitForPage()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page().isEmpty(); }, 20000))
            << "the browser got no page; program: " << QString::fromUtf8(program.readAll()).toStdString();
    }
    void expectSignedOutEverywhere()
    {
        EXPECT_TRUE(menuShows(kSignIn, 3000)) << menuLabels().join(" | ").toStdString();
        EXPECT_FALSE(menuLabels().contains(kSignOut)) << menuLabels().join(" | ").toStdString();
        EXPECT_FALSE(menuLabels().join('|').contains("Signed in as")) << menuLabels().join(" | ").toStdString();
        EXPECT_FALSE(storedSignedInMark());
        EXPECT_EQ(storedSecret(KeychainManager::kAccount).status, Status::NotFound);
    }

    // The panel's gate: over a selection, the hotkey and Return send nothing to the backend. The
    // panel must have opened (taken the focus from the target), or nothing is sent for want of it.
    void expectThePanelSendsNothing(const TargetAppProcess &target)
    {
        const QString targetWindow = QString::number(target.windowId());
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", targetWindow}));
        QTest::qWait(300);
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+a"}));
        QTest::qWait(300);
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+alt+m"}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QString active = output("xdotool", {"getactivewindow"});
            return !active.isEmpty() && active != targetWindow;
        }, 5000)) << "the hotkey opened no panel";
        QTest::qWait(300);
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "Return"}));
        QTest::qWait(3000);
        EXPECT_FALSE(requests().contains("/processText")) << requests().toStdString();
    }

    test::PasswordCollection collection; // the default collection, as a login keyring is; lockable
    QTemporaryDir root;
    QString home;
    StatusNotifierHost host;
    StandInSignIn standIn{kBrowser};
    QProcess program;
};

TEST_F(SessionStateDesktopTest, ATokenLeftWithoutItsUserIsDroppedAndNoSurfaceCountsIt)
{
    // A session token in the keyring and a settings folder that knows nobody: a new folder.
    ASSERT_EQ(storeSecret(KeychainManager::kAccount, "devsession.left-behind"), Status::Ok);
    startServer();
    TargetAppProcess target({"--focus", "editor", "--text", "Hello wrold"});
    ASSERT_TRUE(target.isReady());
    launch(false);

    EXPECT_TRUE(QTest::qWaitFor([&] { return storedSecret(KeychainManager::kAccount).status == Status::NotFound; }, 10000))
        << "the token without its user stayed";
    expectSignedOutEverywhere();
    QTest::qWait(1000);
    EXPECT_FALSE(setupMarkedDone()) << "a dropped session does not complete the set-up";

    expectThePanelSendsNothing(target);
}

TEST_F(SessionStateDesktopTest, ALeftoverBehindALockedKeyringIsNeverUsedOnceItOpens)
{
    ASSERT_EQ(storeSecret(KeychainManager::kAccount, "devsession.left-behind"), Status::Ok);
    startServer();
    TargetAppProcess target({"--focus", "editor", "--text", "Hello wrold"});
    ASSERT_TRUE(target.isReady());
    collection.lock();
    launch(true);
    ASSERT_TRUE(menuShows(kSignIn)) << menuLabels().join(" | ").toStdString();
    QTest::qWait(1000);
    collection.unlock(); // the user unlocks the keyring during the run

    expectThePanelSendsNothing(target);
    EXPECT_EQ(storedSecret(KeychainManager::kAccount).status, Status::NotFound) << "the leftover goes once it can";
    expectSignedOutEverywhere();
}

TEST_F(SessionStateDesktopTest, ABadSessionAnswerLeavesEverySurfaceSignedOut)
{
    startServer({"--bad-session-answer"});
    launch(true);
    signInWithGoogle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests().contains("/initializeUserSession"); }, 20000))
        << requests().toStdString();
    waitForPage();

    expectSignedOutEverywhere();
    // The identity sign-in that went before is undone: nobody comes back at the next start. The
    // program writes the settings file and the keyring a moment later, so they are waited for.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return storedSecret(RestIdentityClient::kRefreshTokenAccount).status == Status::NotFound; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !SettingsStore(standardPath()).contains(RestIdentityClient::kUserKey); }, 5000))
        << "the profile of the undone sign-in stayed in the settings file";
    EXPECT_FALSE(page().contains("<h1>Signed in</h1>")) << page().toStdString();
    EXPECT_TRUE(page().contains("return to Brevilox")) << page().toStdString();
}

TEST_F(SessionStateDesktopTest, ASignOutTheLockedKeyringRefusesChangesNothing)
{
    startServer();
    launch(true);
    signInWithGoogle();
    ASSERT_TRUE(menuShows(kSignedInAs, 20000)) << menuLabels().join(" | ").toStdString();
    waitForPage();
    EXPECT_TRUE(page().contains("<h1>Signed in</h1>")) << page().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedSignedInMark(); }, 5000));
    // Both tokens written before the keyring locks: this is about a sign-out, not a sign-in's writes.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return storedSecret(RestIdentityClient::kRefreshTokenAccount).status == Status::Ok
               && storedSecret(KeychainManager::kAccount).status == Status::Ok;
    }, 5000));

    collection.lock();
    ASSERT_TRUE(host.clickEntry(kSignOut));
    QTest::qWait(3000);
    EXPECT_TRUE(menuLabels().contains(kSignedInAs)) << menuLabels().join(" | ").toStdString();
    EXPECT_TRUE(menuLabels().contains(kSignOut)) << menuLabels().join(" | ").toStdString();
    EXPECT_TRUE(storedSignedInMark()) << "the refused sign-out cleared the signed-in mark";
    EXPECT_FALSE(requests().contains("/logoutUser")) << "the backend was told of a sign-out that did not happen";

    collection.unlock();
    EXPECT_EQ(storedSecret(KeychainManager::kAccount).status, Status::Ok);
    EXPECT_EQ(storedSecret(RestIdentityClient::kRefreshTokenAccount).status, Status::Ok);
}

TEST_F(SessionStateDesktopTest, ASignInTheLockedKeyringRefusesIsNotSignedInInTheBrowser)
{
    startServer();
    launch(true);
    collection.lock();
    signInWithGoogle();
    waitForPage();

    EXPECT_FALSE(page().contains("<h1>Signed in</h1>")) << page().toStdString();
    EXPECT_TRUE(page().contains("return to Brevilox")) << page().toStdString();
    EXPECT_TRUE(menuShows(kSignIn, 3000)) << menuLabels().join(" | ").toStdString();
    EXPECT_FALSE(storedSignedInMark());
    EXPECT_FALSE(requests().contains("/initializeUserSession")) << requests().toStdString();
}

} // namespace
} // namespace brevilox
