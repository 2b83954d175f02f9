#pragma once
// The services under the Style and Account panes, real where the user meets them: the style
// service talks to a loopback HTTP server, the store is a file in a temporary folder, and the
// identity client and keychain are fakes.
#include "core/analytics/AnalyticsManager.h"
#include "core/auth/AuthService.h"
#include "core/backend/DeviceManager.h"
#include "core/auth/KeychainManager.h"
#include "core/style/StyleService.h"
#include "core/store/UserDefaultsManager.h"
#include "core/auth/UserProfileManager.h"
#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeIdentityClient.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSystemInfo.h"

#include "LoopbackHttpServer.h"
#include "ManualScheduler.h"
#include "support/CatalogueFixture.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace brevilox::test {

class StyleTestHarness {
public:
    StyleTestHarness()
    {
        // Signed in: the identity user with their backend session.
        identity.user = IdentityClient::User{"uid-1", QStringLiteral("ada@example.com"), QStringLiteral("Ada")};
        defaults.setLoggedIn(true);
        identity.token = "identity-token";
        config.backendBaseURL = server.baseUrl().toString();
    }

    // The preferences the service starts from; call before style().
    void store(const StylePreferences &preferences) { defaults.setStylePreferences(preferences); }

    StyleService &style()
    {
        if (!m_style) {
            m_style = std::make_unique<StyleService>(defaults, identity, config, device, scheduler);
        }
        return *m_style;
    }

    AuthService &auth()
    {
        if (!m_auth) {
            m_auth = std::make_unique<AuthService>(identity, defaults, keychain, style(), profiles, device, analytics,
                                                   config, scheduler);
        }
        return *m_auth;
    }

    // Signs the user in (the identity user with a backend session) or out; the auth service hears
    // of it on the next event loop pass.
    void setUser(const std::optional<IdentityClient::User> &user)
    {
        identity.setUser(user);
        QCoreApplication::processEvents();
        if (user) {
            defaults.setLoggedIn(true);
            QCoro::waitFor(auth().restoreSession());
        }
    }

    QJsonObject sentBody(int index) const { return QJsonDocument::fromJson(server.requests().at(index).body).object(); }

    // Runs the event loop (bounded) until `done` holds.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }

    QTemporaryDir dir;
    SettingsStore settings{dir.path() + "/group.json"};
    UserDefaultsManager defaults{settings};
    UserProfileManager profiles{settings};
    FakeIdentityClient identity;
    FakeSecretStore secrets;
    KeychainManager keychain{secrets, settings};
    FakeSystemInfo system;
    AppConfig config = AppConfig::defaults();
    DeviceManager device{settings, system, config};
    FakeAnalyticsClient analyticsClient;
    AnalyticsManager analytics{analyticsClient, config};
    ManualScheduler scheduler;
    LoopbackHttpServer server;

private:
    std::unique_ptr<StyleService> m_style;
    std::unique_ptr<AuthService> m_auth;
};

inline ModifierOption option(const QString &name, std::optional<QString> description = std::nullopt)
{
    return ModifierOption{name, std::move(description)};
}

} // namespace brevilox::test
