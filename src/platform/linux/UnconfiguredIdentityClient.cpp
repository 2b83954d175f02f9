#include "platform/linux/UnconfiguredIdentityClient.h"

#include "core/AuthError.h"

namespace brevilox {

IdentityClient::ListenerId UnconfiguredIdentityClient::addUserListener(Listener)
{
    // The user never changes, so the listener is never called; the id is still unique.
    return m_nextId++;
}

void UnconfiguredIdentityClient::removeUserListener(ListenerId) {}

QCoro::Task<IdentityClient::User> UnconfiguredIdentityClient::signInWithGoogle(GoogleCredential)
{
    throw AuthError::notAuthenticated();
    co_return User{};
}

QCoro::Task<IdentityClient::User> UnconfiguredIdentityClient::signInWithApple(AppleCredential)
{
    throw AuthError::notAuthenticated();
    co_return User{};
}

QCoro::Task<QString> UnconfiguredIdentityClient::idToken()
{
    throw AuthError::notAuthenticated();
    co_return QString();
}

QCoro::Task<> UnconfiguredIdentityClient::updateDisplayName(QString)
{
    throw AuthError::notAuthenticated();
    co_return;
}

QCoro::Task<> UnconfiguredIdentityClient::signOut()
{
    co_return;
}

} // namespace brevilox
