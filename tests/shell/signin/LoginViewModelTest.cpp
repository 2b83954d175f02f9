/*
 * Tests LoginViewModel, which runs two sign-in flows: a web flow started by signInWithApple and a
 * Google flow started by signInWithGoogle. The fixture wires real services (AuthService,
 * StyleService, keychain, defaults, profiles, device) over fakes for the identity client, secret
 * store, analytics, system info and both provider sign-ins, plus a loopback HTTP server that
 * answers the backend session call and a manual scheduler that drives time-outs. A test starts a
 * flow, settles the fake attempt the model's factory recorded, and waits until both loading flags
 * drop. It then checks what reached the identity fake, the server, analytics, the stores, and the
 * model's error and success state.
 */
#include "shell/signin/LoginViewModel.h"
#include "shell/signin/LoginView.h"

#include "core/auth/KeychainError.h"
#include "core/i18n/Localization.h"
#include "net/RestIdentityError.h"
#include "platform/GoogleSignInError.h"
#include "platform/WebSignInError.h"

#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeGoogleSignIn.h"
#include "fakes/FakeIdentityClient.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSystemInfo.h"
#include "fakes/FakeWebSignIn.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace brevilox {
namespace {

using namespace std::chrono_literals;
using test::FakeGoogleSignIn;
using test::FakeIdentityClient;
using test::FakeWebSignIn;
using test::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;
using User = IdentityClient::User;

// Default answer for the backend session call; its user id "uid-1" is what the first test expects
// analytics to identify.
const QByteArray kSessionAnswer = R"({
    "success": true, "isNewUser": false, "accessToken": "session-1",
    "user": {"id": "uid-1", "email": "ada@example.com", "name": "Ada"},
    "timestamp": "2024-05-01T10:00:00Z"})";

