#include "panel/AccessGate.h"

#include "core/auth/KeychainError.h"

namespace brevilox {

QCoro::Task<AccessGate::Outcome> AccessGate::check() const
{
    if (!capabilityGate.isGranted()) {
        co_return Outcome::NeedsPermission;
    }
    if (userDefaults.isLoggedIn()) {
        co_return Outcome::Granted;
    }
    std::optional<QString> token;
    try {
        token = co_await keychainManager.getToken();
    } catch (const KeychainError &) {
        // A keyring that cannot answer (locked, or no Secret Service) shows no session: nothing
        // may be granted on a token nobody could read. The sign-in wall it leads to says what is
        // wrong with the keyring when the user signs in; nothing stored is touched.
        co_return Outcome::NeedsSignIn;
    }
    co_return token ? Outcome::Granted : Outcome::NeedsSignIn;
}

} // namespace brevilox
