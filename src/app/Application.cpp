#include "app/Application.h"

#include "capture/AccessibilityCapabilityGate.h"
#include "capture/AccessibilityTextTarget.h"
#include "capture/FloatingIconController.h"
#include "capture/PasteboardTextTarget.h"
#include "capture/SelectionProbe.h"
#include "capture/SelectionWatcher.h"
#include "capture/TextCaptureService.h"
#include "core/analytics/AnalyticsManager.h"
#include "base/AppConfig.h"
#include "core/auth/AuthCallbackRouter.h"
#include "core/auth/AuthService.h"
#include "core/catalogue/CommandSelectionModel.h"
#include "core/backend/DeviceManager.h"
#include "core/auth/KeychainManager.h"
#include "core/i18n/LanguageManager.h"
#include "base/LogCategories.h"
#include "core/catalogue/PromptManager.h"
#include "base/SettingsStore.h"
#include "core/style/StyleService.h"
#include "core/backend/TextProcessingService.h"
#include "base/TimerScheduler.h"
#include "core/store/UserDefaultsManager.h"
#include "core/auth/UserProfileManager.h"
#include "capture/IconWindow.h"
#include "panel/PanelController.h"
#include "panel/PanelWindow.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewModel.h"
#include "platform/linux/AtspiAccessibility.h"
#include "net/HttpAnalyticsClient.h"
#include "platform/linux/X11CompositorWatch.h"
#include "net/HttpRemoteConfig.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/ProcNetTcpPeerOwner.h"
#include "net/LoopbackGoogleSignIn.h"
#include "platform/linux/QtKeychainSecretStore.h"
#include "net/RestIdentityClient.h"
#include "net/SignedFeedUpdateChecker.h"
#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/PortalMotionPreference.h"
#include "platform/linux/StatusNotifierHostWatch.h"
#include "platform/linux/X11EventSource.h"
#include "platform/linux/XEmbedTrayWatch.h"
#include "platform/linux/X11InputMonitor.h"
#include "platform/linux/X11KeyTranslator.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/X11WindowListExclusion.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/X11WorkspaceNotifications.h"
#include "platform/linux/XTestKeyboard.h"
#include "platform/linux/WebSignInSession.h"
#include "platform/linux/XcbHotkeyBackend.h"
#include "shell/settings/AboutPane.h"
#include "shell/lifecycle/AppModel.h"
#include "shell/settings/DeferredWidget.h"
#include "shell/settings/AccountPane.h"
#include "shell/settings/GeneralPane.h"
#include "shell/style/StylePane.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/lifecycle/RemoteConfigManager.h"
#include "shell/signin/LoginViewModel.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/settings/SettingsSaveBanner.h"
#include "shell/settings/SettingsSaveNotice.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/lifecycle/SetupWindowController.h"
#include "shell/lifecycle/SoftwareUpdates.h"
#include "shell/tray/TrayIcon.h"
#include "shell/tray/TrayMenu.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

namespace brevilox {

namespace {

// A coroutine of its own, not a lambda's: its arguments live in its frame, so the pane that asked
// may go while the refresh runs.
QCoro::Task<> refreshSessionOf(QPointer<AppModel> app, CancellationToken token)
{
    if (app) {
        co_await app->refreshSession(std::move(token));
    }
}

} // namespace

// Members in dependency order: each refers only to those above it, and they go in reverse.
struct Application::Graph {
    // The tray icon first, so that the user sees the program as early as it can be: on a desktop
    // with a StatusNotifier host it needs only the session bus. An XEmbed tray is followed once our
    // X connection is there (below); the menu is filled further down, before the event loop first
    // runs.
    StatusNotifierHostWatch trayHosts;
    TrayIcon trayIcon{trayHosts};

    AppConfig config = AppConfig::load();
    TimerScheduler scheduler;
    SettingsStore &group = SettingsStore::sharedDefaults();
    SettingsStore &standard = SettingsStore::standard();
    // Whether what the user sets outlives this run (the group's store may be the standard one).
    SettingsSaveNotice settingsSaved{{&group, &standard}};

    // The platform.
    X11EventSource events;
    XEmbedTrayWatch xembedTray{events};
    X11CompositorWatch compositor{events};
    AtspiAccessibility accessibility;
    X11Workspace workspace{scheduler};
    // Who is on the far end of a connection to the Google sign-in's loopback listener.
    ProcNetTcpPeerOwner loopbackPeers;
    X11WorkspaceNotifications workspaceNotifications{events};
    X11Pasteboard pasteboard{events, scheduler};
    XTestKeyboard keyboard;
    X11InputMonitor input{events};
    XcbHotkeyBackend hotkeys;
    PortalMotionPreference motion;
    QtKeychainSecretStore secrets{scheduler};
    HttpAnalyticsClient analyticsClient{scheduler};
    LinuxSystemInfo system;
    // Unconfigured (no keys in the configuration), it has no user and every sign-in fails.
    RestIdentityClient identity{config, scheduler, secrets, standard};

