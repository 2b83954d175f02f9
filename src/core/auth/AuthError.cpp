#include "core/auth/AuthError.h"

namespace brevilox {

AuthError AuthError::networkError(const std::exception &underlying)
{
    return AuthError(Kind::networkError, describeError(underlying));
}

AuthError AuthError::deviceTokenError(QString message) { return AuthError(Kind::deviceTokenError, std::move(message)); }

QString AuthError::description() const
{
    switch (m_kind) {
    case Kind::networkError:
        return QStringLiteral("Network error: ") + m_payload;
    case Kind::deviceTokenError:
        return QStringLiteral("Authentication token error: ") + m_payload;
    case Kind::notAuthenticated:
        return QStringLiteral("User is not authenticated. Please sign in again.");
    case Kind::invalidResponse:
        return QStringLiteral("Invalid response from server");
    case Kind::logoutFailed:
        return QStringLiteral("Failed to logout. Please try again.");
    }
    return {};
}

} // namespace brevilox
