#include "shell/signin/LoginViewModel.h"

#include "core/auth/KeychainError.h"
#include "core/i18n/Localization.h"
#include "base/LogCategories.h"
#include "platform/GoogleSignInError.h"
#include "platform/WebSignInError.h"
#include "shell/signin/LoginError.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>
#include <utility>
#include <stdexcept>

namespace brevilox {

// The provider step's way out: while it lives, cancel() and the time-out end the attempt. Holds
// only the token and the scheduler, so it may outlive the view model inside a flow's frame.
class LoginViewModel::ProviderWait {
public:
    ProviderWait(Scheduler &scheduler, CancellationToken token, const std::function<void()> &cancelAttempt)
        : m_scheduler(scheduler), m_token(std::move(token))
    {
        m_timer = m_scheduler.singleShot(kProviderTimeout, [cancelAttempt] {
            qCInfo(lcShell) << "Sign-in attempt timed out waiting for the provider";
            cancelAttempt();
        });
        m_callback = m_token.onCancel(cancelAttempt);
    }
    ~ProviderWait()
    {
        m_token.removeCallback(m_callback);
        m_scheduler.cancel(m_timer);
    }
    ProviderWait(const ProviderWait &) = delete;
    ProviderWait &operator=(const ProviderWait &) = delete;

private:
    Scheduler &m_scheduler;
    CancellationToken m_token;
    Scheduler::TimerId m_timer = 0;
    CancellationToken::CallbackId m_callback = 0;
};

LoginViewModel::LoginViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
}

std::optional<QString> LoginViewModel::errorMessage() const
{
    if (!m_errorMessage && !isSignInConfigured()) {
        return localized(kNotConfiguredKey);
    }
    return m_errorMessage;
}

LoginViewModel::~LoginViewModel()
{
    // A waiting flow resumes inside cancel(), sees m_destroying and returns without a trace.
    m_destroying = true;
    m_cancel.cancel();
}

void LoginViewModel::cancel()
{
    CancellationToken running = std::exchange(m_cancel, CancellationToken());
    running.cancel();
}

// --- the web flow ------------------------------------------------------------------------------