// One analytics event as "name method stage" ("login_failed apple provider").
QString describe(const test::FakeAnalyticsClient::Event &event)
{
    // The event name always comes first; the "method" and "stage" values follow in that fixed
    // order, and a missing key is skipped. So {name "login_started", method "apple"} gives
    // "login_started apple", with no trailing space.
    QStringList parts{event.name};
    for (const char *key : {"method", "stage"}) {
        if (event.properties.contains(QLatin1String(key))) {
            parts << event.properties.value(QLatin1String(key));
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Members are built in declaration order, so each service is built after the stores and fakes it
// takes by reference. The model is built last, in the constructor body. Being declared after the
// services, it is also destroyed before them.
class LoginViewModelTest : public ::testing::Test {
public: // the table's steps reach the fixture through a reference
    LoginViewModelTest()
    {
        // Every test starts with no signed-in identity user.
        identity.user.reset();
        // Every flow's session step succeeds unless a test overrides this route.
        server.setDefault("/initializeUserSession", Response::json(200, kSessionAnswer));
        // The two factories record each provider attempt the model starts in webAttempts and
        // googleAttempts. Tests settle a flow through those records.
        model = std::make_unique<LoginViewModel>(LoginViewModel::Dependencies{
            identity, auth, profiles, analytics, scheduler, FakeWebSignIn::factory(webAttempts),
            FakeGoogleSignIn::factory(googleAttempts)});
        // Counts success signals and notes whether a loading flag was still set when the signal
        // fired; the first test expects it to be set.
        QObject::connect(model.get(), &LoginViewModel::succeeded, [this] {
            ++successes;
            busyAtSuccess = model->isAppleLoading() || model->isGoogleLoading();
        });
    }

    // All recorded analytics events in order, each formatted by describe, so whole sequences can
    // be compared as string lists.
    QStringList events() const
    {
        QStringList out;
        for (const auto &event : analyticsClient.events) {
            out << describe(event);
        }
        return out;
    }
    // Idle means neither flow's loading flag is set.
    bool idle() const { return !model->isAppleLoading() && !model->isGoogleLoading(); }
    // Spins the Qt event loop for up to 5000 ms until idle. It returns false on time-out, and
    // tests assert on that so a hung flow fails at once instead of checking stale state.
    bool waitIdle() { return QTest::qWaitFor([this] { return idle(); }, 5000); }
    // Parses the JSON body of the index-th request the loopback server recorded; index 0 is the
    // first session call.
    QJsonObject sessionBody(int index = 0) const
    {
        return QJsonDocument::fromJson(server.requests().at(index).body).object();
    }

    // The provider token is always "apple-id-token"; name and e-mail stay empty unless given, so
    // tests can leave out what the provider did not send.
    static WebSignInResult webResult(std::optional<PersonName> name = {}, std::optional<QString> email = {})
    {
        return {QStringLiteral("apple-id-token"), std::move(name), std::move(email)};
    }
    // The ID token is optional so a case can pass std::nullopt and make the Google provider step
    // end without a token.
    static GoogleSignInResult googleResult(std::optional<QString> idToken = QStringLiteral("google-id-token"))
    {
        return {std::move(idToken), QStringLiteral("google-access"),
                GoogleSignInResult::Profile{QStringLiteral("Grace Hopper"), QStringLiteral("grace@example.com")}};
    }

    QWidget window;
    QTemporaryDir dir;
    // The settings file lives in a temporary directory, so each test gets a fresh store.
    SettingsStore store{dir.filePath(QStringLiteral("group.com.brevilox.json"))};
    test::FakeSecretStore secrets;
    test::FakeSystemInfo system;
    test::FakeAnalyticsClient analyticsClient;
    FakeIdentityClient identity;
    LoopbackHttpServer server;
    // Only AuthService receives this config, pointed at the loopback server; the other services
    // get AppConfig::defaults(). The server is declared earlier, so its base URL exists when this
    // runs.
    AppConfig config = [this] {
        AppConfig c = AppConfig::defaults();
        c.backendBaseURL = server.baseUrl().toString();
        return c;
    }();
    KeychainManager keychain{secrets, store};
    UserDefaultsManager defaults{store};
    DeviceManager device{store, system, AppConfig::defaults()};
    // The translator passed here returns an empty string for every key.
    AnalyticsManager analytics{analyticsClient, AppConfig::defaults(), [](const char *) { return QString(); }};
    test::ManualScheduler scheduler;
    StyleService style{defaults, identity, AppConfig::defaults(), device, scheduler};
    UserProfileManager profiles{store};
    AuthService auth{identity, defaults, keychain, style, profiles, device, analytics, config, scheduler};
    // Filled by the factories handed to the model; the shared pointers keep each attempt readable
    // after the model lets it go.
    QList<std::shared_ptr<FakeWebSignIn::Attempt>> webAttempts;
    QList<std::shared_ptr<FakeGoogleSignIn::Attempt>> googleAttempts;
    std::unique_ptr<LoginViewModel> model;
    int successes = 0;
    // Set by the success handler; see the connection in the constructor.
    bool busyAtSuccess = false;
};

// --- the two flows -----------------------------------------------------------------------------

TEST_F(LoginViewModelTest, WebFlowSignsInOpensTheSessionAndCallsSuccessOnce)
{
    // The returned flow object is kept in a local for the whole test.
    auto flow = model->signInWithApple(&window);
    EXPECT_TRUE(model->isAppleLoading());
    EXPECT_TRUE(model->hasWebSession());
    ASSERT_EQ(webAttempts.size(), 1);
    const auto &attempt = webAttempts[0];
    ASSERT_TRUE(attempt->started);
    // The state sent to the provider page is 32 characters long.
    EXPECT_EQ(attempt->state.size(), 32);

    // A first and last name from the provider are expected to be joined with a space into the
    // credential's full name.
    attempt->outcome.succeed(webResult(PersonName{QStringLiteral("Ada"), QStringLiteral("Lovelace")},
                                       QStringLiteral("ada@example.com")));
    ASSERT_TRUE(waitIdle());

    ASSERT_EQ(identity.appleSignIns.size(), 1);
    const IdentityClient::AppleCredential credential = identity.appleSignIns[0];
    EXPECT_EQ(credential.idToken, QStringLiteral("apple-id-token"));
    // The raw nonce goes to the identity client, while the provider page only saw its SHA-256 hex
    // digest, so the two can be matched.
    EXPECT_EQ(credential.rawNonce.size(), 32);
    EXPECT_EQ(LoginViewModel::sha256Hex(credential.rawNonce), attempt->hashedNonce) << "the session got the raw nonce's hash";
    EXPECT_NE(attempt->state, credential.rawNonce) << "the state is a nonce of its own";
    EXPECT_EQ(credential.fullName, QStringLiteral("Ada Lovelace"));

    ASSERT_EQ(server.requests().size(), 1);
    // The session call is authorized with the token the identity client hands out, not with the
    // provider's "apple-id-token".
    EXPECT_EQ(server.requests()[0].header("Authorization"), QByteArray("Bearer id-token"));
    EXPECT_EQ(sessionBody().value("provider").toString(), QStringLiteral("apple"));
    EXPECT_EQ(sessionBody().value("email").toString(), QStringLiteral("ada@example.com"));
    EXPECT_EQ(sessionBody().value("name").toString(), QStringLiteral("Ada Lovelace"));

    EXPECT_EQ(events(), (QStringList{"login_started apple", "login_successful apple"}));
    EXPECT_EQ(analyticsClient.identified, QStringList{"uid-1"});
    // The identity user's name is corrected because the joined provider name differs from "Ada",
    // the name the session answer gives.
    EXPECT_EQ(identity.displayNameUpdates, QStringList{"Ada Lovelace"}) << "the provider's name differs from \"Ada\"";
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(busyAtSuccess) << "success runs while the flag is still set";
    // The web session is released once the flow ends.
    EXPECT_FALSE(model->hasWebSession());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_TRUE(defaults.isLoggedIn());
}

TEST_F(LoginViewModelTest, GoogleFlowUsesTheProfileOfTheResult)
{
    auto flow = model->signInWithGoogle(&window);
    EXPECT_TRUE(model->isGoogleLoading());
    ASSERT_EQ(googleAttempts.size(), 1);
    googleAttempts[0]->outcome.succeed(googleResult());
    ASSERT_TRUE(waitIdle());

    ASSERT_EQ(identity.googleSignIns.size(), 1);
    EXPECT_EQ(identity.googleSignIns[0].idToken, QStringLiteral("google-id-token"));
    EXPECT_EQ(identity.googleSignIns[0].accessToken, QStringLiteral("google-access"));
    EXPECT_EQ(sessionBody().value("provider").toString(), QStringLiteral("google"));
    EXPECT_EQ(sessionBody().value("email").toString(), QStringLiteral("grace@example.com"));
    EXPECT_EQ(sessionBody().value("name").toString(), QStringLiteral("Grace Hopper"));
    EXPECT_EQ(events(), (QStringList{"login_started google", "login_successful google"}));
    EXPECT_EQ(successes, 1);
}

TEST_F(LoginViewModelTest, GuardsStartNothing)
{
    // With no window, neither flow starts, and nothing is logged.
    auto noWindowApple = model->signInWithApple(nullptr);
    auto noWindowGoogle = model->signInWithGoogle(nullptr);
    EXPECT_TRUE(idle());
    EXPECT_TRUE(events().isEmpty());

    // While either flow runs, the web flow does nothing.
    auto google = model->signInWithGoogle(&window);
    // The web flow refuses to start while the Google flow runs, so no web attempt is recorded.
    auto appleDuringGoogle = model->signInWithApple(&window);
    EXPECT_TRUE(webAttempts.isEmpty());
    // A cancelled Google step ends the first flow so the web flow can start below.
    googleAttempts[0]->outcome.fail(std::make_exception_ptr(GoogleSignInError(GoogleSignInError::kCancelled)));
    ASSERT_TRUE(waitIdle());

    auto apple = model->signInWithApple(&window);
    // A second web start while the first waits is ignored; only one attempt exists.
    auto secondApple = model->signInWithApple(&window);
    EXPECT_EQ(webAttempts.size(), 1);
    // The Google flow is not guarded (the view disables its button instead).
    auto googleDuringApple = model->signInWithGoogle(&window);
    // A Google start during the web flow does create a second Google attempt.
    EXPECT_EQ(googleAttempts.size(), 2);
    // Only flows that really started are logged; the refused and ignored starts add nothing.
    EXPECT_EQ(events(), (QStringList{"login_started google", "login_cancelled google provider", "login_started apple",
                                     "login_started google"}));
}

TEST_F(LoginViewModelTest, WithoutAnIdentityServiceTheWindowSaysWhereToConfigureItAndNothingStarts)
{
    // With the identity service unconfigured, building the view is enough to show the
    // not-configured message.
    identity.configured = false;
    LoginView view(*model, [this] { return &window; });
    EXPECT_EQ(model->errorMessage(), localized(LoginViewModel::kNotConfiguredKey));
    // The shown text names the configuration file path.
    EXPECT_TRUE(view.errorLabel()->text().contains("/etc/brevilox/config.json")) << view.errorLabel()->text().toStdString();
    EXPECT_FALSE(view.errorLabel()->isHidden());

    // A press neither opens a provider page nor turns the line into a generic failure.
    auto apple = model->signInWithApple(&window);
    auto google = model->signInWithGoogle(&window);
    EXPECT_TRUE(idle());
    EXPECT_TRUE(webAttempts.isEmpty());
    EXPECT_TRUE(googleAttempts.isEmpty());
    EXPECT_TRUE(events().isEmpty());
    // The presses leave the not-configured text in place rather than replacing it.
    EXPECT_EQ(view.errorLabel()->text(), localized(LoginViewModel::kNotConfiguredKey));
}

// --- failures by stage -------------------------------------------------------------------------

TEST_F(LoginViewModelTest, EachFailureIsReportedWithItsStageAndOnlyCancellationsShowNothing)
{
    using Setup = std::function<void(LoginViewModelTest &)>;
    // One row per failure: which flow, what to set up before the start, how the provider step
    // settles, the expected last event, and whether an error is shown.
    struct Case {
        const char *name;
        bool google;
        Setup before;   // before the flow starts
        Setup provider; // settles the provider step
        QString event;  // the last analytics event
        bool showsError;
    };
    // Builds a step that fails the newest web attempt with the given error.
    const auto webFails = [](std::exception_ptr error) {
        return [error](LoginViewModelTest &t) { t.webAttempts.last()->outcome.fail(error); };
    };
    // Builds a step that fails the newest Google attempt with the given error code.
    const auto googleFails = [](int code) {
        return [code](LoginViewModelTest &t) {
            t.googleAttempts.last()->outcome.fail(std::make_exception_ptr(GoogleSignInError(code)));
        };
    };
    const Setup webSucceeds = [](LoginViewModelTest &t) { t.webAttempts.last()->outcome.succeed(webResult()); };
    const Setup googleSucceeds = [](LoginViewModelTest &t) { t.googleAttempts.last()->outcome.succeed(googleResult()); };
    const Setup nothing = [](LoginViewModelTest &) {};
    // The identity sign-in is made to fail; this is reported as stage identity_sign_in.
    const Setup identityRefuses = [](LoginViewModelTest &t) { t.identity.signInFailure = FakeIdentityClient::failure("refused"); };
    // The identity sign-in succeeds but fetching its ID token fails; this is reported at the
    // session stage, not identity_sign_in.
    const Setup noIdToken = [](LoginViewModelTest &t) { t.identity.idTokenFailure = FakeIdentityClient::failure("no token"); };
    // A 500 from the backend's session route is also reported at the session stage.
    const Setup backendFails = [](LoginViewModelTest &t) {
        t.server.setDefault("/initializeUserSession", Response::json(500, "{}"));
    };
    // The stages are provider, identity_sign_in and session. Only the two cancellations log
    // login_cancelled and show no error. A Google result without an ID token counts as a provider
    // failure.
    const QList<Case> cases{
        {"web cancelled", false, nothing, webFails(std::make_exception_ptr(WebSignInError::cancelled())),
         "login_cancelled apple provider", false},
        {"web state mismatch", false, nothing, webFails(std::make_exception_ptr(WebSignInError::stateMismatch())),
         "login_failed apple provider", true},
        {"web provider error", false, nothing,
         webFails(std::make_exception_ptr(WebSignInError::providerError(QStringLiteral("invalid_request")))),
         "login_failed apple provider", true},
        {"web identity refuses", false, identityRefuses, webSucceeds, "login_failed apple identity_sign_in", true},
        {"web no ID token", false, noIdToken, webSucceeds, "login_failed apple session", true},
        {"web backend fails", false, backendFails, webSucceeds, "login_failed apple session", true},
        {"google cancelled", true, nothing, googleFails(GoogleSignInError::kCancelled), "login_cancelled google provider", false},
        {"google refused", true, nothing, googleFails(GoogleSignInError::kRefused), "login_failed google provider", true},
        {"google unconfigured", true, nothing, googleFails(GoogleSignInError::kUnconfigured), "login_failed google provider", true},
        {"google without ID token", true, nothing,
         [](LoginViewModelTest &t) { t.googleAttempts.last()->outcome.succeed(googleResult(std::nullopt)); },
         "login_failed google provider", true},
        {"google identity refuses", true, identityRefuses, googleSucceeds, "login_failed google identity_sign_in", true},
        {"google backend fails", true, backendFails, googleSucceeds, "login_failed google session", true},
    };
    for (const Case &c : cases) {
        // The fixture is shared by all rows, so events, user, success count and the session route
        // are reset before each one.
        analyticsClient.events.clear();
        identity.user.reset();
        successes = 0;
        server.setDefault("/initializeUserSession", Response::json(200, kSessionAnswer));
        c.before(*this);
        // The flow handle is replaced on each pass, so each row gets its own flow.
        auto flow = c.google ? model->signInWithGoogle(&window) : model->signInWithApple(&window);
        c.provider(*this);
        ASSERT_TRUE(waitIdle()) << c.name;
        EXPECT_EQ(events().last(), c.event) << c.name;
        // Exactly two events: the start and the single outcome.
        EXPECT_EQ(events().size(), 2) << c.name;
        EXPECT_EQ(successes, 0) << c.name;
        EXPECT_FALSE(model->hasWebSession()) << c.name;
        if (c.showsError) {
            EXPECT_EQ(model->errorMessage(), localized(LoginViewModel::kErrorKey)) << c.name;
            // The message must be the localized text, not the raw key.
            EXPECT_NE(model->errorMessageText(), LoginViewModel::kErrorKey) << c.name << ": the text, not the key";
        } else {
            EXPECT_EQ(model->errorMessage(), std::nullopt) << c.name;
        }
    }
}

// The one failure the user can mend is named: a keyring that is locked, or that could not keep the
// sign-in (none at all), instead of the general "try again".
TEST_F(LoginViewModelTest, AKeyringThatCannotKeepTheSignInIsNamed)
{
    // Maps each identity error kind to the message the model must show.
    struct Case {
        const char *name;
        std::exception_ptr failure;
        QString message;
    };
    // Each keyring kind maps to the matching KeychainError description; any other kind, such as a
    // network error, maps to the general localized error.
    const QList<Case> cases{
        {"locked", std::make_exception_ptr(RestIdentityError(RestIdentityError::Kind::KeyringLocked)),
         KeychainError(KeychainError::Kind::Locked).description()},
        {"no keyring", std::make_exception_ptr(RestIdentityError(RestIdentityError::Kind::KeyringMissing)),
         KeychainError(KeychainError::Kind::Missing).description()},
        {"failing keyring", std::make_exception_ptr(RestIdentityError(RestIdentityError::Kind::KeyringError, "x")),
         KeychainError(KeychainError::Kind::Failed).description()},
        {"other", std::make_exception_ptr(RestIdentityError(RestIdentityError::Kind::NetworkError)),
         localized(LoginViewModel::kErrorKey)},
    };
    // Guards the table: if the locked and failing descriptions were equal, the rows could not tell
    // those mappings apart.
    ASSERT_NE(cases[0].message, cases[2].message);
    for (const Case &c : cases) {
        identity.signInFailure = c.failure;
        auto flow = model->signInWithGoogle(&window);
        googleAttempts.last()->outcome.succeed(googleResult());
        ASSERT_TRUE(waitIdle()) << c.name;
        // The loop does not clear the error between rows; it relies on each new start clearing it.
        EXPECT_EQ(model->errorMessage(), c.message) << c.name;
        EXPECT_EQ(successes, 0) << c.name;
    }
}

// A sign-in is all or nothing: when the backend's session step fails, the identity sign-in that
// went before is undone and the profile is put back, so that nothing anywhere says signed in; the
// browser's page (Google) is not told "Signed in".
TEST_F(LoginViewModelTest, ASessionStepThatFailsLeavesEverythingAsItWas)
{
    // The session step fails for both passes of the loop and for the Google flow below.
    server.setDefault("/initializeUserSession", Response::json(500, "{}"));
    // Runs once with no stored profile and once with a profile both in memory and saved.
    for (const bool hadProfile : {false, true}) {
        SCOPED_TRACE(hadProfile ? "a profile was stored" : "no profile");
        const UserProfile before{"uid-0", "Earlier", "earlier@example.com"};
        if (hadProfile) {
            profiles.setUserProfile(before);
            profiles.save(before);
        }
        const int signOutsBefore = identity.signOutCalls;
        auto flow = model->signInWithApple(&window);
        webAttempts.last()->outcome.succeed(webResult(std::nullopt, QStringLiteral("ada@example.com")));
        ASSERT_TRUE(waitIdle());
        // Lets queued work posted during rollback run before the stores are inspected.
        QCoreApplication::processEvents();
        // Exactly one sign-out undoes the identity sign-in done before the session step.
        EXPECT_EQ(identity.signOutCalls, signOutsBefore + 1);
        EXPECT_EQ(identity.user, std::nullopt);
        EXPECT_FALSE(auth.isAuthenticated());
        EXPECT_FALSE(defaults.isLoggedIn());
        // The keychain entry for the account is gone, so nothing persists a sign-in.
        EXPECT_FALSE(secrets.items.contains(KeychainManager::kAccount));
        EXPECT_EQ(profiles.userProfile(), hadProfile ? std::optional(before) : std::nullopt);
        // A fresh manager reads the store from disk, checking the saved profile as well as the
        // in-memory one.
        EXPECT_EQ(UserProfileManager(store).userProfile(), hadProfile ? std::optional(before) : std::nullopt);
        EXPECT_EQ(model->errorMessage(), localized(LoginViewModel::kErrorKey));
        EXPECT_EQ(successes, 0);
    }

    // The Google flow hits the same 500, so its browser page must not be told the sign-in worked.
    auto google = model->signInWithGoogle(&window);
    googleAttempts.last()->outcome.succeed(googleResult());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(googleAttempts.last()->destroyed);
    // finished stays unset or false, never true.
    EXPECT_NE(googleAttempts.last()->finished, std::optional(true)) << "the browser is not told it signed in";

    QStringList changes;
    // Listens only from here on, so only the change caused by the next start is recorded.
    QObject::connect(model.get(), &LoginViewModel::errorMessageChanged, [&] { changes << model->errorMessageText(); });
    auto again = model->signInWithGoogle(&window);
    // Starting again emits exactly one change, to an empty message.
    EXPECT_EQ(changes, QStringList{QString()}) << "a new start clears the error";
}

TEST_F(LoginViewModelTest, TheBrowserIsToldSignedInOnceTheSessionIsStored)
{
    bool storedWhenTold = false;
    auto flow = model->signInWithGoogle(&window);
    auto attempt = googleAttempts.last();
    // Records whether the browser attempt was still unfinished when authentication flipped,
    // proving the session is stored first.
    QObject::connect(&auth, &AuthService::isAuthenticatedChanged, [&] { storedWhenTold = !attempt->finished; });
    attempt->outcome.succeed(googleResult());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(attempt->finished, std::optional(true));
    EXPECT_TRUE(storedWhenTold) << "signed in here before the browser says so";
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(auth.isAuthenticated());
}

// --- display names -----------------------------------------------------------------------------

TEST_F(LoginViewModelTest, DisplayNameResolution)
{
    // Each row gives the provider name, the identity's current name, an e-mail, and the expected
    // result.
    const std::optional<QString> none;
    struct Case {
        std::optional<QString> given, current, email, expected;
    };
    // Order: trimmed given name; else trimmed current name; else the e-mail's local part. Row four
    // gives " ada": empty pieces from leading '@' are skipped and the space is kept untrimmed.
    // "@@@" and all-blank input give no name.
    const QList<Case> cases{
        {QStringLiteral("  Ada \n"), QStringLiteral("Other"), none, QStringLiteral("Ada")},
        {QStringLiteral(" \n\t"), QStringLiteral("\tCurrent Name "), none, QStringLiteral("Current Name")},
        {QString(), QStringLiteral(" "), QStringLiteral("ada.l@example.com"), QStringLiteral("ada.l")},
        {none, none, QStringLiteral("@@ ada@example.com"), QStringLiteral(" ada")},
        {none, none, QStringLiteral("@@@"), none},
        {QStringLiteral(" "), none, none, none},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LoginViewModel::resolveDisplayName(c.given, c.current, c.email), c.expected)
            << c.given.value_or("<nil>").toStdString() << " / " << c.current.value_or("<nil>").toStdString() << " / "
            << c.email.value_or("<nil>").toStdString();
    }
}

TEST_F(LoginViewModelTest, TheIdentityUsersNameIsCorrectedOnlyWhenItDiffers)
{
    // Each row sets the identity user's name and e-mail and the provider's e-mail, then expects
    // the display-name updates and the stored profile.
    struct Case {
        const char *name;
        std::optional<QString> identityName;
        std::optional<QString> identityEmail;
        std::optional<QString> webEmail;
        QStringList updates;
        UserProfile profile;
    };
    // Row one derives "ada" from the e-mail and pushes it. Row two matches the current name, so no
    // update. Row three has neither, so the profile falls back to "User" with an empty e-mail.
    const QList<Case> cases{
        {"name from the e-mail, none set yet", std::nullopt, QStringLiteral("ada@example.com"), std::nullopt,
         {"ada"}, {"uid-1", "ada", "ada@example.com"}},
        {"same name: no update", QStringLiteral("Ada"), QStringLiteral("ada@example.com"), std::nullopt, {},
         {"uid-1", "Ada", "ada@example.com"}},
        {"no name, no e-mail: fallback profile name", std::nullopt, std::nullopt, std::nullopt, {},
         {"uid-1", "User", ""}},
    };
    // A backend that knows neither name nor e-mail keeps the profile the sign-in stored.
    server.setDefault("/initializeUserSession", Response::json(200, R"({
        "success": true, "isNewUser": true, "accessToken": "session-1",
        "user": {"id": "uid-1", "email": "", "name": ""}, "timestamp": "2024-05-01T10:00:00Z"})"));
    for (const Case &c : cases) {
        identity.user.reset();
        identity.displayNameUpdates.clear();
        // The fake identity client returns this user from the next sign-in.
        identity.signInUser = User{QStringLiteral("uid-1"), c.identityEmail, c.identityName};
        successes = 0;
        auto flow = model->signInWithApple(&window);
        webAttempts.last()->outcome.succeed(webResult(std::nullopt, c.webEmail));
        ASSERT_TRUE(waitIdle()) << c.name;
        EXPECT_EQ(identity.displayNameUpdates, c.updates) << c.name;
        ASSERT_TRUE(profiles.userProfile()) << c.name;
        EXPECT_EQ(profiles.userProfile()->name, c.profile.name) << c.name;
        EXPECT_EQ(profiles.userProfile()->email, c.profile.email) << c.name;
        EXPECT_EQ(successes, 1) << c.name;
    }

    // A failed update is ignored: the sign-in still succeeds.
    identity.user.reset();
    // No identity name but an e-mail, so an update is attempted and then fails.
    identity.signInUser = User{QStringLiteral("uid-1"), QStringLiteral("ada@example.com"), std::nullopt};
    identity.updateDisplayNameFailure = FakeIdentityClient::failure("profile update refused");
    successes = 0;
    auto flow = model->signInWithApple(&window);
    webAttempts.last()->outcome.succeed(webResult());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    // The failed name update leaves no failure event; the last one is still the success.
    EXPECT_EQ(events().last(), QStringLiteral("login_successful apple"));
}

// --- nonce and digest --------------------------------------------------------------------------

TEST(LoginViewModelHelpersTest, NoncesAndDigest)
{
    // The nonce alphabet holds 64 characters and excludes 'W'.
    EXPECT_EQ(LoginViewModel::kNonceAlphabet.size(), 64);
    EXPECT_FALSE(LoginViewModel::kNonceAlphabet.contains(QLatin1Char('W')));
    QSet<QString> seen;
    // Fifty 32-character nonces must all be distinct and drawn only from the alphabet.
    for (int i = 0; i < 50; ++i) {
        const QString nonce = LoginViewModel::randomNonce(32);
        ASSERT_EQ(nonce.size(), 32);
        for (const QChar c : nonce) {
            ASSERT_TRUE(LoginViewModel::kNonceAlphabet.contains(c)) << nonce.toStdString();
        }
        seen.insert(nonce);
    }
    EXPECT_EQ(seen.size(), 50);
    // A zero or negative length yields an empty string rather than failing.
    EXPECT_EQ(LoginViewModel::randomNonce(0), QString());
    EXPECT_EQ(LoginViewModel::randomNonce(-3), QString());
    // A length of 100 is produced in full.
    EXPECT_EQ(LoginViewModel::randomNonce(100).size(), 100) << "more than one block";

    // The digest is compared as a lowercase 64-character hex string.
    EXPECT_EQ(LoginViewModel::sha256Hex(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Hashing a non-ASCII character checks that the input is encoded as UTF-8 before hashing.
    EXPECT_EQ(LoginViewModel::sha256Hex(QStringLiteral("é")), QStringLiteral("4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c")) << "of the UTF-8 bytes";
}

// --- an attempt always ends --------------------------------------------------------------------

TEST_F(LoginViewModelTest, CancelAndTheTimeOutEndAWaitingAttemptAsCancelled)
{
    // An explicit cancel ends the waiting web step at once, without an error, and removes its
    // pending time-out.
    auto apple = model->signInWithApple(&window);
    model->cancel();
    EXPECT_EQ(webAttempts[0]->cancels, 1);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(model->hasWebSession());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "the time-out went with the attempt";

    // A cancel ends only what was running: a later attempt starts fresh.
    auto google = model->signInWithGoogle(&window);
    EXPECT_TRUE(model->isGoogleLoading());
    // One second short of kProviderTimeout the Google step still waits.
    scheduler.advance(LoginViewModel::kProviderTimeout - 1s);
    EXPECT_TRUE(model->isGoogleLoading());
    // The last second fires the time-out, which cancels the attempt once.
    scheduler.advance(1s);
    EXPECT_EQ(googleAttempts[0]->cancels, 1);
    EXPECT_TRUE(idle());
    // A time-out is logged the same way as a user cancellation, at the provider stage.
    EXPECT_EQ(events(), (QStringList{"login_started apple", "login_cancelled apple provider", "login_started google",
                                     "login_cancelled google provider"}));
    EXPECT_EQ(successes, 0);
}

// While a provider step waits, its page's address is offered; a browser that did not show it puts
// the browser's error up while the step keeps waiting, and that error goes when the step ends:
// cancelled (nothing shown), completed, or failed (the general error instead).
TEST_F(LoginViewModelTest, ABrowserThatDidNotShowThePageIsShownWhileTheStepWaits)
{
    // Any page address will do; only equality with what the model exposes is checked.
    const QUrl page(QStringLiteral("https://accounts.example.com/auth?state=S"));
    const QString browserError = localized(LoginViewModel::kBrowserErrorKey);
    enum class End { Cancel, Succeed, Fail };
    // Every combination of flow and ending is run on the same fixture, so the user is reset each
    // pass.
    for (const bool apple : {true, false}) {
        for (const End end : {End::Cancel, End::Succeed, End::Fail}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(apple ? "apple" : "google").arg(int(end)).toStdString());
            identity.user.reset();
            auto flow = apple ? model->signInWithApple(&window) : model->signInWithGoogle(&window);
            // The attempts live in shared pointers held by the lists, so this reference stays
            // valid after the model lets the attempt go.
            SignInPageEvents &events = apple ? webAttempts.last()->events : googleAttempts.last()->events;
            // The model must have registered both page callbacks when it started the attempt.
            ASSERT_TRUE(events.opened && events.browserFailed);
            EXPECT_TRUE(model->pageAddress().isEmpty());
            // The address is offered only after the provider reports the page opened.
            events.opened(page);
            EXPECT_EQ(model->pageAddress(), page);
            events.browserFailed();
            EXPECT_EQ(model->errorMessage(), browserError);
            // A browser failure shows the browser error without ending the step.
            EXPECT_FALSE(idle()) << "the step still waits for the page opened by hand";

            if (end == End::Cancel) {
                model->cancel();
            } else if (apple && end == End::Succeed) {
                webAttempts.last()->outcome.succeed(webResult());
            } else if (apple) {
                webAttempts.last()->outcome.fail(std::make_exception_ptr(WebSignInError::stateMismatch()));
            } else if (end == End::Succeed) {
                googleAttempts.last()->outcome.succeed(googleResult());
            } else {
                googleAttempts.last()->outcome.fail(std::make_exception_ptr(GoogleSignInError(GoogleSignInError::kRefused)));
            }
            ASSERT_TRUE(waitIdle());
            EXPECT_TRUE(model->pageAddress().isEmpty());
            // After the step ends, only a failure leaves the general error; cancel and success
            // leave none.
            EXPECT_EQ(model->errorMessage(), end == End::Fail ? std::optional(localized(LoginViewModel::kErrorKey))
                                                              : std::nullopt);
            // A report after the step ended changes nothing.
            events.browserFailed();
            events.opened(page);
            EXPECT_TRUE(model->pageAddress().isEmpty());
            EXPECT_NE(model->errorMessage(), browserError);
        }
    }
}

TEST_F(LoginViewModelTest, AnOwnerDestroyedMidFlowCancelsAndCallsNothingAfterwards)
{
    // Both flows run at once: the web flow does not refuse to start while the Google flow runs.
    auto apple = model->signInWithApple(&window);
    auto google = model->signInWithGoogle(&window);
    const auto web = webAttempts[0];
    const auto googleAttempt = googleAttempts[0];
    // Destroying the model cancels both attempts once each, lets go of them, drops their time-outs
    // and logs nothing more.
    model.reset();
    EXPECT_EQ(web->cancels, 1);
    EXPECT_EQ(googleAttempt->cancels, 1);
    EXPECT_TRUE(web->destroyed);
    EXPECT_TRUE(googleAttempt->destroyed) << "the flows ended and let go of their attempts";
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(events(), (QStringList{"login_started apple", "login_started google"}));
    EXPECT_EQ(successes, 0);
}

TEST_F(LoginViewModelTest, AnOwnerDestroyedDuringTheBackendCallCallsNothingAfterwards)
{
    // A held response keeps the session call open so the model can be destroyed mid-request.
    server.setDefault("/initializeUserSession", Response::held());
    auto apple = model->signInWithApple(&window);
    webAttempts[0]->outcome.succeed(webResult());
    // Waits until the server has the request, so the flow is past the provider step.
    ASSERT_TRUE(server.waitForRequests(1));
    model.reset();
    // A success is now available, yet nothing may reach the destroyed model.
    server.setDefault("/initializeUserSession", Response::json(200, kSessionAnswer));
    scheduler.advance(30s); // the backend call's own time-out ends it
    // Gives pending network and timer events a short chance to run before checking that nothing
    // more was logged or called.
    QTest::qWait(50);
    EXPECT_EQ(events(), QStringList{"login_started apple"});
    EXPECT_EQ(successes, 0);
}

} // namespace
} // namespace brevilox
