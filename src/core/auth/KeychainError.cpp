#include "core/auth/KeychainError.h"

#include "core/i18n/Localization.h"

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

} // namespace brevilox