    // The services.
    UserDefaultsManager defaults{group};
    KeychainManager keychain{secrets, group};
    DeviceManager device{group, system, config};
    AnalyticsManager analytics{analyticsClient, config};
    LanguageManager languages{defaults};
    UserProfileManager profiles{group};
    StyleService style{defaults, identity, config, device, scheduler};
    AuthService auth{identity, defaults, keychain, style, profiles, device, analytics, config, scheduler};
    TextProcessingService processing{config, device, keychain, defaults, scheduler};
    PromptManager prompts{defaults};
    CommandSelectionModel selection{prompts};

    // Text capture.
    AccessibilityTextTarget accessibilityTarget{accessibility, workspace};
    PasteboardTextTarget pasteboardTarget{pasteboard, keyboard, accessibility, workspace, scheduler};
    TextCaptureService capture{accessibilityTarget, pasteboardTarget, scheduler,
                               TextCaptureService::defaultOptions(accessibilityTarget, workspace, &keyboard)};
    AccessibilityCapabilityGate gate{accessibility, workspace};
    SelectionProbe probe{accessibility};

    // The recorder of the settings window turns key presses into shortcuts through it.
    X11KeyTranslator keyTranslator{&events};
    AuthCallbackRouter authCallbacks;
    AutostartLoginItem loginItem = AutostartLoginItem::forEnvironment(QCoreApplication::applicationFilePath());
    // Untouched until the About pane is first shown.
    HttpRemoteConfig remoteConfig{config.remoteConfigURL, scheduler};
    RemoteConfigManager remoteLinks{remoteConfig};
    SignedFeedUpdateChecker updateChecker{config.updateFeedURL, config.updatePublicKey,
                                          config.shortVersion.value_or(QString()), scheduler};

    // Kept for the run, so that recording state and error lines survive closing the window. It
    // goes after the coordinator: the coordinator's settings window holds a General pane that
    // ends its recording on this model as the window goes. Its hosts (the coordinator) are held
    // weakly, so the coordinator may go first.
    std::unique_ptr<GeneralSettingsModel> general;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<TrayMenu> tray;

    // The settings window's panes, by tab (Application::createSettingsPane).
    std::function<QWidget *(SettingsTab)> settingsPanes;

    // Each owner of sign-in buttons (the sign-in window, every set-up window) has its own.
    std::unique_ptr<LoginViewModel> makeLoginViewModel()
    {
        return std::make_unique<LoginViewModel>(LoginViewModel::Dependencies{
            identity, auth, profiles, analytics, scheduler,
            [this] { return std::make_unique<WebSignInSession>(config, workspace, authCallbacks); },
            [this] { return std::make_unique<LoopbackGoogleSignIn>(config, workspace, scheduler, loopbackPeers); }});
    }

