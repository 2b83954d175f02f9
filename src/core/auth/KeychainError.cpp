#include "core/auth/KeychainError.h"

#include "core/i18n/Localization.h"
#include "net/RestIdentityError.h"

namespace brevilox {

QString KeychainError::description() const
{
    switch (m_kind) {
    case Kind::locked:
        return localized(QStringLiteral("keychain.error.locked"));
    case Kind::failed:
        break;
    }
    return localized(QStringLiteral("keychain.error.failed"));
}

std::optional<KeychainError> KeychainError::behind(std::exception_ptr error)
{
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const KeychainError &keychain) {
        return keychain;
    } catch (const RestIdentityError &identity) {
        if (identity.kind() == RestIdentityError::Kind::keyringLocked) {
            return KeychainError(Kind::locked);
        }
        if (identity.kind() == RestIdentityError::Kind::keyringError) {
            return KeychainError(Kind::failed);
        }
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace brevilox
