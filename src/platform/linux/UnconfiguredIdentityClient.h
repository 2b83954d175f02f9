#pragma once

#include "platform/IdentityClient.h"

namespace brevilox {

// The identity client while the application has no identity service configured: nobody is ever
// signed in, and every sign-in and token request fails with AuthError::notAuthenticated (which the
// sign-in screens show as their one failure text). Signing out succeeds: there is nobody to sign out.
class UnconfiguredIdentityClient final : public IdentityClient {
public:
    bool isConfigured() const override { return false; }
    std::optional<User> currentUser() const override { return std::nullopt; }
    ListenerId addUserListener(Listener listener) override;
    void removeUserListener(ListenerId id) override;
    QCoro::Task<User> signInWithGoogle(GoogleCredential credential) override;
    QCoro::Task<User> signInWithApple(AppleCredential credential) override;
    QCoro::Task<QString> idToken() override;
    QCoro::Task<> updateDisplayName(QString displayName) override;
    QCoro::Task<> signOut() override;

private:
    ListenerId m_nextId = 1;
};

} // namespace brevilox