    Graph()
    {
        // Without a StatusNotifier host the icon goes into an XEmbed tray, if there is one.
        trayHosts.setXEmbedWatch(&xembedTray);
        if (trayIcon.icon() == nullptr) {
            // Both kinds of tray were asked by now: whoever started us reads this to say how we are
            // reached.
            qCInfo(lcShell) << "No tray on this desktop: the icon appears when one comes; starting Brevilox again "
                               "shows its window";
        }
        const qint32 pid = qint32(QCoreApplication::applicationPid());
        AppModel::Services services{standard, defaults, keychain, languages, analytics, identity, auth,
                                    accessibility, hotkeys, scheduler, &LinuxScreens::pointerLocation};
        AppModel::Factories factories;
        factories.floatingIcon = [this] {
            return std::make_unique<FloatingIconController>(
                scheduler, &LinuxScreens::pointerLocation, [this](FloatingIconState &state) {
                    auto window = std::make_unique<IconWindow>(state);
                    // Shaped by a mask when no compositor can blend its round edge.
                    window->setCompositorWatch(compositor);
                    // Not a window of the taskbar, the pager or the window switcher.
                    new X11WindowListExclusion(*window);
                    return window;
                });
        };
        factories.viewModel = [this, pid] {
            return std::make_unique<PanelViewModel>(PanelViewModel::Dependencies{
                selection, gate, capture, processing, pasteboard, defaults, keychain, scheduler, pid, {},
                identity.isConfigured()});
        };
        factories.panelController = [this](PanelViewModel &viewModel) {
            auto controller = std::make_unique<PanelController>(
                viewModel,
                [this](PanelViewModel &model) -> QWidget * {
                    // Built when the panel is first shown: most runs start without ever opening it.
                    return new DeferredWidget([this, &model]() -> QWidget * {
                        return new PanelRootView(model, scheduler, [this] { gate.requestAccess(); });
                    });
                },
                PanelController::Environment{scheduler, input, workspace, languages, &LinuxScreens::pointerLocation,
                                             &LinuxScreens::screens});
            controller->panel().setCompositorWatch(compositor);
            new X11WindowListExclusion(controller->panel());
            return controller;
        };
        factories.selectionWatcher = [this, pid](FloatingIconController &icon) {
            return std::make_unique<SelectionWatcher>(
                probe, icon, pid,
                SelectionWatcher::Environment{input, workspaceNotifications, scheduler, &LinuxScreens::pointerLocation,
                                              &LinuxScreens::screens});
        };
        factories.loginController = [this] {
            return std::make_unique<LoginWindowController>(languages, workspace, makeLoginViewModel());
        };
        // The settings window asks for its panes when it builds its content, long after this.
        factories.settingsPane = [this](SettingsTab tab) -> QWidget * { return settingsPanes ? settingsPanes(tab) : nullptr; };
        // Only when the feed and its key are configured; the coordinator makes it at start.
        factories.updater = [this]() -> std::unique_ptr<SoftwareUpdates> {
            if (!updateChecker.isConfigured()) {
                return nullptr;
            }
            return std::make_unique<SoftwareUpdates>(
                updateChecker, scheduler, config.shortVersion.value_or(QString()),
                SoftwareUpdates::desktopPresenter(workspace, [this] { return tray ? tray->trayIcon() : nullptr; }));
        };
        app = std::make_unique<AppModel>(std::move(services), std::move(factories));
        // Every set-up window signs in with a sign-in view model of its own.
        app->setupController().configure(
            {*app, languages, scheduler, defaults, keychain, analytics, gate, [this] { return makeLoginViewModel(); },
             &motion});
        tray = std::make_unique<TrayMenu>(trayIcon, *app, auth, languages, gate);
        general = std::make_unique<GeneralSettingsModel>(app.get(), app.get(), loginItem);
        // Leaving or closing the settings window ends a shortcut recording and brings the hotkey back.
        QObject::connect(&app->settingsController(), &SettingsWindowController::deactivatedOrClosed, general.get(),
                         [model = general.get()] { model->stopRecording(true); });
        // Settings that cannot be kept are said once in the tray's message, and above the settings
        // window's tabs for as long as it holds.
        QObject::connect(&settingsSaved, &SettingsSaveNotice::raised, tray.get(), [this] {
            if (QSystemTrayIcon *icon = tray->trayIcon()) {
                icon->showMessage(QStringLiteral("Brevilox"), settingsSaved.text(), QSystemTrayIcon::Warning);
            }
        });
        app->settingsController().setBanner([this] {
            return new SettingsSaveBanner(settingsSaved, languages, SettingsRootView::kWidth);
        });
        // A sign-out the keyring stopped is said where the user may be looking: the Account pane
        // (connected as it is made) and the tray's message.
        QObject::connect(app.get(), &AppModel::signOutFailed, tray.get(), [this](const QString &message) {
            if (QSystemTrayIcon *icon = tray->trayIcon()) {
                icon->showMessage(QStringLiteral("Brevilox"), message, QSystemTrayIcon::Warning);
            }
        });
    }
};

Application::Application(QObject *parent) : QObject(parent), m_graph(std::make_unique<Graph>())
{
    m_graph->settingsPanes = [this](SettingsTab tab) { return createSettingsPane(tab); };
    if (!m_graph->events.isValid()) {
        qCWarning(lcShell) << "No X display: the hotkey, the selection icon and write-back will not work";
    }
}

Application::~Application() = default;

void Application::start()
{
    m_graph->app->start();
}

QWidget *Application::createSettingsPane(SettingsTab tab)
{
    Graph &graph = *m_graph;
    switch (tab) {
    case SettingsTab::General:
        return new GeneralPane(*graph.general, graph.languages, graph.defaults, graph.keyTranslator);
    case SettingsTab::About:
        return new AboutPane(graph.workspace, graph.remoteLinks, graph.config.shortVersion, graph.config.buildNumber);
    case SettingsTab::Style: {
        const QPointer<AppModel> app(graph.app.get());
        return new StylePane({graph.auth, graph.style, graph.scheduler, [app] {
                                  if (app) {
                                      app->loginController().show();
                                  }
                              }});
    }
    case SettingsTab::Account: {
        const QPointer<AppModel> app(graph.app.get());
        auto *pane = new AccountPane({graph.auth, graph.profiles, graph.defaults,
                                [app] {
                                    if (app) {
                                        app->loginController().show();
                                    }
                                },
                                [app] {
                                    if (app) {
                                        app->signOut();
                                    }
                                },
                                [app](CancellationToken token) { return refreshSessionOf(app, std::move(token)); }});
        QObject::connect(graph.app.get(), &AppModel::signOutFailed, pane, &AccountPane::showSignOutFailure);
        return pane;
    }
    }
    return nullptr;
}

GeneralSettingsModel &Application::generalSettings() const
{
    return *m_graph->general;
}

const KeyTranslator &Application::keyTranslator() const
{
    return m_graph->keyTranslator;
}

SoftwareUpdates *Application::softwareUpdates() const
{
    return m_graph->app->updater();
}

void Application::reopen()
{
    if (!m_graph->app->isSetupCompleted()) {
        m_graph->app->setupController().show();
    } else {
        m_graph->app->settingsController().show(std::nullopt);
    }
}

void Application::openUrl(const QUrl &url)
{
    m_graph->authCallbacks.deliver(url);
}

AppModel &Application::appModel() const
{
    return *m_graph->app;
}

TrayMenu &Application::trayMenu() const
{
    return *m_graph->tray;
}

} // namespace brevilox
