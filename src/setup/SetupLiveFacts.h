#pragma once

#include <QCoro/QCoroTask>

namespace brevilox {

class KeychainManager;
class UserDefaultsManager;

// The live answers the set-up needs from the services.
class SetupLiveFacts {
public:
    // Whether a backend session exists: the signed-in mark, else (only then) a session token in the
    // keychain, which may wait on the keyring. The identity service is not asked. A keychain that
    // cannot be read (locked, or no Secret Service) counts as no session, never as one: the set-up
    // then keeps its sign-in page. Never throws.
    static QCoro::Task<bool> isSignedIn(UserDefaultsManager &defaults, KeychainManager &keychain);
};

} // namespace brevilox
