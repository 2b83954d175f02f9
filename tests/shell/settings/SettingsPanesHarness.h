/*
 * Builds the settings window as the application does, over a SignInServices-style `Services`
 * graph. Its tab factory creates the General, Style, Account or About pane from the harness's own
 * members and from `services`. StillHost accepts every shortcut without keeping one, so the
 * General pane can run with no hotkey behind it. `remote` holds the About pane's link fetch until
 * a test answers it. `settings` is declared last, so every member its factory uses is built before
 * it.
 */
#pragma once

#include "core/i18n/LanguageManager.h"
#include "fakes/FakeKeyTranslator.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeRemoteConfig.h"
#include "shell/lifecycle/RemoteConfigManager.h"
#include "shell/settings/AboutPane.h"
#include "shell/settings/AccountPane.h"
#include "shell/settings/GeneralPane.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/settings/ShortcutHost.h"
#include "shell/style/StylePane.h"

namespace brevilox::test {

// A shortcut host that keeps no shortcut and refuses nothing.
class StillHost final : public ShortcutHost {
public:
    HotkeyManager::Shortcut currentShortcut() const override { return {}; }
    bool updateShortcut(const HotkeyManager::Shortcut &) override { return true; }
    void suspendHotkey() override {}
    void resumeHotkey() override {}
};

// The settings window with its four real panes, built on `services` (a SignInServices graph) as
// the application builds it; the About pane's link fetch waits on `remote`.
template<typename Services>
struct SettingsPanesHarness {
    SettingsPanesHarness(Services &services, LanguageManager &languages)
        : settings(languages, [this, &services, &languages](SettingsTab tab) -> QWidget * {
              switch (tab) {
              case SettingsTab::General:
                  return new GeneralPane(general, languages, services.defaults, keys);
              case SettingsTab::Style:
                  return new StylePane(StylePane::Dependencies{services.auth, services.style, services.scheduler, [] {}});
              case SettingsTab::Account:
                  return new AccountPane(
                      AccountPane::Dependencies{services.auth, services.profiles, services.defaults, [] {}, [] {}, {}});
              case SettingsTab::About:
                  return new AboutPane(services.workspace, links, QStringLiteral("1.0.0"), QStringLiteral("1"));
              }
              // Reached only for a value outside the four named tabs.
              return nullptr;
          })
    {
    }

    StillHost host;
    FakeLoginItem loginItem;
    FakeKeyTranslator keys;
    FakeRemoteConfig remote;
    RemoteConfigManager links{remote};
    // No selection icon host, as in the pane tests.
    GeneralSettingsModel general{&host, nullptr, loginItem};
    SettingsWindowController settings;
};

} // namespace brevilox::test
