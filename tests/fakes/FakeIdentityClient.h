#pragma once

#include "platform/IdentityClient.h"

#include <QByteArray>
#include <QList>
#include <QMetaMethod>

#include <exception>
#include <stdexcept>

namespace brevilox::test {

// An identity client whose user, token and failures the test sets; it records every call.
// userChanged is emitted synchronously by setUser().
class FakeIdentityClient final : public IdentityClient {
    Q_OBJECT
public:
    bool configured = true;
    std::optional<User> user;
    QString token = QStringLiteral("id-token");

    // The next call of that operation throws this (then it is cleared).
    std::exception_ptr idTokenFailure;
    std::exception_ptr signInFailure;
    std::exception_ptr updateDisplayNameFailure;
    std::exception_ptr signOutFailure;

    int idTokenCalls = 0;
    int signOutCalls = 0;
    QList<GoogleCredential> googleSignIns;
    QList<AppleCredential> appleSignIns;
    QStringList displayNameUpdates;

    // Changes the user and tells every receiver.
    void setUser(const std::optional<User> &newUser);
    int listenerCount() const
    {
        const QByteArray signal = QSIGNAL_CODE + QMetaMethod::fromSignal(&IdentityClient::userChanged).methodSignature();
        return receivers(signal.constData());
    }

    static std::exception_ptr failure(const char *message)
    {
        return std::make_exception_ptr(std::runtime_error(message));
    }

    bool isConfigured() const override { return configured; }
    std::optional<User> currentUser() const override { return user; }
    QCoro::Task<User> signInWithGoogle(GoogleCredential credential) override;
    QCoro::Task<User> signInWithApple(AppleCredential credential) override;
    QCoro::Task<QString> idToken() override;
    QCoro::Task<> updateDisplayName(QString displayName) override;
    QCoro::Task<> signOut() override;

    // The user a successful sign-in produces.
    User signInUser{QStringLiteral("uid-1"), QStringLiteral("ada@example.com"), QStringLiteral("Ada")};

private:
    static void rethrowOnce(std::exception_ptr &failure);
};

} // namespace brevilox::test
