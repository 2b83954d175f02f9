#pragma once

#include "core/i18n/ResourceReader.h"
#include "base/Scheduler.h"
#include "shell/settings/SettingsSignInPrompt.h"
#include "shell/style/StyleEditor.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace brevilox {

class AuthService;
class StyleService;

// The Style tab of the settings window: the style editor for a signed-in user, the sign-in prompt
// otherwise, switching at once when the identity user comes or goes. Revert replaces the editor
// with a fresh one built from the stored preferences (no backend request); signing out drops the
// editor with its unsaved changes, and so does another account signing in without one (the style
// service then starts it from no preferences).
class StylePane final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        AuthService &auth;
        StyleService &style;
        Scheduler &scheduler;
        std::function<void()> signIn; // brings the sign-in window to the front
        ResourceReader resources = ResourceReader::application();
    };

    explicit StylePane(Dependencies dependencies, QWidget *parent = nullptr);

    // The content now shown; exactly one is present.
    StyleEditor *editor() const { return m_editor; }
    SettingsSignInPrompt *prompt() const { return m_prompt; }
    // Raised by every revert.
    int generation() const { return m_generation; }

private:
    void rebuild();
    void revert();
    void discardEditor();

    Dependencies m_dependencies;
    QPointer<StyleEditor> m_editor;
    QPointer<SettingsSignInPrompt> m_prompt;
    int m_generation = 0;
    // The identity user the editor was built for.
    std::optional<QString> m_editorUser;
};

} // namespace brevilox
