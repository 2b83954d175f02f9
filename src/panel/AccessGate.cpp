#include "panel/AccessGate.h"

namespace brevilox {

QCoro::Task<AccessGate::Outcome> AccessGate::check() const
{
    if (!capabilityGate.isGranted()) {
        co_return Outcome::needsPermission;
    }
    if (userDefaults.isLoggedIn()) {
        co_return Outcome::granted;
    }
    const std::optional<QString> token = co_await keychainManager.getToken();
    co_return token ? Outcome::granted : Outcome::needsSignIn;
}

} // namespace brevilox
