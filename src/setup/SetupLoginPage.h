#pragma once

#include <QWidget>

class QLabel;

namespace brevilox {

class SetupSignIn;

// The sign-in page: a key, the heading, the description (Markdown; only https and mailto links
// open) and one error line that keeps its height when empty, so the page never jumps.
class SetupLoginPage final : public QWidget {
    Q_OBJECT
public:
    explicit SetupLoginPage(SetupSignIn &login, QWidget *parent = nullptr);

    QLabel *errorLabel() const { return m_error; }
    QLabel *descriptionLabel() const { return m_description; }

private:
    void refresh();

    SetupSignIn &m_login;
    QLabel *m_description;
    QLabel *m_error;
};

} // namespace brevilox
