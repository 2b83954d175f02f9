#pragma once

// The services under the sign-in flows and the settings windows, over the shared fakes and a
// throwaway settings store: the identity client, the backend session, style, profiles, analytics.
// Used by the window tests (manual clock) and the window renders (real clock).
#include "core/AnalyticsManager.h"
#include "core/AppConfig.h"
#include "core/AuthService.h"
#include "core/DeviceManager.h"
#include "core/KeychainManager.h"
#include "core/SettingsStore.h"
#include "core/StyleService.h"
#include "core/UserDefaultsManager.h"
#include "core/UserProfileManager.h"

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
