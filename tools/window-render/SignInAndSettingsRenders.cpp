// The sign-in window in its states (idle, each flow busy, no browser, an error) and the settings window on each
// of its tabs, over the tests' fakes: no provider, identity service or backend is reached.
#include "WindowRenders.h"

#include "core/analytics/AnalyticsManager.h"
#include "core/auth/AuthService.h"
#include "core/backend/DeviceManager.h"
#include "core/auth/KeychainManager.h"
#include "core/i18n/LanguageManager.h"
#include "base/SettingsStore.h"
#include "core/style/StyleService.h"
#include "base/TimerScheduler.h"
#include "core/store/UserDefaultsManager.h"
#include "core/auth/UserProfileManager.h"
#include "platform/WebSignInError.h"
#include "shell/settings/AboutPane.h"
#include "shell/settings/GeneralPane.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/signin/LoginViewModel.h"
#include "shell/lifecycle/RemoteConfigManager.h"
#include "shell/settings/ShortcutHost.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/settings/SettingsWindowController.h"

#include "support/SignInServices.h"
#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeGoogleSignIn.h"
#include "fakes/FakeIdentityClient.h"
#include "fakes/FakeKeyTranslator.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeRemoteConfig.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSystemInfo.h"
#include "fakes/FakeWebSignIn.h"
#include "fakes/FakeWorkspace.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <stdexcept>

namespace brevilox::render {
namespace {

using test::FakeGoogleSignIn;
using test::FakeWebSignIn;

// The LanguageManager is built after the base's services, so the `defaults` it reads from already
// exists.
struct SignInSample : test::SignInServices<TimerScheduler> {
    LanguageManager languages{defaults};

    // Each call builds a new controller and view model over the same sample services. The web and
    // Google factories hand out fakes whose attempts the scene reads back through `sample.web` and
    // `sample.google`.
    std::unique_ptr<LoginWindowController> controller()
    {
        return std::make_unique<LoginWindowController>(
            languages, workspace,
            std::make_unique<LoginViewModel>(LoginViewModel::Dependencies{
                identity, auth, profiles, analytics, scheduler, FakeWebSignIn::factory(web),
                FakeGoogleSignIn::factory(google)}));
    }
};

// Offers no current shortcut and accepts any update without storing it.
class StillHost final : public ShortcutHost {
public:
    HotkeyManager::Shortcut currentShortcut() const override { return {}; }
    bool updateShortcut(const HotkeyManager::Shortcut &) override { return true; }
    void suspendHotkey() override {}
    void resumeHotkey() override {}
};

// Five passes of the event loop, enough for posted events and zero-delay work to run. Nothing
// waits for real time, so timers with a delay may not have fired yet.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

const bool signIn = add(QStringLiteral("sign-in"), [](const Shoot &shoot) {
    SignInSample sample;
    auto controller = sample.controller();
    controller->show();
    QWidget &window = *controller->window();
    bool ok = shoot(window, QStringLiteral("sign-in"));

    // The attempt's task is held but not awaited, so the scene goes on while the sign-in is still
    // pending.
    auto google = controller->viewModel().signInWithGoogle(&window);
    settle();
    ok = shoot(window, QStringLiteral("sign-in-google-busy")) && ok;
    // The browser did not show the page: the attempt waits for it to be opened by hand.
    if (!sample.google.isEmpty()) {
        const SignInPageEvents &events = sample.google.last()->events;
        // The page is reported as opened first and the browser failure after it, which is the
        // order this state needs.
        events.opened(QUrl(QStringLiteral("https://accounts.example.com/o/oauth2/v2/auth?state=sample")));
        events.browserFailed();
    }
    settle();
    ok = shoot(window, QStringLiteral("sign-in-no-browser")) && ok;
    // The Google attempt is cancelled so the Apple flow starts from an idle window.
    controller->viewModel().cancel();
    settle();

    auto apple = controller->viewModel().signInWithApple(&window);
    settle();
    ok = shoot(window, QStringLiteral("sign-in-apple-busy")) && ok;
    if (!sample.web.isEmpty()) {
        // The pending Apple outcome fails with an exception. The view model turns that into the
        // error shown in the next shot.
        sample.web.last()->outcome.fail(std::make_exception_ptr(std::runtime_error("the provider refused")));
    }
    settle();
    ok = shoot(window, QStringLiteral("sign-in-error")) && ok;
    // The render also counts as failed if no error message is left after the refused attempt.
    return ok && controller->viewModel().errorMessage().has_value();
});

const bool settings = add(QStringLiteral("settings"), [](const Shoot &shoot) {
    SignInSample sample;
    // The General and About panes as the application gives them (Style and Account: their own file).
    StillHost host;
    test::FakeLoginItem loginItem;
    test::FakeKeyTranslator keys;
    test::FakeRemoteConfig remote;
    RemoteConfigManager links(remote);
    GeneralSettingsModel general(&host, nullptr, loginItem);
    // The controller asks this factory for each tab's widget and gets nullptr for every tab but
    // General and About. The captured locals are declared before the controller, so they outlive
    // it.
    SettingsWindowController controller(sample.languages, [&](SettingsTab tab) -> QWidget * {
        switch (tab) {
        case SettingsTab::General:
            return new GeneralPane(general, sample.languages, sample.defaults, keys);
        case SettingsTab::About:
            return new AboutPane(sample.workspace, links, QStringLiteral("1.0.0"), QStringLiteral("1"));
        default:
            return nullptr;
        }
    });
    bool ok = true;
    for (const auto &[tab, name] :
         {std::pair{SettingsTab::General, "settings-general"}, std::pair{SettingsTab::About, "settings-about"}}) {
        controller.show(tab);
        ok = shoot(*controller.window(), QString::fromLatin1(name)) && ok;
    }
    return ok;
});

} // namespace
} // namespace brevilox::render
