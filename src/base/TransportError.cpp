/*
 * Maps each kind to a fixed English sentence; only Other ever shows the detail passed at
 * construction.
 */
#include "base/TransportError.h"

namespace brevilox {

TransportError::TransportError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

QString TransportError::description() const
{
    switch (m_kind) {
    case Kind::TimedOut:
        return QStringLiteral("The request timed out.");
    case Kind::CannotConnect:
        return QStringLiteral("Could not connect to the server.");
    case Kind::ConnectionLost:
        return QStringLiteral("The network connection was lost.");
    case Kind::Cancelled:
        // Unlike the other kinds, this one yields a lowercase word rather than a sentence.
        return QStringLiteral("cancelled");
    case Kind::AnswerTooLarge:
        return QStringLiteral("The server's answer was too large.");
    case Kind::Other:
        break;
    }
    // Other with an empty detail falls back to a generic sentence.
    return m_detail.isEmpty() ? QStringLiteral("An unknown network error occurred.") : m_detail;
}

} // namespace brevilox
