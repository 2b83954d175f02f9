// The General and About panes of the settings window, in their states.
#include "WindowRenders.h"

#include "core/i18n/LanguageManager.h"
#include "base/SettingsStore.h"
#include "core/store/UserDefaultsManager.h"
#include "fakes/FakeKeyTranslator.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeRemoteConfig.h"
#include "fakes/FakeWorkspace.h"
#include "shell/settings/AboutPane.h"
#include "shell/settings/GeneralPane.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/lifecycle/RemoteConfigManager.h"
#include "shell/settings/ShortcutHost.h"

#include <QSize>
#include <QTemporaryDir>
#include <QWidget>

namespace brevilox::render {
namespace {

// Keeps the shortcut in memory: updateShortcut stores the new chord and reports success unless
// `refuse` is set, in which case `current` stays as it was. Suspending and resuming the hotkey do
// nothing here.
class SampleHost final : public ShortcutHost {
public:
    HotkeyManager::Shortcut currentShortcut() const override { return current; }
    bool updateShortcut(const HotkeyManager::Shortcut &shortcut) override
    {
        if (refuse) {
            return false;
        }
        current = shortcut;
        return true;
    }
    void suspendHotkey() override {}
    void resumeHotkey() override {}
    HotkeyManager::Shortcut current;
    bool refuse = false;
};

// The lambda is handed to add under the "settings" key while this file's namespace-scope constants
// are initialised, which is before main runs.
const bool generalRegistered = add(QStringLiteral("settings"), [](const Shoot &shoot) {
    // The settings file goes into a throwaway folder that is deleted when the lambda returns, so
    // each run starts from an empty store.
    QTemporaryDir dir;
    SettingsStore store(dir.path() + QStringLiteral("/group.json"));
    UserDefaultsManager defaults(store);
    LanguageManager languages(defaults);
    SampleHost host;
    test::FakeLoginItem loginItem;
    test::FakeKeyTranslator keys;
    GeneralSettingsModel model(&host, nullptr, loginItem);
    const auto pane = inSettingsWindow(new GeneralPane(model, languages, defaults, keys), QSize(560, 500));
    // Each later shot is written as `shoot(...) && ok` so that shoot runs first: every state is
    // still rendered after an earlier failure, and `ok` stays false once any shot fails.
    bool ok = shoot(*pane, QStringLiteral("general-idle"));

    model.startRecording();
    ok = shoot(*pane, QStringLiteral("general-recording")) && ok;
    // Shift is the only modifier on this chord, which is the case the next shot's name records.
    model.handleKey({Qt::Key_A, Qt::ShiftModifier, QStringLiteral("a")});
    ok = shoot(*pane, QStringLiteral("general-recording-needs-modifier")) && ok;

    model.handleKey({Qt::Key_C, Qt::ControlModifier, QStringLiteral("c")}); // the app's own copy chord
    // Set just before the launch-at-login change so that this change is the one it applies to,
    // putting the login-item error on screen beside the rejected chord.
    loginItem.failNextChange = true;
    model.setLaunchAtLogin(true);
    ok = shoot(*pane, QStringLiteral("general-errors")) && ok;

    // Recording starts again from the error state. Ctrl+Alt+K then replaces the shortcut, because
    // SampleHost accepts it while `refuse` is false.
    model.startRecording();
    model.handleKey({Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("k")});
    model.setLaunchAtLogin(true); // on, and no approval row on Linux
    model.setShowsSelectionIcon(false);
    ok = shoot(*pane, QStringLiteral("general-custom-shortcut-launch-on")) && ok;
    return ok;
});

// The About pane is rendered twice, once with version and build strings and once with both as
// std::nullopt, which gives the unknown-version state.
const bool aboutRegistered = add(QStringLiteral("settings"), [](const Shoot &shoot) {
    test::FakeWorkspace workspace;
    test::FakeRemoteConfig remote;
    RemoteConfigManager links(remote);
    const auto pane = inSettingsWindow(new AboutPane(workspace, links, QStringLiteral("1.0.0"), QStringLiteral("1")),
                                       QSize(560, 500));
    bool ok = shoot(*pane, QStringLiteral("about"));
    const auto unknown = inSettingsWindow(new AboutPane(workspace, links, std::nullopt, std::nullopt), QSize(560, 500));
    ok = shoot(*unknown, QStringLiteral("about-version-unknown")) && ok;
    return ok;
});

} // namespace
} // namespace brevilox::render
