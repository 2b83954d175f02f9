#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace brevilox {

// The client of the hosted identity service that backs user accounts: it turns a Google or Apple
// credential into a signed-in user and hands out that user's ID token, the bearer of the session
// and style-preference calls. Everything that may wait (on the network or the keyring) is a task;
// failures are thrown as exceptions derived from std::exception and passed on by callers as they
// come. Used on the UI thread.
class IdentityClient : public QObject {
    Q_OBJECT
public:
    struct User {
        QString uid;                        // the identity service's user identifier
        std::optional<QString> email;
        std::optional<QString> displayName;
        bool operator==(const User &) const = default;
    };

    struct GoogleCredential {
        QString idToken;
        QString accessToken;
    };

    struct AppleCredential {
        QString idToken;
        QString rawNonce;                   // the nonce whose hash went into the authorisation request
        std::optional<QString> fullName;    // Apple gives the name only at the first sign-in
    };

    explicit IdentityClient(QObject *parent = nullptr);
    ~IdentityClient() override;

    // False when the application's configuration lacks what the service needs: then there is
    // never a user and every sign-in fails.
    virtual bool isConfigured() const = 0;

    // The signed-in user, if any.
    virtual std::optional<User> currentUser() const = 0;

    // Signs in with the credential and returns the new current user.
    virtual QCoro::Task<User> signInWithGoogle(GoogleCredential credential) = 0;
    virtual QCoro::Task<User> signInWithApple(AppleCredential credential) = 0;

    // The current user's ID token, refreshed only when the cached one has expired. Throws when
    // nobody is signed in or the token cannot be had.
    virtual QCoro::Task<QString> idToken() = 0;

    // Changes the current user's display name and commits the change.
    virtual QCoro::Task<> updateDisplayName(QString displayName) = 0;

    // Signs the current user out; on failure the user stays signed in.
    virtual QCoro::Task<> signOut() = 0;

signals:
    // The signed-in user changed to `user` (or to none). Each change is told with its own user, in
    // order; possibly from a queued call after the one that made the change.
    void userChanged(const std::optional<brevilox::IdentityClient::User> &user);
};

} // namespace brevilox
