#pragma once

#include "capture/HotkeyManager.h"
#include "base/CancellationToken.h"
#include "base/Scheduler.h"
#include "shell/lifecycle/SelectionIconHost.h"
#include "shell/lifecycle/SetupHost.h"
#include "shell/settings/SettingsTab.h"
#include "shell/settings/ShortcutHost.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>

class QWidget;

namespace brevilox {

class Accessibility;
class AnalyticsManager;
class AuthService;
class FloatingIconController;
class HotkeyBackend;
class IdentityClient;
class KeychainManager;
class LanguageManager;
class LoginWindowController;
class PanelController;
class PanelViewModel;
class SelectionWatcher;
class SettingsStore;
class SettingsWindowController;
class SetupWindowController;
class SoftwareUpdates;
class UserDefaultsManager;

// The application's coordinator: creates and wires the panel, the floating icon and the window
// entry points, runs the start-up sequence, polls the accessibility permission until it is granted,
// decides whether the first-run set-up window is needed, and hosts the hotkey and the selection
// icon switch for the settings. One per run; it owns what it builds, and every callback it hands
// out holds it weakly.
class AppModel final : public QObject, public ShortcutHost, public SelectionIconHost, public SetupHost {
    Q_OBJECT
    Q_PROPERTY(bool isAccessibilityTrusted READ isAccessibilityTrusted NOTIFY isAccessibilityTrustedChanged)
    Q_PROPERTY(bool isHotkeyRegistered READ isHotkeyRegistered NOTIFY isHotkeyRegisteredChanged)
    Q_PROPERTY(bool showsSelectionIcon READ showsSelectionIcon NOTIFY showsSelectionIconChanged)
    Q_PROPERTY(bool isSetupCompleted READ isSetupCompleted NOTIFY isSetupCompletedChanged)

public:
    static inline const QString kSetupCompletedKey = QStringLiteral("mac_setup_completed");
    static inline const QString kSelectionIconKey = QStringLiteral("mac_selection_icon_enabled");
    static constexpr std::chrono::milliseconds kTrustPollInterval{2000};

    struct Services {
        SettingsStore &standard;         // the standard store: the shell's own settings
        UserDefaultsManager &defaults;   // the signed-in mark
        KeychainManager &keychain;       // the session token
        LanguageManager &languages;
        AnalyticsManager &analytics;
        IdentityClient &identity;
        AuthService &auth;
        Accessibility &accessibility;    // the permission, asked without a prompt
        HotkeyBackend &hotkeys;
        Scheduler &scheduler;
        std::function<QPointF()> mouseLocation; // global logical coordinates
    };

    // How the parts are built: the view model and panel at creation, the watcher on first use.
    struct Factories {
        std::function<std::unique_ptr<FloatingIconController>()> floatingIcon;
        std::function<std::unique_ptr<PanelViewModel>()> viewModel;
        std::function<std::unique_ptr<PanelController>(PanelViewModel &)> panelController;
        std::function<std::unique_ptr<SelectionWatcher>(FloatingIconController &)> selectionWatcher;
        // Required: the sign-in window's controller with its own sign-in view model, made with the coordinator.
        std::function<std::unique_ptr<LoginWindowController>()> loginController;
        // The settings window's panes, one per tab; empty (or nothing returned) gives a plain pane.
        std::function<QWidget *(SettingsTab)> settingsPane;
        // The update checker, made and started by start(); empty, or nothing returned, when no
        // update feed is configured.
        std::function<std::unique_ptr<SoftwareUpdates>()> updater;
    };

    // Reads the settings and builds the parts; listens to nothing until start().
    AppModel(Services services, Factories factories, QObject *parent = nullptr);
    ~AppModel() override;

    // --- published state ---
    bool isAccessibilityTrusted() const { return m_isAccessibilityTrusted; }
    bool isHotkeyRegistered() const { return m_isHotkeyRegistered; }
    HotkeyManager::Shortcut currentShortcut() const override { return m_currentShortcut; }
    bool showsSelectionIcon() const override { return m_showsSelectionIcon; }
    bool isSetupCompleted() const { return m_isSetupCompleted; }
    bool isStarted() const { return m_isStarted; }
    // The update checker: made by start() when one is configured, else (and before start) none.
    SoftwareUpdates *updater() const { return m_updater.get(); }

