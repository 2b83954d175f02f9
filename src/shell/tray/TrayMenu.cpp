/*
 * Builds the tray menu's contents from a snapshot of app, session and language state, and runs
 * what each item does. state() gathers the facts, and the static items() turns them into an
 * ordered list. rebuild() compares that list with the one shown last and only then clears and
 * refills the menu that TrayIcon owns. Each relevant change signal from AppModel, AuthService and
 * LanguageManager calls rebuild(). A click runs trigger(role), and the event filter sends modifier
 * chords pressed in the open menu to the same actions.
 */
#include "shell/tray/TrayMenu.h"

#include "capture/AccessibilityCapabilityGate.h"
#include "capture/AccessibilityPaneName.h"
#include "core/auth/AuthService.h"
#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "shell/lifecycle/AppModel.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/lifecycle/SetupWindowController.h"
#include "shell/lifecycle/SoftwareUpdates.h"
#include "shell/tray/TrayIcon.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

namespace brevilox {

TrayMenu::TrayMenu(TrayIcon &icon, AppModel &app, AuthService &auth, LanguageManager &languages,
                   AccessibilityCapabilityGate &gate, QObject *parent)
    : QObject(parent), m_app(app), m_auth(auth), m_languages(languages), m_gate(gate), m_icon(icon),
      m_quit([] { QCoreApplication::quit(); })
{
    for (auto signal : {&AppModel::isSetupCompletedChanged, &AppModel::currentShortcutChanged,
                        &AppModel::isHotkeyRegisteredChanged, &AppModel::isAccessibilityTrustedChanged,
                        &AppModel::updaterChanged}) {
        // Any of these five changes reruns rebuild(), which returns early if the resulting list is
        // unchanged.
        connect(&m_app, signal, this, &TrayMenu::rebuild);
    }
    connect(&m_auth, &AuthService::isAuthenticatedChanged, this, &TrayMenu::rebuild);
    connect(&m_auth, &AuthService::currentUserChanged, this, &TrayMenu::rebuild);
    connect(&m_languages, &LanguageManager::effectiveLanguageChanged, this, &TrayMenu::rebuild);
    menu().installEventFilter(this);
    rebuild();
}

bool TrayMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &menu() || event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keys with no Ctrl, Alt or Meta, including Shift-only keys, are left to the menu.
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return QObject::eventFilter(watched, event); // the menu's own keys: arrows, Return, mnemonics
    }
    // keyCombination carries the modifiers, so Ctrl+Q pressed here equals the Quit item's
    // QKeySequence(Qt::CTRL | Qt::Key_Q).
    const QKeySequence pressed(key->keyCombination());
    for (QAction *action : menu().actions()) {
        // Disabled text rows never match, so an inert row cannot be triggered by a key.
        if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
            // As a click on the item: the menu closes first, then the item's action runs.
            menu().hide();
            action->trigger();
            // Returning true stops the menu from also handling the key.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

TrayMenu::~TrayMenu() = default;

QMenu &TrayMenu::menu() const
{
    return m_icon.menu();
}

QSystemTrayIcon *TrayMenu::trayIcon() const
{
    return m_icon.icon();
}

QList<TrayMenu::Item> TrayMenu::items(const State &state)
{
    QList<Item> list;
    // A default Item is a separator: Role::Separator with empty text and no shortcut.
    const Item separator;
    if (!state.isSetupCompleted) {
        list << Item{Role::FinishSetup, localized(QStringLiteral("mac.menu.finishSetup")), false, {}} << separator;
    }
    // The email check relies on state(), which leaves email unset when it is empty, so no blank
    // "signed in as" row appears.
    if (state.isAuthenticated && state.email) {
        list << Item{Role::SignedInAs, localizedFormat(QStringLiteral("mac.menu.signedInAs"), *state.email), true, {}};
    }
    list << Item{Role::Open, localizedFormat(QStringLiteral("mac.menu.open"), state.shortcutText), false, {}};
    if (!state.isHotkeyRegistered) {
        list << Item{Role::HotkeyTaken, localized(QStringLiteral("mac.menu.hotkeyTaken")), true, {}};
    }
    list << separator;
    if (!state.isAccessibilityTrusted) {
        list << Item{Role::AllowAccessibility, AccessibilityPaneName::current().menuAllowAccessibility(), false, {}};
    }
    // Example: setup done, signed in with an email, hotkey registered, accessibility trusted and
    // no updater give seven entries: SignedInAs, Open, separator, Settings, SignOut, separator,
    // Quit.
    list << Item{Role::Settings, localized(QStringLiteral("mac.menu.settings")), false,
                 QKeySequence(Qt::CTRL | Qt::Key_Comma)};
    if (state.hasUpdater) {
        list << Item{Role::CheckForUpdates, localized(QStringLiteral("mac.menu.checkForUpdates")), false, {}};
    }
    if (state.isAuthenticated) {
        list << Item{Role::SignOut, localized(QStringLiteral("mac.menu.signOut")), false, {}};
    } else {
        list << Item{Role::SignIn, localized(QStringLiteral("mac.menu.signIn")), false, {}};
    }
    list << separator;
    list << Item{Role::Quit, localized(QStringLiteral("mac.menu.quit")), false, QKeySequence(Qt::CTRL | Qt::Key_Q)};
    return list;
}

TrayMenu::State TrayMenu::state() const
{
    State state;
    state.isSetupCompleted = m_app.isSetupCompleted();
    state.isAuthenticated = m_auth.isAuthenticated();
    if (const auto user = m_auth.currentUser(); user && user->email && !user->email->isEmpty()) {
        state.email = user->email;
    }
    state.shortcutText = m_app.shortcutText();
    state.isHotkeyRegistered = m_app.isHotkeyRegistered();
    state.isAccessibilityTrusted = m_app.isAccessibilityTrusted();
    // The coordinator makes the checker at start, when one is configured: never under the test host.
    state.hasUpdater = m_app.updater() != nullptr;
    return state;
}

void TrayMenu::trigger(Role role)
{
    switch (role) {
    case Role::FinishSetup:
        m_app.setupController().show();
        break;
    case Role::Open:
        m_app.togglePanel();
        break;
    case Role::AllowAccessibility:
        m_gate.requestAccess();
        break;
    case Role::Settings:
        m_app.settingsController().show(std::nullopt);
        break;
    case Role::CheckForUpdates:
        // updater() is null when no checker was made; then the item does nothing.
        if (SoftwareUpdates *updates = m_app.updater()) {
            updates->checkForUpdates();
        }
        break;
    case Role::SignOut:
        m_app.signOut();
        break;
    case Role::SignIn:
        m_app.loginController().show();
        break;
    case Role::Quit:
        m_quit();
        break;
    // These roles are disabled rows or separators; rebuild() connects no action to them.
    case Role::SignedInAs:
    case Role::HotkeyTaken:
    case Role::Separator:
        break;
    }
}

void TrayMenu::rebuild()
{
    QList<Item> shown = items(state());
    // m_shown starts empty, so the first call always fills the menu. The defaulted == compares
    // role, text, isTextRow and shortcut, so a new language, email or shortcut text forces a
    // refill.
    if (m_shown == shown) {
        return;
    }
    m_shown = shown;
    // Actions made by addAction belong to the menu, so clear() deletes them along with their
    // triggered connections.
    menu().clear();
    for (const Item &item : std::as_const(shown)) {
        if (item.role == Role::Separator) {
            menu().addSeparator();
            continue;
        }
        QAction *action = menu().addAction(item.text);
        action->setData(static_cast<int>(item.role));
        if (item.isTextRow) {
            // An inert row: nothing to choose.
            action->setEnabled(false);
            continue;
        }
        // The shortcut is shown beside the text and is what eventFilter compares against.
        if (!item.shortcut.isEmpty()) {
            action->setShortcut(item.shortcut);
            action->setShortcutVisibleInContextMenu(true);
        }
        // The role is copied for the lambda, since item refers into the local list that is gone
        // once rebuild() returns.
        const Role role = item.role;
        connect(action, &QAction::triggered, this, [this, role] { trigger(role); });
    }
}

} // namespace brevilox
