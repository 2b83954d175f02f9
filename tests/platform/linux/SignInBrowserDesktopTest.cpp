// A browser that does not start, on the real desktop: the real opener path (xdg-open, gio and
// sensible-browser first on PATH, here ours that fail as xdg-open does without a browser, or none
// at all), the real sign-in attempts and the real sign-in window. The window says so, offers the
// page's address to copy while the attempt waits, and the cancel control ends it; no address
// reaches the log.
#include "core/auth/AuthCallbackRouter.h"
#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "base/TimerScheduler.h"
#include "net/LoopbackGoogleSignIn.h"
#include "platform/linux/ProcNetTcpPeerOwner.h"
#include "platform/linux/WebSignInSession.h"
#include "platform/linux/X11Workspace.h"
#include "shell/signin/LoginView.h"
#include "shell/signin/LoginViewModel.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/signin/SignInButton.h"
#include "support/LogCapture.h"
#include "support/SignInServices.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

AppConfig providers()
{
    AppConfig config = AppConfig::defaults();
    config.backendBaseURL = QStringLiteral("https://api.example.com");
    config.appleAuthorizeBaseURL = QStringLiteral("https://appleid.example.com");
    config.googleClientID = QStringLiteral("client-1.apps.example.com");
    config.googleAuthorizeURL = QStringLiteral("https://accounts.example.com/o/oauth2/v2/auth");
    config.googleTokenURL = QStringLiteral("https://oauth.example.com/token");
    return config;
}

TEST(SignInBrowserDesktopTest, AnOpenerThatFailsShowsTheErrorInTheSignInWindow)
{
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("bin"));
    const QString opened = root.filePath(QStringLiteral("opened"));
    const QByteArray path = qgetenv("PATH");

    test::SignInServices<TimerScheduler> services;
    X11Workspace workspace(services.scheduler);
    AuthCallbackRouter router;
    ProcNetTcpPeerOwner peers;
    const AppConfig config = providers();
    LanguageManager languages(services.defaults);
    LoginWindowController controller(
        languages, workspace,
        std::make_unique<LoginViewModel>(LoginViewModel::Dependencies{
            services.identity, services.auth, services.profiles, services.analytics, services.scheduler,
            [&] { return std::make_unique<WebSignInSession>(config, workspace, router); },
            [&] { return std::make_unique<LoopbackGoogleSignIn>(config, workspace, services.scheduler, peers); }}));
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    LoginViewModel &model = controller.viewModel();

    struct Case {
        const char *name;
        const char *opener; // every opener on PATH; none at all when empty
        bool apple;
    };
    // As xdg-open says it when it finds no browser: status 3, the address on its standard error.
    const char *const failing = "#!/bin/sh\nfor address; do :; done\necho \"$address\" >> \"$OPENED\"\n"
                                "echo \"xdg-open: no method available for opening '$address'\" >&2\nexit 3\n";
    for (const Case &c : {Case{"failing opener, Apple-like", failing, true}, Case{"failing opener, Google", failing, false},
                          Case{"no opener, Google", "", false}}) {
        SCOPED_TRACE(c.name);
        QDir(bin).removeRecursively();
        QDir().mkpath(bin);
        QFile::remove(opened);
        if (*c.opener) {
            for (const char *name : {"/xdg-open", "/gio", "/sensible-browser"}) {
                QFile script(bin + QLatin1String(name));
                ASSERT_TRUE(script.open(QIODevice::WriteOnly));
                script.write(c.opener);
                script.close();
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
            qputenv("PATH", bin.toUtf8() + ':' + path);
        } else {
            qputenv("PATH", bin.toUtf8()); // neither xdg-open nor gio
        }
        qputenv("OPENED", opened.toUtf8());

        test::LogCapture log;
        LoginView *view = controller.view();
        ASSERT_NE(view, nullptr);
        (c.apple ? static_cast<QAbstractButton *>(view->appleButton()) : view->googleButton())->click();
        const QString browserError = localized(LoginViewModel::kBrowserErrorKey);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->errorLabel()->isVisible() && view->errorLabel()->text() == browserError; }, 10000))
            << "error line: " << view->errorLabel()->text().toStdString();
        EXPECT_TRUE(c.apple ? model.isAppleLoading() : model.isGoogleLoading()) << "the attempt still waits";
        EXPECT_TRUE(view->cancelButton()->isVisible());
        ASSERT_TRUE(view->copyAddressButton()->isVisible());

        // The address to copy is the page the opener was given.
        view->copyAddressButton()->click();
        const QString copied = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(copied.startsWith(c.apple ? QStringLiteral("https://appleid.example.com/auth/authorize?")
                                              : QStringLiteral("https://accounts.example.com/o/oauth2/v2/auth?")))
            << copied.toStdString();
        if (*c.opener) {
            QFile file(opened);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Each opener was given the page before the window said no browser came up.
            EXPECT_EQ(QString::fromUtf8(file.readAll()).trimmed(), QStringList(3, copied).join(u'\n'));
        }

        view->cancelButton()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isAppleLoading() && !model.isGoogleLoading(); }, 5000));
        EXPECT_FALSE(view->errorLabel()->isVisible()) << "a cancel shows nothing";
        EXPECT_FALSE(view->cancelButton()->isVisible());
        EXPECT_TRUE(view->appleButton()->isEnabled() && view->googleButton()->isEnabled());

        const QString logged = QString::fromStdString(log.text());
        for (const QString &secret : {QStringLiteral("example.com"), QStringLiteral("state="), QStringLiteral("127.0.0.1"),
                                      QUrl(copied).query()}) {
            EXPECT_FALSE(logged.contains(secret)) << "logged: " << log.text();
        }
        EXPECT_TRUE(logged.contains(QStringLiteral("no browser showed"))) << log.text();
    }
    qputenv("PATH", path);
}

} // namespace
} // namespace brevilox
