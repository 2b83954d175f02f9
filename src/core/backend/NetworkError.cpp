#include "core/backend/NetworkError.h"

namespace brevilox {

QString NetworkError::description() const
{
    switch (m_kind) {
    case Kind::serverError:
        return QStringLiteral("Server error with code: ") + QString::number(m_statusCode);
    case Kind::decodingError:
        return QStringLiteral("Failed to decode response: ") + m_underlying;
    case Kind::invalidURL:
        return QStringLiteral("Invalid URL");
    case Kind::invalidResponse:
        return QStringLiteral("Invalid response from server");
    case Kind::noData:
        return QStringLiteral("No data received");
    }
    return {};
}

} // namespace brevilox
