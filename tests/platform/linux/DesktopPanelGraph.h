#pragma once

// The application's capture and panel graph on the real desktop: the capture stack over AT-SPI,
// XTest and the X clipboard, the panel's view model, controller and views, and the hotkey
// (Ctrl+Alt+M) that opens it. Signed in with a stand-in token so that the capture runs. The
// hotkey desktop tests derive their fixture from it and the outside-accessibility benchmark builds
// one; each registers the hotkey itself.
#include "capture/AccessibilityCapabilityGate.h"
#include "capture/AccessibilityTextTarget.h"
#include "capture/HotkeyManager.h"
#include "capture/PasteboardTextTarget.h"
#include "capture/TextCaptureService.h"
#include "core/auth/KeychainManager.h"
#include "core/backend/DeviceManager.h"
#include "core/backend/TextProcessingService.h"
#include "core/catalogue/CommandSelectionModel.h"
#include "core/catalogue/PromptManager.h"
#include "core/i18n/LanguageManager.h"
#include "core/store/UserDefaultsManager.h"
#include "base/TimerScheduler.h"
#include "fakes/FakeSecretStore.h"
#include "panel/PanelController.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewModel.h"
#include "platform/linux/CountingAccessibility.h"
#include "platform/linux/CountingKeyboard.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/X11EventSource.h"
#include "platform/linux/X11InputMonitor.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XcbHotkeyBackend.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

namespace brevilox::test {

class DesktopPanelGraph {
public:
    explicit DesktopPanelGraph(const QByteArray &token)
    {
        secrets.items.insert(KeychainManager::kAccount, token);
        QCoro::waitFor(prompts.loadConfiguration());
    }

    TimerScheduler scheduler;
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("group.json")};
    UserDefaultsManager defaults{store};
    FakeSecretStore secrets;
    KeychainManager keychain{secrets, store};
    LinuxSystemInfo system;
    AppConfig config = AppConfig::defaults();
    DeviceManager device{store, system, config};
    TextProcessingService processing{config, device, keychain, defaults, scheduler};
    LanguageManager languages{defaults};
    PromptManager prompts{defaults};
    CommandSelectionModel selection{prompts};

    CountingAccessibility accessibility;
    X11EventSource source;
    X11Workspace workspace{scheduler};
    X11Pasteboard pasteboard{source, scheduler};
    CountingKeyboard keyboard;
    X11InputMonitor input{source};
    AccessibilityTextTarget axTarget{accessibility, workspace};
    PasteboardTextTarget pasteboardTarget{pasteboard, keyboard, accessibility, workspace, scheduler};
    TextCaptureService capture{axTarget, pasteboardTarget, scheduler, captureOptions()};
    AccessibilityCapabilityGate gate{accessibility, workspace};
    PanelViewModel model{PanelViewModel::Dependencies{selection, gate, capture, processing, pasteboard, defaults,
                                                      keychain, scheduler,
                                                      qint32(QCoreApplication::applicationPid())}};
    PanelController controller{
        model, [this](PanelViewModel &viewModel) -> QWidget * { return new PanelRootView(viewModel, scheduler, [] {}); },
        PanelController::Environment{scheduler, input, workspace, languages, &LinuxScreens::pointerLocation,
                                     &LinuxScreens::screens}};
    XcbHotkeyBackend hotkeys;
    HotkeyManager hotkey{hotkeys, [this] {
                             ++presses;
                             controller.show(PanelVisibilityPolicy::OpenReason::Hotkey, true, QPointF(700, 500));
                         }};
    int presses = 0;

private:
    // The program's own options. With the registry withheld (accessibility.withholdRegistry) the
    // capture does not even ask which application is in front before it looks, as before the
    // registry's list; otherwise they are the program's unchanged.
    TextCaptureService::Options captureOptions()
    {
        TextCaptureService::Options options = TextCaptureService::defaultOptions(axTarget, workspace, &keyboard);
        options.frontmostOutsideAccessibility = [this, outside = options.frontmostOutsideAccessibility] {
            return !accessibility.withholdRegistry && outside();
        };
        return options;
    }
};

} // namespace brevilox::test
