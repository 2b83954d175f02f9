#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace brevilox {

class GeneralSettingsModel;
class KeyTranslator;
class LanguageManager;
class UserDefaultsManager;

// The General tab: the shortcut recorder with its reset button, hint and error line; the
// selection-icon switch; launch at login with its error line; the language menu. There is no
// approval row: starting at login needs no approval on Linux.
//
// While recording, every key press of the application goes to the recorder first, before any
// window shortcut (Ctrl+S, Ctrl+Q, Ctrl+,) or control sees it. Recording ends with restoring the
// hotkey when the pane is hidden, when another window takes the focus, or when the settings window
// calls endRecording() (on deactivation or close).
class GeneralPane final : public QWidget {
    Q_OBJECT
public:
    GeneralPane(GeneralSettingsModel &model, LanguageManager &languages, UserDefaultsManager &defaults,
                const KeyTranslator &keys, QWidget *parent = nullptr);
    ~GeneralPane() override;

    QPushButton *recorderButton() const { return m_recorder; }
    QPushButton *resetButton() const { return m_reset; }
    QLabel *hintLine() const { return m_hint; }
    QLabel *shortcutErrorLine() const { return m_shortcutError; }
    QCheckBox *selectionIconSwitch() const { return m_selectionIcon; }
    QCheckBox *launchAtLoginSwitch() const { return m_launchAtLogin; }
    QLabel *launchErrorLine() const { return m_launchError; }
    QComboBox *languageMenu() const { return m_language; }

public slots:
    // Cancels a recording under way and registers the previous hotkey again.
    void endRecording();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void fillLanguages();
    void updateKeyCapture();
    void onFocusWindowChanged();

    GeneralSettingsModel &m_model;
    LanguageManager &m_languages;
    UserDefaultsManager &m_defaults;
    const KeyTranslator &m_keys;
    bool m_capturing = false;

    QLabel *m_shortcutHeader = nullptr;
    QLabel *m_shortcutLabel = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_recorder = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_shortcutError = nullptr;
    QLabel *m_selectionHeader = nullptr;
    QCheckBox *m_selectionIcon = nullptr;
    QLabel *m_selectionNote = nullptr;
    QLabel *m_startupHeader = nullptr;
    QCheckBox *m_launchAtLogin = nullptr;
    QLabel *m_launchError = nullptr;
    QLabel *m_languageHeader = nullptr;
    QLabel *m_languageLabel = nullptr;
    QComboBox *m_language = nullptr;
};

} // namespace brevilox
