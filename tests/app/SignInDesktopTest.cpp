// The whole sign-in on the real desktop, for both providers, with the real program: the tray
// menu's item opens the sign-in window, its button sends a stand-in browser (an `xdg-open` of our
// own, first on PATH) through the stand-in server's provider pages, and the program comes back
// signed in: the session token in the keyring, the window closed, the focus back on the
// application that was active, the tray menu naming the account; then, from the keyboard alone,
// the panel runs a command, takes an edit typed into its answer and writes the edited answer back.
#include "app/RealProgramHelpers.h"
#include "core/auth/KeychainManager.h"
#include "net/RestIdentityClient.h"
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
using test::removeSecret;
using test::StandInSignIn;
using test::StatusNotifierHost;
using test::storedToken;
using test::TargetAppProcess;

// Follows the Google page's redirect to the program's loopback address; hands the program the
// brevilox-auth: address that the Apple-like page goes on to, as the desktop's scheme handler would.
const char *const kBrowser = R"sh(#!/bin/sh
echo "$1" >> "$BROWSER_LOG"
case "$1" in
  */google/*) exec curl -s -L -o /dev/null "$1" ;;
  *) next=$(curl -s "$1" | sed -n 's/.*http-equiv="refresh" content="0; url=\([^"]*\)".*/\1/p' | sed 's/&amp;/\&/g')
     exec "$BREVILOX_APP_UNDER_TEST" "$next" ;;
esac
)sh";

class SignInDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.start());
        ASSERT_TRUE(standIn.start()) << standIn.log().toStdString();
    }
    void TearDown() override
    {
        // The sign-ins stay in the session's keyring otherwise, where later tests would find them.
        removeSecret(KeychainManager::kAccount);
        removeSecret(RestIdentityClient::kRefreshTokenAccount);
    }

    // The program in a settings folder of its own, set-up done, with the stand-in browser.
    void launch(const QString &name)
    {
        QProcessEnvironment environment = test::ownHome(root.filePath(name));
        standIn.configure(environment);
        environment.insert("XDG_CURRENT_DESKTOP", "");
        environment.insert("BROWSER_LOG", root.filePath("browser.log"));
        environment.insert("BREVILOX_APP_UNDER_TEST", BREVILOX_APP);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(BREVILOX_APP, {});
    }
    void quit()
    {
        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(2000);
        }
    }
    QTemporaryDir root;
    StatusNotifierHost host;
    StandInSignIn standIn{kBrowser};
    QProcess program;
};

TEST_F(SignInDesktopTest, BothProvidersSignInFromTheTrayMenu)
{
    struct Case {
        const char *provider;
        const char *keys; // from the window's first focus to the provider's button
        QString email;
    };
    for (const Case &c : {Case{"google", "space", "dev.google@example.com"},
                          Case{"apple", "Tab space", "dev.apple@example.com"}}) {
        SCOPED_TRACE(c.provider);
        removeSecret(KeychainManager::kAccount);
        TargetAppProcess target({"--focus", "editor", "--text", "Hello wrold"});
        ASSERT_TRUE(target.isReady());
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));

        const int itemsBefore = int(host.registeredItems().size());
        launch(QString::fromLatin1(c.provider));
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.registeredItems().size() > itemsBefore; }, 15000))
            << "no tray item: " << QString::fromUtf8(program.readAll()).toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.entryId(QStringLiteral("Sign in…")) >= 0; }, 10000));
        ASSERT_TRUE(StandInSignIn::pressInSignInWindow(host, QString::fromLatin1(c.keys).split(' ')))
            << "no sign-in window, or it did not take the focus";

        EXPECT_TRUE(QTest::qWaitFor([&] { return !storedToken().isEmpty(); }, 20000))
            << "no session token; program: " << QString::fromUtf8(program.readAll()).toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return host.labels().contains(QStringLiteral("Signed in as ") + c.email);
        }, 10000)) << host.labels().join(" | ").toStdString();
        EXPECT_TRUE(host.labels().contains(QStringLiteral("Sign out")));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return output("xdotool", {"search", "--onlyvisible", "--name", "^Sign in$"}).isEmpty();
        }, 5000)) << "the sign-in window stayed";
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return output("xdotool", {"getactivewindow"}) == QString::number(target.windowId());
        }, 5000)) << "the focus did not come back";
        if (c.provider == QLatin1String("apple")) {
            // Signed in, the hotkey over the target's selection opens the panel; Return runs the
            // selected command against the stand-in backend, Ctrl+Return applies its answer.
            ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+a"}));
            QTest::qWait(300);
            ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+alt+m"}));
            QTest::qWait(1500);
            ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "Return"}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.log().contains("/processText 200"); }, 15000))
                << standIn.log().toStdString();
            QTest::qWait(500);
            // The answer is editable in place: back from the panel's end (Apply, Retake) into the
            // answer box, then typed keys go into it, and Ctrl+Return applies the edited answer.
            for (const char *key : {"shift+Tab", "shift+Tab", "shift+Tab", "ctrl+End"}) {
                ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "--clearmodifiers", key}));
                QTest::qWait(100);
            }
            ASSERT_TRUE(TargetAppProcess::run("xdotool", {"type", "--delay", "40", " XYZ"}));
            QTest::qWait(300);
            ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+Return"}));
            EXPECT_TRUE(QTest::qWaitFor([&] {
                const QString text = target.fieldText("editor");
                return text.endsWith(QStringLiteral(" XYZ")) && text != QStringLiteral("Hello wrold XYZ");
            }, 15000)) << "written back: " << target.fieldText("editor").toStdString();
        }
        QFile log(root.filePath("browser.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(c.provider == QLatin1String("google") ? "/google/" : "/apple/"));
        quit();
    }
}

} // namespace
} // namespace brevilox
