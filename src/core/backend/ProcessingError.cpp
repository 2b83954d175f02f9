#include "core/backend/ProcessingError.h"

namespace brevilox {

ProcessingError ProcessingError::processingFailed(QString message)
{
    return ProcessingError(Kind::processingFailed, std::move(message));
}

ProcessingError ProcessingError::networkError(std::exception_ptr underlying)
{
    QString text;
    try {
        if (underlying) {
            std::rethrow_exception(underlying);
        }
    } catch (const std::exception &error) {
        text = describeError(error);
    } catch (...) {
        text = QStringLiteral("An unknown error occurred.");
    }
    return ProcessingError(Kind::networkError, std::move(text), std::move(underlying));
}

QString ProcessingError::description() const
{
    switch (m_kind) {
    case Kind::processingFailed:
        return QStringLiteral("Text processing failed: ") + m_payload;
    case Kind::networkError:
        return QStringLiteral("Network error: ") + m_payload;
    case Kind::notAuthenticated:
        return QStringLiteral("User is not authenticated. Please sign in again.");
    case Kind::invalidResponse:
        return QStringLiteral("Invalid response from server");
    case Kind::rateLimited:
        return QStringLiteral("Too many requests in a row.");
    }
    return {};
}

} // namespace brevilox
