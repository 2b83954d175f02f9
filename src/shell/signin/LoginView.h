#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace brevilox {

class LoginViewModel;
class SignInButton;
class SignInWaitRow;

// The sign-in window's content, top to bottom: the application icon, a title, a subtitle, the
// Google and Apple buttons, the copy-address and cancel controls while a flow waits (on the
// browser, typically) and the error line while there is an error. Both buttons are disabled while either flow runs; each
// spins only on its own flag. Texts are looked up when it is built; the window's LocalizedRoot
// builds it anew on a change of language.
class LoginView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 400;
    static constexpr int kMargin = 32;

    // `window` gives the window the flows present from, at the moment a button is pressed.
    LoginView(LoginViewModel &viewModel, std::function<QWidget *()> window, QWidget *parent = nullptr);

    SignInButton *googleButton() const { return m_google; }
    SignInButton *appleButton() const { return m_apple; }
    QPushButton *cancelButton() const;
    QPushButton *copyAddressButton() const;
    QLabel *errorLabel() const { return m_error; }

private:
    void refresh();

    QPointer<LoginViewModel> m_viewModel;
    std::function<QWidget *()> m_window;
    SignInButton *m_google = nullptr;
    SignInButton *m_apple = nullptr;
    SignInWaitRow *m_wait = nullptr;
    QWidget *m_errorGap = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace brevilox
