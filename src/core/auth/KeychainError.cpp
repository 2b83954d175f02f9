/*
 * Builds the user-facing text of a keychain failure and pulls a keychain failure out of an
 * arbitrary captured exception.
 */
#include "core/auth/KeychainError.h"

#include "core/i18n/Localization.h"
#include "net/RestIdentityError.h"

namespace brevilox {

QString KeychainError::description() const
{
    // Failed falls through to the shared return, so any value outside the enum also gets the
    // generic "failed" text.
    switch (m_kind) {
    case Kind::Locked:
        return localized(QStringLiteral("keychain.error.locked"));
    case Kind::Missing:
        return localized(QStringLiteral("keychain.error.missing"));
    case Kind::Failed:
        break;
    }
    return localized(QStringLiteral("keychain.error.failed"));
}

std::optional<KeychainError> KeychainError::behind(std::exception_ptr error)
{
    if (!error) {
        return std::nullopt;
    }
    // Rethrowing is the only way to test the type of what an exception_ptr holds.
    try {
        std::rethrow_exception(error);
    } catch (const KeychainError &keychain) {
        return keychain;
    } catch (const RestIdentityError &identity) {
        if (identity.kind() == RestIdentityError::Kind::KeyringLocked) {
            return KeychainError(Kind::Locked);
        }
        if (identity.kind() == RestIdentityError::Kind::KeyringMissing) {
            return KeychainError(Kind::Missing);
        }
        if (identity.kind() == RestIdentityError::Kind::KeyringError) {
            return KeychainError(Kind::Failed);
        }
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace brevilox
