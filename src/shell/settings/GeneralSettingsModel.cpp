/*
 * Holds the state behind the General settings and sits between the pane and the hosts. A recording
 * goes startRecording, which suspends the hotkey, then handleKey for each press, then
 * stopRecording (optionally resuming the hotkey) or applyShortcut, which asks the host to register
 * the chord and falls back to the host's current shortcut if it refuses. The hosts are plain
 * interface pointers; when the object behind one is a QObject, a QPointer tracks it and host() or
 * iconHost() return null once it is destroyed, so all host use goes through those accessors. Every
 * change of state ends with the changed signal.
 */
#include "shell/settings/GeneralSettingsModel.h"

#include "core/i18n/Localization.h"
#include "base/LogCategories.h"
#include "platform/LoginItem.h"
#include "shell/lifecycle/SelectionIconHost.h"
#include "shell/settings/ShortcutFormatter.h"
#include "shell/settings/ShortcutHost.h"

namespace brevilox {

namespace {

// Ctrl, Alt or Meta make a chord; Shift alone does not.
constexpr Qt::KeyboardModifiers kMainModifiers{Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier};
// Shift is kept in a recorded chord, while any modifier bits outside these four are dropped.
constexpr Qt::KeyboardModifiers kChordModifiers{kMainModifiers | Qt::ShiftModifier};

} // namespace

GeneralSettingsModel::GeneralSettingsModel(ShortcutHost *host, SelectionIconHost *iconHost, LoginItem &loginItem,
                                           QObject *parent)
    : QObject(parent),
      m_host(host),
      m_hostObject(dynamic_cast<QObject *>(host)),
      m_hostIsObject(m_hostObject != nullptr),
      m_iconHost(iconHost),
      m_iconHostObject(dynamic_cast<QObject *>(iconHost)),
      m_iconHostIsObject(m_iconHostObject != nullptr),
      m_loginItem(loginItem)
{
    // Without a host, m_shortcut keeps its default-constructed value.
    if (auto *shortcutHost = this->host()) {
        m_shortcut = shortcutHost->currentShortcut();
    }
    m_showsSelectionIcon = this->iconHost() ? this->iconHost()->showsSelectionIcon() : true;
    // Also emits changed, which has no listeners yet during construction.
    refreshLaunchState();
}

ShortcutHost *GeneralSettingsModel::host() const
{
    // A QObject host that has been destroyed gives null; a host that is not a QObject is returned
    // as given.
    return m_hostIsObject && !m_hostObject ? nullptr : m_host;
}

SelectionIconHost *GeneralSettingsModel::iconHost() const
{
    return m_iconHostIsObject && !m_iconHostObject ? nullptr : m_iconHost;
}

bool GeneralSettingsModel::isReservedChord(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Only Ctrl, Alt, Meta and Shift are compared: Ctrl+Shift+C is reserved, while Ctrl+Alt+C and
    // Ctrl+Shift+A are not.
    const Qt::KeyboardModifiers chord = modifiers & kChordModifiers;
    if (chord == Qt::ControlModifier) {
        return key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_A;
    }
    if (chord == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return key == Qt::Key_C || key == Qt::Key_V;
    }
    return false;
}

void GeneralSettingsModel::startRecording()
{
    if (m_isRecording) {
        return;
    }
    m_shortcutError.reset();
    m_isRecording = true;
    if (auto *shortcutHost = host()) {
        // The current hotkey is suspended so that pressing its chord reaches the recorder instead
        // of firing.
        shortcutHost->suspendHotkey();
    }
    emit changed();
}

bool GeneralSettingsModel::handleKey(const KeyTranslator::Key &key)
{
    if (!m_isRecording) {
        return false;
    }
    const bool hasMainModifier = (key.modifiers & kMainModifiers) != Qt::NoModifier;
    // Escape with no Ctrl, Alt or Meta cancels, Shift+Escape included; Ctrl+Escape goes on to be
    // recorded like any other chord.
    if (key.key == Qt::Key_Escape && !hasMainModifier) {
        stopRecording(true);
        return true;
    }
    // A press without Ctrl, Alt or Meta, or a modifier key pressed alone, skips this branch and
    // falls through to the needs-modifier error, with recording still running.
    if (hasMainModifier && !ShortcutFormatter::modifierOnlyKeys().contains(key.key)) {
        const Qt::KeyboardModifiers modifiers = key.modifiers & kChordModifiers;
        const std::optional<QString> characters =
            key.characters.isEmpty() ? std::nullopt : std::optional<QString>(key.characters);
        const QString display = ShortcutFormatter::display(modifiers, key.key, characters);
        if (isReservedChord(key.key, modifiers)) {
            // Refused before the system is asked: the previous hotkey comes back as after a cancel.
            stopRecording(true);
            if (auto *shortcutHost = host()) {
                // Rereads the host's shortcut after the resume so the button shows the chord that
                // is actually active.
                m_shortcut = shortcutHost->currentShortcut();
            }
            m_shortcutError = localizedFormat(QStringLiteral("mac.settings.shortcut.taken"),
                                              ShortcutFormatter::readableText(display));
            emit changed();
            return true;
        }
        // The suspended hotkey is not resumed; applyShortcut hands the new chord to the host
        // instead.
        stopRecording(false);
        applyShortcut(HotkeyManager::Shortcut{key.key, modifiers, display});
        return true;
    }
    m_shortcutError = localized(QStringLiteral("mac.settings.shortcut.needsModifier"));
    emit changed();
    return true;
}

void GeneralSettingsModel::stopRecording(bool restoreHotkey)
{
    if (!m_isRecording) {
        return;
    }
    m_isRecording = false;
    if (restoreHotkey) {
        if (auto *shortcutHost = host()) {
            shortcutHost->resumeHotkey();
        }
    }
    emit changed();
}

void GeneralSettingsModel::applyShortcut(const HotkeyManager::Shortcut &shortcut)
{
    auto *shortcutHost = host();
    // Without a host, the shortcut and error are unchanged and no signal is sent.
    if (!shortcutHost) {
        return;
    }
    if (shortcutHost->updateShortcut(shortcut)) {
        m_shortcut = shortcut;
        m_shortcutError.reset();
    } else {
        // On refusal, the host's current shortcut is shown again along with the error that names
        // the refused chord.
        m_shortcut = shortcutHost->currentShortcut();
        m_shortcutError = localizedFormat(QStringLiteral("mac.settings.shortcut.taken"),
                                          ShortcutFormatter::readableText(shortcut.display));
    }
    emit changed();
}

void GeneralSettingsModel::resetShortcut()
{
    // Any recording stops without a resume, since the default chord is registered next.
    stopRecording(false);
    applyShortcut(HotkeyManager::Shortcut::defaultShortcut());
}

void GeneralSettingsModel::refreshLaunchState()
{
    m_launchAtLogin = m_loginItem.isEnabled();
    m_launchNeedsApproval = m_loginItem.needsApproval();
    emit changed();
}

void GeneralSettingsModel::setLaunchAtLogin(bool enabled)
{
    m_launchError.reset();
    try {
        m_loginItem.setEnabled(enabled);
    } catch (const LoginItem::Error &error) {
        qCWarning(lcShell) << "Launch at login could not be changed:" << error.what();
        m_launchError = localized(QStringLiteral("mac.settings.launchAtLogin.error"));
    }
    // The state is read back even after a failure, so the switch returns to the login item's real
    // state.
    refreshLaunchState();
}

void GeneralSettingsModel::setShowsSelectionIcon(bool shows)
{
    if (auto *host = iconHost()) {
        host->setShowsSelectionIcon(shows);
        // The host's answer is read back rather than assuming it took the requested value.
        m_showsSelectionIcon = host->showsSelectionIcon();
    } else {
        m_showsSelectionIcon = shows;
    }
    emit changed();
}

} // namespace brevilox
