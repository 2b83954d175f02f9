#include "shell/lifecycle/AppModel.h"

#include "capture/FloatingIconController.h"
#include "capture/SelectionWatcher.h"
#include "core/analytics/AnalyticsManager.h"
#include "core/auth/AuthService.h"
#include "core/auth/KeychainError.h"
#include "core/auth/KeychainManager.h"
#include "core/i18n/LanguageManager.h"
#include "base/LogCategories.h"
#include "base/SettingsStore.h"
#include "core/store/UserDefaultsManager.h"
#include "panel/PanelController.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelWindow.h"
#include "platform/Accessibility.h"
#include "platform/IdentityClient.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/lifecycle/SetupWindowController.h"
#include "shell/lifecycle/SoftwareUpdates.h"
#include "setup/SetupLiveFacts.h"
#include "shell/settings/ShortcutFormatter.h"
#include "shell/settings/ShortcutStore.h"

#include <QPointer>

namespace brevilox {

namespace {

// A task nobody awaits: it runs to its end on its own, and nothing escapes it. A keyring that
// kept the user signed in (locked, or absent) is said, since only the user can mend it; every
// other failure is dropped.
QCoro::Task<> signOutDetached(QPointer<AuthService> auth, QPointer<AppModel> app)
{
    std::exception_ptr failure;
    try {
        if (auth) {
            co_await auth->logout();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (const std::optional<KeychainError> keyring = KeychainError::behind(failure); keyring && app) {
        emit app->signOutFailed(keyring->description());
    }
}

} // namespace

AppModel::AppModel(Services services, Factories factories, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_factories(std::move(factories))
{
    m_isAccessibilityTrusted = isTrusted();
    m_isHotkeyRegistered = false;
    m_currentShortcut = ShortcutStore::load(m_services.standard);
    m_showsSelectionIcon = SelectionWatcher::isIconEnabled(m_services.standard);
    m_isSetupCompleted = m_services.standard.boolValue(kSetupCompletedKey).value_or(false);
    m_floatingIcon = m_factories.floatingIcon();
    m_loginController = m_factories.loginController();
    m_viewModel = m_factories.viewModel();
    m_panelController = m_factories.panelController(*m_viewModel);

    // The parts report through signals received here, so nothing reaches a coordinator that is gone.
    connect(m_viewModel.get(), &PanelViewModel::loginRequested, this, [this] { m_loginController->show(); });
    m_viewModel->setShortcutDisplay(shortcutText());
    connect(m_floatingIcon.get(), &FloatingIconController::openRequested, this, [this](const QRectF &frame, bool clicked) {
        // Just below the icon's left part, in y-down coordinates.
        const QPointF point(frame.left() + 40, frame.top() + frame.height() - 8);
        m_panelController->show(clicked ? PanelVisibilityPolicy::OpenReason::IconClick
                                        : PanelVisibilityPolicy::OpenReason::IconHover,
                                true, point);
    });
    connect(m_panelController.get(), &PanelController::visibilityChanged, this,
            [this](bool open) { selectionWatcher().setPanelOpen(open); });
}

AppModel::~AppModel()
{
    if (m_trustTimer != 0) {
        m_services.scheduler.cancel(m_trustTimer);
    }
    // The panel may report its closing while it is torn down; nothing must be built then.
    m_panelController->disconnect(this);
    m_floatingIcon->disconnect(this);
    m_viewModel->disconnect(this);
    m_hotkey.reset();
    m_updater.reset();
    m_selectionWatcher.reset();
}

SelectionWatcher &AppModel::selectionWatcher()
{
    if (!m_selectionWatcher) {
        m_selectionWatcher = m_factories.selectionWatcher(*m_floatingIcon);
    }
    return *m_selectionWatcher;
}

SettingsWindowController &AppModel::settingsController()
{
    if (!m_settingsController) {
        m_settingsController = std::make_unique<SettingsWindowController>(m_services.languages, m_factories.settingsPane);
    }
    return *m_settingsController;
}

SetupWindowController &AppModel::setupController()
{
    if (!m_setupController) {
        m_setupController = std::make_unique<SetupWindowController>();
    }
    return *m_setupController;
}

bool AppModel::isTrusted() const
{
    return m_services.accessibility.isProcessTrusted();
}

void AppModel::start()
{
    m_services.languages.refresh();
    m_services.analytics.setup();

    const QPointer<AppModel> self(this);
    m_hotkey = std::make_unique<HotkeyManager>(m_services.hotkeys, [self] {
        if (self) {
            self->togglePanel();
        }
    });
    setHotkeyRegistered(m_hotkey->registerShortcut(m_currentShortcut));
    if (!m_isHotkeyRegistered) {
        qCWarning(lcShell) << "The global shortcut" << shortcutText() << "is taken";
    }

    if (!m_updater && m_factories.updater) {
        m_updater = m_factories.updater();
        if (m_updater) {
            m_updater->start();
            emit updaterChanged();
        }
    }

    m_isStarted = true;
    applyWatcherRule();
    startTrustPolling();
    settleSession(); // detached; it ends on its own
}

QCoro::Task<> AppModel::settleSession()
{
    const QPointer<AppModel> self(this);
    co_await m_services.auth.restoreSession(); // never throws
    if (!self) {
        co_return;
    }
    if (m_services.auth.isAuthenticated()) {
        if (const std::optional<IdentityClient::User> user = m_services.identity.currentUser()) {
            m_services.analytics.identify(user->uid);
        }
        refreshSession(); // detached: nobody waits for it or cancels it
    }
    co_await checkSetup();
}

void AppModel::togglePanel()
{
    const bool shown = m_panelController->panel().isShown();
    const bool setupsPanel = shown && m_setupPanelSession == m_panelController->sessionID();
    if (shown && !setupsPanel) {
        m_panelController->close();
        return;
    }
    if (setupsPanel) {
        // Set-up's farewell panel shows no selection and holds the focus set-up had: a press now
        // is the user's first use of the hotkey, not a request to close what set-up left open.
        // It goes, so that the focus returns to the application the user works in, whose
        // selection the new session reads.
        m_setupPanelSession.reset();
        m_panelController->close();
    }
    const QPointF point = m_services.mouseLocation ? m_services.mouseLocation() : QPointF();
    m_panelController->show(PanelVisibilityPolicy::OpenReason::Hotkey, true, point);
}

void AppModel::openPanelAfterSetup(const QPointF &point)
{
    m_panelController->show(PanelVisibilityPolicy::OpenReason::Hotkey, false, point);
    m_setupPanelSession = m_panelController->sessionID();
}

void AppModel::startTrustPolling()
{
    if (m_trustTimer != 0) {
        m_services.scheduler.cancel(m_trustTimer);
        m_trustTimer = 0;
    }
    if (isTrusted()) {
        setAccessibilityTrusted(true);
        return;
    }
    const QPointer<AppModel> self(this);
    m_trustTimer = m_services.scheduler.repeating(kTrustPollInterval, [self] {
        if (self) {
            self->pollAccessibilityTrust();
        }
    });
}

void AppModel::pollAccessibilityTrust()
{
    const bool trusted = isTrusted();
    setAccessibilityTrusted(trusted);
    if (!trusted) {
        return;
    }
    if (m_trustTimer != 0) {
        m_services.scheduler.cancel(m_trustTimer);
        m_trustTimer = 0;
    }
    applyWatcherRule();
}

void AppModel::applyWatcherRule()
{
    if (m_isStarted && m_showsSelectionIcon && isTrusted()) {
        selectionWatcher().start();
    } else {
        selectionWatcher().stop();
    }
}

QCoro::Task<> AppModel::checkSetup()
{
    if (m_isSetupCompleted) {
        co_return;
    }
    // The stored mark first; the keychain (which may wait on the keyring) only without it. A
    // keyring that cannot answer is no session: the set-up shows its sign-in page, whose sign-in
    // then says what is wrong with the keyring.
    const QPointer<AppModel> self(this);
    bool signedIn = false;
    try {
        signedIn = co_await SetupLiveFacts::isSignedIn(m_services.defaults, m_services.keychain);
    } catch (...) {
        signedIn = false; // a detached task: nothing may escape it
    }
    if (!self) {
        co_return;
    }
    // The world may have moved on during the wait: set-up may have been finished meanwhile.
    if (m_isSetupCompleted) {
        co_return;
    }
    if (signedIn && isTrusted()) {
        markSetupCompleted();
    } else {
        setupController().show();
    }
}

void AppModel::markSetupCompleted()
{
    m_services.standard.setBool(kSetupCompletedKey, true);
    m_isSetupCompleted = true;
    emit isSetupCompletedChanged();
}

QCoro::Task<> AppModel::refreshSession(CancellationToken token)
{
    const QPointer<AuthService> auth(&m_services.auth);
    if (token.isCancelled() || !auth) {
        co_return;
    }
    try {
        // The token reaches the request itself: a refresh cancelled once sent is aborted, and
        // nothing of its answer is stored.
        co_await auth->refreshSession(token);
    } catch (...) {
        // Dropped on purpose: the next start or the account pane tries again.
    }
}

void AppModel::signOut()
{
    signOutDetached(QPointer<AuthService>(&m_services.auth), QPointer<AppModel>(this));
}

bool AppModel::updateShortcut(const HotkeyManager::Shortcut &shortcut)
{
    if (!m_hotkey) {
        storeShortcut(shortcut);
        return true;
    }
    if (m_hotkey->registerShortcut(shortcut)) {
        setHotkeyRegistered(true);
        storeShortcut(shortcut);
        return true;
    }
    setHotkeyRegistered(m_hotkey->registerShortcut(m_currentShortcut));
    return false;
}

void AppModel::storeShortcut(const HotkeyManager::Shortcut &shortcut)
{
    m_currentShortcut = shortcut;
    ShortcutStore::save(shortcut, m_services.standard);
    m_viewModel->setShortcutDisplay(shortcutText());
    emit currentShortcutChanged();
}

void AppModel::suspendHotkey()
{
    if (m_hotkey) {
        m_hotkey->unregister();
    }
}

void AppModel::resumeHotkey()
{
    if (m_hotkey) {
        setHotkeyRegistered(m_hotkey->registerShortcut(m_currentShortcut));
    }
}

void AppModel::setShowsSelectionIcon(bool shows)
{
    if (shows) {
        m_services.standard.remove(kSelectionIconKey);
    } else {
        m_services.standard.setBool(kSelectionIconKey, false);
    }
    m_showsSelectionIcon = shows;
    emit showsSelectionIconChanged();
    applyWatcherRule();
}

QString AppModel::shortcutText() const
{
    return ShortcutFormatter::readableText(m_currentShortcut.display);
}

void AppModel::setAccessibilityTrusted(bool trusted)
{
    // Announced only when it changes: the poll asks every 2 s while access is not granted, and the
    // tray menu, open under the user's pointer, is rebuilt on every announcement.
    if (m_isAccessibilityTrusted == trusted) {
        return;
    }
    m_isAccessibilityTrusted = trusted;
    emit isAccessibilityTrustedChanged();
}

void AppModel::setHotkeyRegistered(bool registered)
{
    m_isHotkeyRegistered = registered;
    emit isHotkeyRegisteredChanged();
}

} // namespace brevilox
