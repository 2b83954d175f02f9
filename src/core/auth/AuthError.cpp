/*
 * Builds the message text for each error kind: the network and device-token kinds prefix their
 * payload, and the others have fixed text.
 */
#include "core/auth/AuthError.h"

namespace brevilox {

AuthError AuthError::networkError(const std::exception &underlying)
{
    return AuthError(Kind::NetworkError, describeError(underlying));
}

// The message is kept as given; description() adds only the prefix.
AuthError AuthError::deviceTokenError(QString message) { return AuthError(Kind::DeviceTokenError, std::move(message)); }

QString AuthError::description() const
{
    switch (m_kind) {
    case Kind::NetworkError:
        return QStringLiteral("Network error: ") + m_payload;
    case Kind::DeviceTokenError:
        return QStringLiteral("Authentication token error: ") + m_payload;
    case Kind::NotAuthenticated:
        return QStringLiteral("User is not authenticated. Please sign in again.");
    case Kind::InvalidResponse:
        return QStringLiteral("Invalid response from server");
    case Kind::LogoutFailed:
        return QStringLiteral("Failed to logout. Please try again.");
    }
    // Reached only for a value outside the listed kinds, giving an empty description.
    return {};
}

} // namespace brevilox