QCoro::Task<> LoginViewModel::signInWithApple(QWidget *window)
{
    // Neither a provider page nor a "failed" line: the not-configured line stays.
    if (window == nullptr || m_isGoogleLoading || m_isAppleLoading || !isSignInConfigured()) {
        co_return;
    }
    const QPointer<LoginViewModel> self(this);
    IdentityClient &identity = m_deps.identity; // outlives this object
    setAppleLoading(true);
    m_browserErrorShown = false;
    setErrorMessage(std::nullopt);
    m_deps.analytics.trackLoginStarted(kMethodApple);

    const QString rawNonce = randomNonce(kNonceLength);
    const std::shared_ptr<WebSignIn> session(m_deps.makeWebSignIn ? m_deps.makeWebSignIn() : nullptr);
    m_webSession = session;
    const QString state = randomNonce(kNonceLength);
    const QString hashedNonce = sha256Hex(rawNonce);

    Stage stage = Stage::Provider;
    std::exception_ptr failure;
    const auto pageWait = std::make_shared<bool>(true);
    try {
        if (!session) {
            throw WebSignInError::malformedCallback();
        }
        session->setPageEvents(pageEvents(pageWait));
        WebSignInResult web;
        {
            const ProviderWait wait(m_deps.scheduler, m_cancel, [session] { session->cancel(); });
            web = co_await session->start(state, hashedNonce);
        }
        if (!isAlive(self)) {
            co_return;
        }
        endPageWait(*pageWait);
        stage = Stage::Identity;
        const std::optional<QString> displayName = web.fullName ? formattedName(*web.fullName) : std::nullopt;
        // A named credential: g++ 12 mishandles a braced temporary inside a co_await expression.
        IdentityClient::AppleCredential credential{web.idToken, rawNonce, displayName};
        const IdentityClient::User user = co_await identity.signInWithApple(std::move(credential));
        if (!isAlive(self)) {
            co_await signOutOfIdentity(identity);
            co_return;
        }
        stage = Stage::Session;
        // Named: g++ 12 mishandles a temporary with a destructor inside a co_await expression.
        std::function<void()> sessionOpened;
        const bool completed = co_await completeSignIn(user, displayName, web.email, kMethodApple, sessionOpened);
        if (!completed || !isAlive(self)) {
            co_return;
        }
        emit succeeded();
        if (!isAlive(self)) {
            co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isAlive(self)) {
        co_return;
    }
    if (failure) {
        endPageWait(*pageWait);
        reportFailure(kMethodApple, stage, failure);
    }
    m_webSession.reset();
    setAppleLoading(false);
}

// --- the Google flow ---------------------------------------------------------------------------

QCoro::Task<> LoginViewModel::signInWithGoogle(QWidget *window)
{
    if (window == nullptr || !isSignInConfigured()) {
        co_return;
    }
    const QPointer<LoginViewModel> self(this);
    IdentityClient &identity = m_deps.identity; // outlives this object
    setGoogleLoading(true);
    m_browserErrorShown = false;
    setErrorMessage(std::nullopt);
    m_deps.analytics.trackLoginStarted(kMethodGoogle);

    Stage stage = Stage::Provider;
    std::exception_ptr failure;
    const auto pageWait = std::make_shared<bool>(true);
    try {
        const std::shared_ptr<GoogleSignIn> attempt(m_deps.makeGoogleSignIn ? m_deps.makeGoogleSignIn() : nullptr);
        if (!attempt) {
            throw GoogleSignInError(GoogleSignInError::kUnconfigured, QStringLiteral("not available"));
        }
        attempt->setPageEvents(pageEvents(pageWait));
        GoogleSignInResult result;
        {
            const ProviderWait wait(m_deps.scheduler, m_cancel, [attempt] { attempt->cancel(); });
            result = co_await attempt->signIn();
        }
        if (!isAlive(self)) {
            co_return;
        }
        endPageWait(*pageWait);
        if (!result.idToken) {
            throw LoginError::missingToken();
        }
        stage = Stage::Identity;
        IdentityClient::GoogleCredential credential{*result.idToken, result.accessToken};
        const IdentityClient::User user = co_await identity.signInWithGoogle(std::move(credential));
        if (!isAlive(self)) {
            co_await signOutOfIdentity(identity);
            co_return;
        }
        stage = Stage::Session;
        const std::optional<QString> name = result.profile ? result.profile->name : std::nullopt;
        const std::optional<QString> email = result.profile ? result.profile->email : std::nullopt;
        // The browser's page waits for this: "Signed in" once the session is stored, not before.
        // Named: g++ 12 mishandles a temporary with a destructor inside a co_await expression.
        std::function<void()> sessionOpened = [attempt] { attempt->finish(true); };
        const bool completed = co_await completeSignIn(user, name, email, kMethodGoogle, sessionOpened);
        if (!completed || !isAlive(self)) {
            co_return;
        }
        emit succeeded();
        if (!isAlive(self)) {
            co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isAlive(self)) {
        co_return;
    }
    if (failure) {
        endPageWait(*pageWait);
        reportFailure(kMethodGoogle, stage, failure);
    }
    setGoogleLoading(false);
}

// --- completion --------------------------------------------------------------------------------

QCoro::Task<bool> LoginViewModel::completeSignIn(IdentityClient::User user, std::optional<QString> displayName,
                                                 std::optional<QString> email, QString provider,
                                                 std::function<void()> sessionOpened)
{
    const QPointer<LoginViewModel> self(this);
    // Services that outlive this object: what was begun is finished or undone even if it goes.
    IdentityClient &identity = m_deps.identity;
    UserProfileManager &profiles = m_deps.profiles;
    AuthService &auth = m_deps.auth;
    AnalyticsManager &analytics = m_deps.analytics;
    // The identity user as the client knows it now (the one signed in, when it is still that user).
    const auto liveUser = [&identity, &user] {
        const std::optional<IdentityClient::User> current = identity.currentUser();
        return current && current->uid == user.uid ? *current : user;
    };

    // Every step that can fail comes before anything counts as signed in. One that fails puts
    // back what the attempt wrote (the profile) and signs the identity user out again: a user
    // without a backend session would be signed in on one surface and not on the next.
    const std::optional<UserProfile> previousProfile = profiles.userProfile();
    bool profileWritten = false;
    bool abandoned = false;
    std::optional<QString> name;
    IdentityClient::User current = user;
    std::exception_ptr failure;
    try {
        const QString idToken = co_await identity.idToken();
        if (!isAlive(self)) {
            abandoned = true;
        } else {
            current = liveUser();
            const std::optional<QString> userEmail = email ? email : current.email;
            name = resolveDisplayName(displayName, current.displayName, userEmail);

            UserProfile profile;
            profile.id = current.uid;
            profile.name = name.value_or(current.email.value_or(kFallbackProfileName));
            profile.email = userEmail.value_or(QString());
            profiles.setUserProfile(profile);
            profiles.save(profile);
            profileWritten = true;

            (void)co_await auth.initializeUserSession(idToken, userEmail, name, provider);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure || abandoned) {
        if (profileWritten) {
            profiles.restore(previousProfile);
        }
        co_await signOutOfIdentity(identity);
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return false;
    }
    if (sessionOpened) {
        sessionOpened();
    }
    analytics.identify(current.uid);
    analytics.trackLoginSuccessful(provider);
    if (!isAlive(self)) {
        co_return false;
    }

    if (name && !name->isEmpty() && liveUser().displayName != name) {
        try {
            co_await identity.updateDisplayName(*name);
        } catch (const std::exception &) {
            qCInfo(lcShell) << "Display name update failed; sign-in goes on";
        }
    }
    co_return isAlive(self);
}

QCoro::Task<> LoginViewModel::signOutOfIdentity(IdentityClient &identity)
{
    try {
        co_await identity.signOut();
    } catch (const std::exception &) {
        // Its token stays (a locked keyring); the next start signs out a user without a session.
        qCWarning(lcShell) << "The identity sign-in of a failed attempt could not be undone";
    } catch (...) {
    }
}

bool LoginViewModel::isCancellation(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const WebSignInError &web) {
        return web.kind() == WebSignInError::Kind::Cancelled;
    } catch (const GoogleSignInError &google) {
        return google.isCancellation();
    } catch (...) {
        return false;
    }
}

void LoginViewModel::reportFailure(const QString &method, Stage stage, std::exception_ptr error)
{
    const bool cancellation = isCancellation(error);
    const QString stageText = stageName(stage);
    if (cancellation) {
        qCInfo(lcShell).noquote() << QStringLiteral("Sign-in (%1) cancelled at %2").arg(method, stageText);
        m_deps.analytics.trackLoginCancelled(method, stageText);
        return;
    }
    // Only the method, the stage and the error's type: messages may quote server answers.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCWarning(lcShell).noquote() << QStringLiteral("Sign-in (%1) failed at %2").arg(method, stageText);
        m_deps.analytics.trackLoginFailed(method, stageText, e);
    } catch (...) {
        qCWarning(lcShell).noquote() << QStringLiteral("Sign-in (%1) failed at %2").arg(method, stageText);
        m_deps.analytics.trackLoginFailed(method, stageText, std::runtime_error("unknown error"));
    }
    setErrorMessage(failureMessage(error));
}

QString LoginViewModel::failureMessage(std::exception_ptr error)
{
    // A keyring that cannot keep the sign-in is the one failure the user can mend (unlock it, or
    // set one up): it is named; every other failure gets the general line.
    if (const std::optional<KeychainError> keyring = KeychainError::behind(error)) {
        return keyring->description();
    }
    return localized(kErrorKey);
}

QString LoginViewModel::stageName(Stage stage)
{
    switch (stage) {
    case Stage::Provider:
        return kStageProvider;
    case Stage::Identity:
        return kStageIdentity;
    case Stage::Session:
        return kStageSession;
    }
    return kStageSession;
}

// --- pure helpers ------------------------------------------------------------------------------

std::optional<QString> LoginViewModel::resolveDisplayName(const std::optional<QString> &givenName,
                                                          const std::optional<QString> &currentDisplayName,
                                                          const std::optional<QString> &email)
{
    for (const std::optional<QString> &candidate : {givenName, currentDisplayName}) {
        if (candidate) {
            const QString trimmed = candidate->trimmed();
            if (!trimmed.isEmpty()) {
                return trimmed;
            }
        }
    }
    if (!email) {
        return std::nullopt;
    }
    const QStringList pieces = email->split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return std::nullopt;
    }
    return pieces.first();
}

