#pragma once

#include <QWidget>

class QLabel;

namespace brevilox {

class SetupSignIn;
class SignInWaitRow;

// The sign-in page: a key, the heading, the description (Markdown; only https and mailto links
// open), the sign-in window's copy-address and cancel controls while a flow waits (the footer's
// buttons and Back stay disabled until it ends), and one error line that keeps its height when
// empty, so the page never jumps.
class SetupLoginPage final : public QWidget {
    Q_OBJECT
public:
    explicit SetupLoginPage(SetupSignIn &login, QWidget *parent = nullptr);

    QLabel *errorLabel() const { return m_error; }
    QLabel *descriptionLabel() const { return m_description; }
    SignInWaitRow *waitRow() const { return m_wait; }

private:
    void refresh();

    SetupSignIn &m_login;
    QLabel *m_description;
    SignInWaitRow *m_wait;
    QLabel *m_error;
};

} // namespace brevilox
