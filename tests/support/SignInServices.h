#pragma once

// The services under the sign-in flows and the settings windows, over the shared fakes and a
// throwaway settings store: the identity client, the backend session, style, profiles, analytics.
// Used by the window tests (manual clock) and the window renders (real clock).
#include "core/analytics/AnalyticsManager.h"
#include "base/AppConfig.h"
#include "core/auth/AuthService.h"
#include "core/backend/DeviceManager.h"
#include "core/auth/KeychainManager.h"
#include "base/SettingsStore.h"
#include "core/style/StyleService.h"
#include "core/store/UserDefaultsManager.h"
#include "core/auth/UserProfileManager.h"

#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeGoogleSignIn.h"
#include "fakes/FakeIdentityClient.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSystemInfo.h"
#include "fakes/FakeWebSignIn.h"
#include "fakes/FakeWorkspace.h"

#include <QTemporaryDir>

#include <memory>

namespace brevilox::test {

template<typename Clock>
struct SignInServices {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("group.json"))};
    Clock scheduler;
    FakeSecretStore secrets;
    FakeSystemInfo system;
    FakeAnalyticsClient analyticsClient;
    FakeIdentityClient identity;
    FakeWorkspace workspace;
    KeychainManager keychain{secrets, store};
    UserDefaultsManager defaults{store};
    DeviceManager device{store, system, AppConfig::defaults()};
    AnalyticsManager analytics{analyticsClient, AppConfig::defaults(), [](const char *) { return QString(); }};
    StyleService style{defaults, identity, AppConfig::defaults(), device, scheduler};
    UserProfileManager profiles{store};
    AuthService auth{identity, defaults, keychain, style, profiles, device, analytics, AppConfig::defaults(), scheduler};
    // The attempts each sign-in started, newest last.
    QList<std::shared_ptr<FakeWebSignIn::Attempt>> web;
    QList<std::shared_ptr<FakeGoogleSignIn::Attempt>> google;
};

} // namespace brevilox::test
