#include "panel/AccessGate.h"

#include "core/auth/KeychainError.h"

namespace brevilox {

QCoro::Task<AccessGate::Outcome> AccessGate::check() const
{
    if (!capabilityGate.isGranted()) {
        co_return Outcome::needsPermission;
    }
    if (userDefaults.isLoggedIn()) {
        co_return Outcome::granted;
    }
    std::optional<QString> token;
    try {
        token = co_await keychainManager.getToken();
    } catch (const KeychainError &) {
        // A keyring we cannot read (locked) is not a signed-out user: let the session go on; the
        // run asks for the token again and shows what to do about the keyring.
        co_return Outcome::granted;
    }
    co_return token ? Outcome::granted : Outcome::needsSignIn;
}

} // namespace brevilox
