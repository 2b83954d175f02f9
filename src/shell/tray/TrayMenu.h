#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace brevilox {

class AccessibilityCapabilityGate;
class AppModel;
class AuthService;
class LanguageManager;
class TrayIcon;

// What the tray icon's menu holds: the user's permanent way in. The menu is rebuilt from the
// coordinator, the session service and the language manager whenever what it shows changes; items
// whose condition does not hold are left out, not disabled. The icon itself (TrayIcon) is made
// earlier, before the coordinator exists.
class TrayMenu final : public QObject {
    Q_OBJECT
public:
    enum class Role {
        FinishSetup, SignedInAs, Open, HotkeyTaken, AllowAccessibility, Settings, CheckForUpdates,
        SignOut, SignIn, Quit, Separator
    };

    struct Item {
        Role role = Role::Separator;
        QString text;              // localized; empty for separators
        bool isTextRow = false;    // an inert row, not a button
        QKeySequence shortcut;     // shown beside the text
        bool operator==(const Item &) const = default;
    };

    // What the menu shows depends on exactly these facts.
    struct State {
        bool isSetupCompleted = false;
        bool isAuthenticated = false;
        std::optional<QString> email;
        QString shortcutText;            // "Ctrl+Alt+M"
        bool isHotkeyRegistered = false;
        bool isAccessibilityTrusted = false;
        bool hasUpdater = false;
    };

    // `icon` outlives the menu; its menu is filled at once.
    TrayMenu(TrayIcon &icon, AppModel &app, AuthService &auth, LanguageManager &languages,
             AccessibilityCapabilityGate &gate, QObject *parent = nullptr);
    ~TrayMenu() override;

    // The items top to bottom for a state, texts in the language in force.
    static QList<Item> items(const State &state);
    State state() const;

    QMenu &menu() const;
    // The icon once a tray host was found, else nothing.
    QSystemTrayIcon *trayIcon() const;
    // Runs the action of the menu's item with that role (what a click on it does).
    void trigger(Role role);
    // Replaces what the quit item does (the application's quit by default).
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

protected:
    // The open menu holds the keyboard, and Qt matches no shortcut of a menu without a parent:
    // the shortcuts it shows are matched here.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    AppModel &m_app;
    AuthService &m_auth;
    LanguageManager &m_languages;
    AccessibilityCapabilityGate &m_gate;
    TrayIcon &m_icon;
    std::function<void()> m_quit;
    // What the menu shows now; a change announced without a difference leaves the menu alone, so
    // that an open menu keeps its highlighted item.
    std::optional<QList<Item>> m_shown;
};

} // namespace brevilox
