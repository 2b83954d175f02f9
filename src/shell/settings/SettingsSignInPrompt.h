#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace brevilox {

// What a settings pane shows a signed-out user: a centred message (already localised by the
// caller) and a prominent sign-in button that runs `signIn` (the sign-in window, in the app).
class SettingsSignInPrompt final : public QWidget {
    Q_OBJECT
public:
    SettingsSignInPrompt(const QString &message, std::function<void()> signIn, QWidget *parent = nullptr);

    // The settings panes' prominent button: filled in the brand's navy, greyed while disabled.
    static void makeProminent(QPushButton &button);

    QString message() const;
    QPushButton *signInButton() const { return m_button; }

private:
    QLabel *m_message;
    QPushButton *m_button;
};

} // namespace brevilox
