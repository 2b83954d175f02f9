#pragma once

#include "base/AppConfig.h"
#include "net/HttpTransport.h"
#include "base/CancellationToken.h"
#include "base/Scheduler.h"
#include "platform/GoogleSignIn.h"
#include "platform/LoopbackPeerOwner.h"
#include "platform/Workspace.h"
#include "base/OneShot.h"

#include <QPointer>
#include <QTcpSocket>

#include <chrono>
#include <memory>

namespace brevilox {

// Google sign-in as an installed application (OAuth 2.0 authorisation code with PKCE S256 and a
// state): the consent page opens in the system browser, which comes back to a one-time listener on
// 127.0.0.1 with a random port; the code is then exchanged, with the verifier, at the token
// endpoint. Client id, endpoints and the optional client secret come from AppConfig and are never
// logged, nor are codes and tokens.
//
// The listener's port is open to every local user, and the browser's command line (with port and
// state) is readable by all of them: a connection is answered only when the peer owner says it
// comes from our own user, at most kMaxConnections wait for their request line at once (a new one
// pushes out the oldest), and each has kRequestLineTimeout to send it. A code that the token
// endpoint refuses as not valid ("invalid_grant") does not end the attempt: the browser's own
// redirect may still come.
//
// The name and e-mail of the result are read from the ID token's payload without checking its
// signature: they only label the account in our windows, and the token itself is checked by the
// identity service it goes to next.
//
// The browser that brought the code waits for its page until finish() says how the whole sign-in
// ended (or this object goes, which counts as not signed in): it reads "Signed in" only then.
class LoopbackGoogleSignIn final : public GoogleSignIn {
public:
    static constexpr std::chrono::seconds kTokenTimeout{30};
    static constexpr qint64 kMaxTokenAnswerBytes = 4 * 1024 * 1024;
    static constexpr int kMaxConnections = 8;
    static constexpr std::chrono::seconds kRequestLineTimeout{5};
    static inline const QString kScopes = QStringLiteral("openid email profile");

    // `peers` must outlive the object.
    LoopbackGoogleSignIn(AppConfig config, Workspace &workspace, Scheduler &scheduler,
                         const LoopbackPeerOwner &peers);
    // Ends a running signIn() as cancelled.
    ~LoopbackGoogleSignIn() override;

    // A client id and two safe endpoints (https, or http to this machine) are configured.
    static bool isConfigured(const AppConfig &config);

    // Throws GoogleSignInError: kUnconfigured before anything opens; kCancelled when the user
    // denies access ("access_denied") or cancel() is called; kRefused for another error redirect,
    // a token answer other than 2xx (redirects are answers, never followed) or one without an
    // access token; kNetwork when the token endpoint does not answer within kTokenTimeout;
    // kUnknown when no listener can be had, or on a second call. A browser that does not show the
    // consent page is told through the page events; the attempt keeps waiting for the redirect. A
    // token answer 400 "invalid_grant" ends nothing: the attempt waits for another redirect.
    QCoro::Task<GoogleSignInResult> signIn() override;
    void setPageEvents(SignInPageEvents events) override { m_events = std::move(events); }
    void finish(bool signedIn) override;
    void cancel() override;

    // The profile in an ID token's payload (its "name" and "email"), absent when neither is there.
    static std::optional<GoogleSignInResult::Profile> profileFromIdToken(const QString &idToken);

private:
    struct Redirect {
        QString code;
        QString error;
    };

    // The result, or nothing when the token endpoint refused the code as not valid.
    QCoro::Task<std::optional<GoogleSignInResult>> exchange(QString code, QString verifier, QString redirectUri);

    AppConfig m_config;
    Workspace &m_workspace;
    Scheduler &m_scheduler;
    const LoopbackPeerOwner &m_peers;
    // Shared with a running exchange, so that destroying this object mid-request still lets the
    // request end (as cancelled) instead of leaving its waiter behind.
    std::shared_ptr<HttpTransport> m_transport;
    CancellationToken m_token;
    bool m_started = false;
    std::shared_ptr<OneShot<Redirect>> m_redirect;
    SignInPageEvents m_events;
    // The browser's connection after a result was handed out, until finish() answers it.
    QPointer<QTcpSocket> m_held;
};

} // namespace brevilox
