#pragma once

#include "capture/PlatformCapabilityGate.h"
#include "core/auth/KeychainManager.h"
#include "core/store/UserDefaultsManager.h"

#include <QCoro/QCoroTask>

namespace brevilox {

// Whether a panel session may start: accessibility trust first, then a backend session (the
// signed-in mark, or failing that a stored token). Built afresh for every check; the set-up window
// builds one with a gate that always grants, only to learn whether the user is signed in.
struct AccessGate {
    enum class Outcome { Granted, NeedsPermission, NeedsSignIn };

    PlatformCapabilityGate &capabilityGate;
    UserDefaultsManager &userDefaults;
    KeychainManager &keychainManager;

    // Does not look at the identity service: a user shown as signed in can still need a sign-in
    // when no backend session was stored. Suspends only when the keychain must be asked; a
    // keychain that cannot answer (locked, or absent) is no session. Never throws.
    QCoro::Task<Outcome> check() const;
};

} // namespace brevilox