    // --- parts ---
    PanelController &panelController() const override { return *m_panelController; }
    PanelViewModel &viewModel() const { return *m_viewModel; }
    FloatingIconController &floatingIcon() const { return *m_floatingIcon; }
    LoginWindowController &loginController() const { return *m_loginController; }
    // Built on first use.
    SelectionWatcher &selectionWatcher();
    SettingsWindowController &settingsController() override;
    SetupWindowController &setupController();
    bool hasSelectionWatcher() const { return m_selectionWatcher != nullptr; }
    bool hasSetupController() const { return m_setupController != nullptr; }
    bool hasTrustTimer() const { return m_trustTimer != 0; }
    HotkeyManager *hotkey() const { return m_hotkey.get(); }

    // Once per run, after launching (never under the test host): language, analytics, hotkey,
    // the watcher, the trust poll, then the stored session's one decision (restored or dropped,
    // by AuthService), the session refresh when someone is signed in, and the set-up check.
    void start();
    // Opens the panel at the pointer, or closes it when it is shown. The panel set-up opened as it
    // closed is not one the user asked for: the hotkey over it opens the panel on the selection.
    void togglePanel();
    void openPanelAfterSetup(const QPointF &point) override;
    void startTrustPolling();
    void pollAccessibilityTrust();
    // Marks set-up completed when signed in (mark or token) and trusted; otherwise shows the set-up
    // window, unless set-up is completed. The token is read from the keychain, which may wait; a
    // keychain that cannot answer (locked, or none) counts as not signed in, and nothing escapes.
    QCoro::Task<> checkSetup();
    void markSetupCompleted() override;
    // Refreshes the backend session and drops the outcome, failures included. A refresh whose
    // token is cancelled before it starts sends nothing; one cancelled later is aborted, the
    // request on the wire included, and stores nothing.
    QCoro::Task<> refreshSession(CancellationToken token = CancellationToken());
    // Starts the sign-out and returns at once; its failure is dropped, except a keyring that kept
    // the user signed in, which signOutFailed() announces.
    void signOut();

    // --- ShortcutHost ---
    bool updateShortcut(const HotkeyManager::Shortcut &shortcut) override;
    void suspendHotkey() override;
    void resumeHotkey() override;

    // --- SelectionIconHost ---
    void setShowsSelectionIcon(bool shows) override;

    // The shortcut as a Linux user reads it ("Ctrl+Alt+M").
    QString shortcutText() const override;

signals:
    void isAccessibilityTrustedChanged();
    void isHotkeyRegisteredChanged();
    void currentShortcutChanged();
    void showsSelectionIconChanged();
    void isSetupCompletedChanged();
    void updaterChanged();
    // A sign-out that the keyring stopped (locked, or none): the user is still signed in. The
    // message is the user's text.
    void signOutFailed(const QString &message);

private:
    // The stored session decided first, so that the refresh and the set-up check see one state.
    QCoro::Task<> settleSession();
    bool isTrusted() const;
    void applyWatcherRule();
    void storeShortcut(const HotkeyManager::Shortcut &shortcut);
    void setAccessibilityTrusted(bool trusted);
    void setHotkeyRegistered(bool registered);

    Services m_services;
    Factories m_factories;

    bool m_isAccessibilityTrusted = false;
    bool m_isHotkeyRegistered = false;
    HotkeyManager::Shortcut m_currentShortcut;
    bool m_showsSelectionIcon = true;
    bool m_isSetupCompleted = false;
    bool m_isStarted = false;

    std::unique_ptr<FloatingIconController> m_floatingIcon;
    std::unique_ptr<LoginWindowController> m_loginController;
    std::unique_ptr<PanelViewModel> m_viewModel;
    std::unique_ptr<PanelController> m_panelController; // after the view model: it refers to it
    std::unique_ptr<SelectionWatcher> m_selectionWatcher;
    std::unique_ptr<SettingsWindowController> m_settingsController;
    std::unique_ptr<SetupWindowController> m_setupController;
    std::unique_ptr<HotkeyManager> m_hotkey;
    std::unique_ptr<SoftwareUpdates> m_updater;
    Scheduler::TimerId m_trustTimer = 0;
    // The panel session set-up's hand-off opened; any later show or close has another number.
    std::optional<quint64> m_setupPanelSession;
};

} // namespace brevilox
