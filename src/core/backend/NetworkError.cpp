/*
 * Turns each kind of network failure into its English description.
 */
#include "core/backend/NetworkError.h"

namespace brevilox {

QString NetworkError::description() const
{
    switch (m_kind) {
    case Kind::ServerError:
        return QStringLiteral("Server error with code: ") + QString::number(m_statusCode);
    case Kind::DecodingError:
        return QStringLiteral("Failed to decode response: ") + m_underlying;
    case Kind::InvalidURL:
        return QStringLiteral("Invalid URL");
    case Kind::InvalidResponse:
        return QStringLiteral("Invalid response from server");
    case Kind::NoData:
        return QStringLiteral("No data received");
    }
    // Reached only for a value outside the enum: every named kind returns above.
    return {};
}

} // namespace brevilox
