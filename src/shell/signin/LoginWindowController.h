#pragma once

#include "platform/Workspace.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace brevilox {

class LanguageManager;
class LoginView;
class LoginViewModel;

// The sign-in window's entry point. It builds the window on the first show and keeps it for the
// run: a fixed 380 x 400 window with a title and a close button, drawn light, whose content is
// rebuilt in the new language when the language changes. Every show centres it again on the
// screen holding the pointer and makes it the active window.
//
// A successful sign-in closes the window and gives the focus back to the application that was
// active when the window was shown (after a browser flow the browser is in front otherwise).
class LoginWindowController {
public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 400;
    static constexpr std::chrono::milliseconds kFocusReturnTimeout{1000};

    LoginWindowController(LanguageManager &languages, Workspace &workspace, std::unique_ptr<LoginViewModel> viewModel);
    ~LoginWindowController();

    void show();

    LoginViewModel &viewModel() const { return *m_viewModel; }
    // The window once built, else nothing.
    QWidget *window() const { return m_window.get(); }
    // The current content (rebuilt on a change of language); nothing before the first show.
    LoginView *view() const;
    int showCount() const { return m_showCount; }
    // The application to give the focus back to after a sign-in, as remembered at show().
    std::optional<RunningApplication> previousApplication() const { return m_previous; }

private:
    void makeWindow();
    void signedIn();

    LanguageManager &m_languages;
    Workspace &m_workspace;
    std::unique_ptr<LoginViewModel> m_viewModel;
    std::unique_ptr<QWidget> m_window;
    std::optional<RunningApplication> m_previous;
    int m_showCount = 0;
};

} // namespace brevilox
