#include "shell/style/StylePane.h"

#include "core/auth/AuthService.h"
#include "core/i18n/Localization.h"
#include "core/style/StyleService.h"
#include "shell/settings/SettingsSignInPrompt.h"
#include "shell/style/StyleEditor.h"
#include "shell/style/StyleModel.h"

#include <QTimer>
#include <QVBoxLayout>

namespace brevilox {

StylePane::StylePane(Dependencies dependencies, QWidget *parent)
    : QWidget(parent), m_dependencies(std::move(dependencies))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&m_dependencies.auth, &AuthService::isAuthenticatedChanged, this, &StylePane::rebuild);
    // Another account in place of the one the editor was built for: its changes are not this one's.
    connect(&m_dependencies.auth, &AuthService::currentUserChanged, this, [this] {
        const std::optional<AuthService::User> user = m_dependencies.auth.currentUser();
        if (m_editor && user && user->uid != m_editorUser) {
            revert();
        }
    });
    // The account's preferences arrive after it is signed in (or change with the account): an
    // editor the user has not touched shows them, instead of the ones it was built with.
    connect(&m_dependencies.style, &StyleService::preferencesChanged, this, [this] {
        if (m_editor && !m_editor->model().hasUnsavedChanges()
            && m_dependencies.style.preferences() != m_editor->model().savedPreferences()) {
            revert();
        }
    });
    rebuild();
}

void StylePane::rebuild()
{
    const bool signedIn = m_dependencies.auth.isAuthenticated();
    if (signedIn && m_editor) {
        return;
    }
    if (!signedIn && m_prompt) {
        return;
    }
    discardEditor();
    if (m_prompt) {
        // deleteLater: the change may come from inside the prompt's own button handler.
        m_prompt->hide();
        m_prompt->deleteLater();
        m_prompt = nullptr;
    }
    if (signedIn) {
        const std::optional<AuthService::User> user = m_dependencies.auth.currentUser();
        m_editorUser = user ? std::optional<QString>(user->uid) : std::nullopt;
        m_editor = new StyleEditor(m_dependencies.style, m_dependencies.resources, m_dependencies.scheduler, this);
        connect(m_editor, &StyleEditor::revertRequested, this, &StylePane::revert);
        layout()->addWidget(m_editor);
    } else {
        m_prompt = new SettingsSignInPrompt(localized(QStringLiteral("mac.style.signedOut")), m_dependencies.signIn, this);
        layout()->addWidget(m_prompt);
    }
}

void StylePane::revert()
{
    ++m_generation;
    discardEditor();
    rebuild();
}

void StylePane::discardEditor()
{
    if (!m_editor) {
        return;
    }
    StyleEditor *editor = m_editor;
    m_editor = nullptr;
    editor->hide();
    if (editor->isDragging()) {
        // The drag runs inside one of its chips' handlers: the editor goes once the drag is over.
        connect(editor, &StyleEditor::dragFinished, editor, &QObject::deleteLater);
    } else {
        editor->deleteLater(); // a click handler of the editor (Revert) may still be running
    }
}

} // namespace brevilox
