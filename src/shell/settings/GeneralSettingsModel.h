#pragma once

#include "capture/HotkeyManager.h"
#include "platform/KeyTranslator.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace brevilox {

class LoginItem;
class SelectionIconHost;
class ShortcutHost;

// The state of the General settings: the shortcut recorder, the selection-icon switch and the
// launch-at-login switch. It reaches the coordinator through the two host interfaces, held weakly
// (a host that is a QObject is no longer used once destroyed), and the login item directly. One
// model lives as long as the settings window's controller, so recording state and error lines
// survive closing the window.
class GeneralSettingsModel final : public QObject {
    Q_OBJECT
public:
    GeneralSettingsModel(ShortcutHost *host, SelectionIconHost *iconHost, LoginItem &loginItem,
                         QObject *parent = nullptr);

    HotkeyManager::Shortcut shortcut() const { return m_shortcut; }
    bool isRecording() const { return m_isRecording; }
    std::optional<QString> shortcutError() const { return m_shortcutError; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    bool launchNeedsApproval() const { return m_launchNeedsApproval; }
    std::optional<QString> launchError() const { return m_launchError; }
    bool showsSelectionIcon() const { return m_showsSelectionIcon; }
    bool isDefaultShortcut() const { return m_shortcut == HotkeyManager::Shortcut::defaultShortcut(); }

    // Suspends the hotkey so that its chord reaches the recorder; the pane routes key presses to
    // handleKey() until recording stops.
    void startRecording();
    // True when the key press is taken by the recorder (it then reaches no control or shortcut).
    bool handleKey(const KeyTranslator::Key &key);
    void stopRecording(bool restoreHotkey);
    void applyShortcut(const HotkeyManager::Shortcut &shortcut);
    // Stops recording, then takes the default shortcut.
    void resetShortcut();

    void refreshLaunchState();
    void setLaunchAtLogin(bool enabled);
    void setShowsSelectionIcon(bool shows);

    // Chords the app itself sends to other applications (copy, paste, select all in a terminal
    // and elsewhere): grabbed globally, they would reach us instead of the target, and capture
    // would toggle the panel instead of copying.
    static bool isReservedChord(Qt::Key key, Qt::KeyboardModifiers modifiers);

signals:
    // After any change of the state above.
    void changed();

private:
    ShortcutHost *host() const;
    SelectionIconHost *iconHost() const;

    ShortcutHost *m_host;
    QPointer<QObject> m_hostObject;
    bool m_hostIsObject;
    SelectionIconHost *m_iconHost;
    QPointer<QObject> m_iconHostObject;
    bool m_iconHostIsObject;
    LoginItem &m_loginItem;

    HotkeyManager::Shortcut m_shortcut;
    bool m_isRecording = false;
    std::optional<QString> m_shortcutError;
    bool m_launchAtLogin = false;
    bool m_launchNeedsApproval = false;
    std::optional<QString> m_launchError;
    bool m_showsSelectionIcon = true;
};

} // namespace brevilox
