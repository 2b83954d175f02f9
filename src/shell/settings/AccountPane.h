#pragma once

#include "base/CancellationToken.h"
#include "shell/settings/SettingsSignInPrompt.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <QLabel>
#include <QPushButton>

namespace brevilox {

class AuthService;
class UserDefaultsManager;
class UserProfileManager;

// The Account tab of the settings window. Signed in (the identity service has a user): the
// account's e-mail address, selectable, and Sign out; each time these details come into view one
// session refresh starts, and it is cancelled when they leave the view. Signed out: the sign-in
// prompt. Redrawn whenever the identity user or the settings store announce a change.
class AccountPane final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        AuthService &auth;
        UserProfileManager &profiles;
        UserDefaultsManager &defaults;
        std::function<void()> signIn;  // brings the sign-in window to the front
        std::function<void()> signOut; // starts the sign-out and returns at once
        // Refreshes the backend session until done or cancelled; its outcome is dropped.
        std::function<QCoro::Task<>(CancellationToken)> refreshSession;
    };

    explicit AccountPane(Dependencies dependencies, QWidget *parent = nullptr);
    ~AccountPane() override;

    // The e-mail to show: the stored profile's (even when empty), else the identity user's, else "".
    static QString email(const AuthService &auth, const UserProfileManager &profiles);

    SettingsSignInPrompt *prompt() const { return m_prompt; }
    QWidget *details() const { return m_details; }
    QLabel *emailLabel() const { return m_email; }
    QPushButton *signOutButton() const { return m_signOut; }
    // Says under the sign-out button why the user is still signed in (a locked keyring); the next
    // sign-out click clears it. Nothing while signed out.
    void showSignOutFailure(const QString &message);
    QLabel *signOutFailureLabel() const { return m_failure; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void redraw();
    void startRefresh();
    void cancelRefresh();

    Dependencies m_dependencies;
    QPointer<SettingsSignInPrompt> m_prompt;
    QPointer<QWidget> m_details;
    QPointer<QLabel> m_email;
    QPointer<QPushButton> m_signOut;
    QPointer<QLabel> m_failure;
    std::optional<CancellationToken> m_refresh; // the refresh of the details now in view
};

} // namespace brevilox
