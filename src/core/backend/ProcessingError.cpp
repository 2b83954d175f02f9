/*
 * Builds text-processing errors. networkError also captures the wrapped error's description as
 * text when it is created.
 */
#include "core/backend/ProcessingError.h"

namespace brevilox {

ProcessingError ProcessingError::processingFailed(QString message)
{
    return ProcessingError(Kind::ProcessingFailed, std::move(message));
}

ProcessingError ProcessingError::networkError(std::exception_ptr underlying)
{
    QString text;
    // Rethrowing is how the wrapped error's type is found. A null pointer is never rethrown, so
    // the text stays empty.
    try {
        if (underlying) {
            std::rethrow_exception(underlying);
        }
    } catch (const std::exception &error) {
        text = describeError(error);
    } catch (...) {
        // Errors that are not std::exception carry no description, so a fixed text stands in.
        text = QStringLiteral("An unknown error occurred.");
    }
    // The pointer is kept alongside the text so callers can still reach the original error through
    // underlying().
    return ProcessingError(Kind::NetworkError, std::move(text), std::move(underlying));
}

QString ProcessingError::description() const
{
    switch (m_kind) {
    case Kind::ProcessingFailed:
        return QStringLiteral("Text processing failed: ") + m_payload;
    case Kind::NetworkError:
        return QStringLiteral("Network error: ") + m_payload;
    case Kind::NotAuthenticated:
        return QStringLiteral("User is not authenticated. Please sign in again.");
    case Kind::InvalidResponse:
        return QStringLiteral("Invalid response from server");
    case Kind::RateLimited:
        return QStringLiteral("Too many requests in a row.");
    }
    // Reached only for a value outside the enum: every named kind returns above.
    return {};
}

} // namespace brevilox
