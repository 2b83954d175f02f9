#include "setup/SetupLiveFacts.h"

#include "capture/PlatformCapabilityGate.h"
#include "panel/AccessGate.h"

namespace brevilox {

namespace {

// The permission is not the question here: only the sign-in condition of the access gate is.
class AlwaysGranted final : public PlatformCapabilityGate {
public:
    bool isGranted() const override { return true; }
};

} // namespace

QCoro::Task<bool> SetupLiveFacts::isSignedIn(UserDefaultsManager &defaults, KeychainManager &keychain)
{
    AlwaysGranted granted;
    const AccessGate gate{granted, defaults, keychain};
    try {
        const AccessGate::Outcome outcome = co_await gate.check();
        co_return outcome == AccessGate::Outcome::Granted;
    } catch (...) {
        co_return false;
    }
}

} // namespace brevilox