QString LoginViewModel::randomNonce(int length)
{
    QString nonce;
    if (length <= 0) {
        return nonce;
    }
    nonce.reserve(length);
    while (nonce.size() < length) {
        // Blocks of 16 bytes; bytes of 64 and above are skipped, so every character is equally likely.
        std::array<quint32, 4> block{};
        QRandomGenerator::system()->fillRange(block.data(), block.size());
        const auto *bytes = reinterpret_cast<const uchar *>(block.data());
        for (std::size_t i = 0; i < sizeof(block) && nonce.size() < length; ++i) {
            if (bytes[i] < 64) {
                nonce += kNonceAlphabet.at(bytes[i]);
            }
        }
    }
    return nonce;
}

QString LoginViewModel::sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QString> LoginViewModel::formattedName(const PersonName &name)
{
    QStringList parts;
    for (const std::optional<QString> &part : {name.givenName, name.familyName}) {
        if (part && !part->trimmed().isEmpty()) {
            parts << part->trimmed();
        }
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QLatin1Char(' '));
}

// --- the page in the browser -------------------------------------------------------------------

SignInPageEvents LoginViewModel::pageEvents(std::shared_ptr<bool> waiting)
{
    const QPointer<LoginViewModel> self(this);
    return {[self, waiting](const QUrl &address) {
                if (*waiting && isAlive(self) && self->m_pageAddress != address) {
                    self->m_pageAddress = address;
                    emit self->pageAddressChanged();
                }
            },
            [self, waiting] {
                if (*waiting && isAlive(self)) {
                    self->m_browserErrorShown = true;
                    self->setErrorMessage(localized(kBrowserErrorKey));
                }
            }};
}

void LoginViewModel::endPageWait(bool &waiting)
{
    if (!std::exchange(waiting, false)) {
        return;
    }
    if (!m_pageAddress.isEmpty()) {
        m_pageAddress.clear();
        emit pageAddressChanged();
    }
    // The browser's failure was about this wait; what comes next says what it must.
    if (std::exchange(m_browserErrorShown, false)) {
        setErrorMessage(std::nullopt);
    }
}

// --- published state ---------------------------------------------------------------------------

void LoginViewModel::setGoogleLoading(bool loading)
{
    if (m_isGoogleLoading != loading) {
        m_isGoogleLoading = loading;
        emit isGoogleLoadingChanged();
    }
}

void LoginViewModel::setAppleLoading(bool loading)
{
    if (m_isAppleLoading != loading) {
        m_isAppleLoading = loading;
        emit isAppleLoadingChanged();
    }
}

void LoginViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage != message) {
        m_errorMessage = message;
        emit errorMessageChanged();
    }
}

} // namespace brevilox
