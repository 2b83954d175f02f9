#pragma once

#include "core/analytics/AnalyticsManager.h"
#include "core/auth/AuthService.h"
#include "base/CancellationToken.h"
#include "base/Scheduler.h"
#include "core/auth/UserProfileManager.h"
#include "platform/GoogleSignIn.h"
#include "platform/IdentityClient.h"
#include "platform/WebSignIn.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brevilox {

// The state behind a pair of sign-in buttons (each owner has its own): the web sign-in ("apple")
// and the Google sign-in, each followed by the identity service's sign-in with the provider's
// credential and one completion step that opens the backend session, stores the profile, reports
// to analytics and corrects the identity user's display name before emitting succeeded(). A sign-in
// is all or nothing: when the session step fails, the identity sign-in is undone and the profile
// put back, so every surface still says signed out.
//
// A provider step that waits on the browser always ends: cancel() (the view's cancel control) and
// a time-out of kProviderTimeout end it as a cancellation. While it waits, pageAddress() is the
// page handed to the browser, for the user to open by hand; when the desktop reports that no
// browser showed it, the error text says so and the step keeps waiting (that text goes when the
// step ends). An owner that destroys this object
// mid-flow cancels the attempt; nothing is reported or called afterwards.
class LoginViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isGoogleLoading READ isGoogleLoading NOTIFY isGoogleLoadingChanged)
    Q_PROPERTY(bool isAppleLoading READ isAppleLoading NOTIFY isAppleLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)

public:
    struct Dependencies {
        IdentityClient &identity;
        AuthService &auth;
        UserProfileManager &profiles;
        AnalyticsManager &analytics;
        Scheduler &scheduler;
        // One new attempt object per sign-in; an empty function means the provider is not available.
        std::function<std::unique_ptr<WebSignIn>()> makeWebSignIn;
        std::function<std::unique_ptr<GoogleSignIn>()> makeGoogleSignIn;
    };

    static constexpr std::chrono::minutes kProviderTimeout{5};
    static constexpr int kNonceLength = 32;
    static inline const QString kNonceAlphabet =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._");
    static inline const QString kMethodApple = QStringLiteral("apple");
    static inline const QString kMethodGoogle = QStringLiteral("google");
    static inline const QString kStageProvider = QStringLiteral("provider");
    static inline const QString kStageIdentity = QStringLiteral("identity_sign_in");
    static inline const QString kStageSession = QStringLiteral("session");
    static inline const QString kFallbackProfileName = QStringLiteral("User");
    static inline const QString kErrorKey = QStringLiteral("mac.login.error");
    static inline const QString kBrowserErrorKey = QStringLiteral("mac.login.error.browser");
    static inline const QString kNotConfiguredKey = QStringLiteral("mac.login.notConfigured");

    explicit LoginViewModel(Dependencies dependencies, QObject *parent = nullptr);
    ~LoginViewModel() override;

    bool isGoogleLoading() const { return m_isGoogleLoading; }
    bool isAppleLoading() const { return m_isAppleLoading; }
    // Without an identity service nothing can sign in: the line says so, and where to configure it,
    // from the start (looked up each time, so it follows a change of language).
    std::optional<QString> errorMessage() const;
    QString errorMessageText() const { return errorMessage().value_or(QString()); }
    bool isSignInConfigured() const { return m_deps.identity.isConfigured(); }
    // The page the waiting provider step handed to the browser; empty when none waits. Shown to
    // the user to copy, never logged (it carries the attempt's state).
    QUrl pageAddress() const { return m_pageAddress; }
    // An web sign-in attempt is held (from its creation to the end of its flow).
    bool hasWebSession() const { return m_webSession != nullptr; }

    // Both never throw. `window` is the window the buttons sit in; without one nothing happens.
    // The web flow does nothing while either flow runs; the Google flow does not check (the view
    // disables both buttons while either runs).
    QCoro::Task<> signInWithApple(QWidget *window);
    QCoro::Task<> signInWithGoogle(QWidget *window);

    // Ends the provider steps that are waiting (browser, loopback, token exchange) as cancelled.
    // Later steps (identity service, backend) are bounded by their own time-outs and run on.
    void cancel();

    // The first of the given name and the current display name that is not blank after trimming,
    // else the e-mail's first non-empty piece before an "@", else nothing.
    static std::optional<QString> resolveDisplayName(const std::optional<QString> &givenName,
                                                     const std::optional<QString> &currentDisplayName,
                                                     const std::optional<QString> &email);
    // `length` characters of kNonceAlphabet from the system's secure random source.
    static QString randomNonce(int length);
    // The SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal digits.
    static QString sha256Hex(const QString &text);
    // The name as one text, given name first; nothing when both parts are missing or empty.
    static std::optional<QString> formattedName(const PersonName &name);

signals:
    void isGoogleLoadingChanged();
    void isAppleLoadingChanged();
    void errorMessageChanged();
    // A sign-in has completed; sent while its busy flag is still set.
    void succeeded();
    void pageAddressChanged();

private:
    enum class Stage { Provider, Identity, Session };
    class ProviderWait;

    // Opens the backend session for the identity user and stores the profile; `sessionOpened` runs
    // once the session is stored. A failure puts the profile back, signs the identity user out
    // again and is rethrown. False when the owner went away meanwhile (nothing more may happen
    // then; an attempt abandoned before its session opened is undone the same way).
    QCoro::Task<bool> completeSignIn(IdentityClient::User user, std::optional<QString> displayName,
                                     std::optional<QString> email, QString provider,
                                     std::function<void()> sessionOpened);
    // Undoes an identity sign-in whose session did not open; never throws.
    static QCoro::Task<> signOutOfIdentity(IdentityClient &identity);
    // A provider's own cancellation (the user closed or refused it, or the attempt was ended).
    static bool isCancellation(std::exception_ptr error);
    void reportFailure(const QString &method, Stage stage, std::exception_ptr error);
    // The line the user reads for a failed sign-in.
    static QString failureMessage(std::exception_ptr error);
    static bool isAlive(const QPointer<LoginViewModel> &self) { return self && !self->m_destroying; }
    static QString stageName(Stage stage);

    void setGoogleLoading(bool loading);
    void setAppleLoading(bool loading);
    void setErrorMessage(const std::optional<QString> &message);
    // What a provider step tells about its page, heard while `waiting` holds true; ending the wait
    // sets it false, takes the address back and the browser's error with it.
    SignInPageEvents pageEvents(std::shared_ptr<bool> waiting);
    void endPageWait(bool &waiting);

    Dependencies m_deps;
    bool m_isGoogleLoading = false;
    bool m_isAppleLoading = false;
    std::optional<QString> m_errorMessage;
    QUrl m_pageAddress;
    bool m_browserErrorShown = false;
    std::shared_ptr<WebSignIn> m_webSession;
    // Cancelled by cancel() (then replaced) and by the destructor; provider steps listen to it.
    CancellationToken m_cancel;
    bool m_destroying = false;
};

} // namespace brevilox
