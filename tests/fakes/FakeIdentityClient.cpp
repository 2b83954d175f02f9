#include "fakes/FakeIdentityClient.h"

namespace brevilox::test {

void FakeIdentityClient::rethrowOnce(std::exception_ptr &failure)
{
    if (failure) {
        std::rethrow_exception(std::exchange(failure, nullptr));
    }
}

void FakeIdentityClient::setUser(const std::optional<User> &newUser)
{
    user = newUser;
    emit userChanged(user);
}

QCoro::Task<IdentityClient::User> FakeIdentityClient::signInWithGoogle(GoogleCredential credential)
{
    googleSignIns.append(credential);
    rethrowOnce(signInFailure);
    setUser(signInUser);
    User signedIn = signInUser; // a co_returned member would be moved out of the fake
    co_return signedIn;
}

QCoro::Task<IdentityClient::User> FakeIdentityClient::signInWithApple(AppleCredential credential)
{
    appleSignIns.append(credential);
    rethrowOnce(signInFailure);
    setUser(signInUser);
    User signedIn = signInUser; // a co_returned member would be moved out of the fake
    co_return signedIn;
}

QCoro::Task<QString> FakeIdentityClient::idToken()
{
    ++idTokenCalls;
    rethrowOnce(idTokenFailure);
    if (!user) {
        throw std::runtime_error("no signed-in user");
    }
    QString current = token; // a co_returned member would be moved out: the next fetch would be empty
    co_return current;
}

QCoro::Task<> FakeIdentityClient::updateDisplayName(QString displayName)
{
    displayNameUpdates.append(displayName);
    rethrowOnce(updateDisplayNameFailure);
    if (user) {
        user->displayName = displayName;
    }
    co_return;
}

QCoro::Task<> FakeIdentityClient::signOut()
{
    ++signOutCalls;
    rethrowOnce(signOutFailure);
    setUser(std::nullopt);
    co_return;
}

} // namespace brevilox::test
