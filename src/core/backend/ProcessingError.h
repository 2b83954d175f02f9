#pragma once

#include "base/AppError.h"

#include <exception>

namespace brevilox {

// Failures of text processing. The panel picks its screen by kind: notAuthenticated asks for a
// new sign-in, rateLimited has its own message, everything else the generic one.
class ProcessingError final : public AppError {
public:
    enum class Kind { ProcessingFailed, NetworkError, NotAuthenticated, InvalidResponse, RateLimited };

    // The backend refused the text with `message`.
    static ProcessingError processingFailed(QString message);
    // No usable answer came: wraps the underlying error (transport, time-out, cancellation,
    // an undecodable answer, an unusable backend address).
    static ProcessingError networkError(std::exception_ptr underlying);
    static ProcessingError notAuthenticated() { return ProcessingError(Kind::NotAuthenticated); }
    static ProcessingError invalidResponse() { return ProcessingError(Kind::InvalidResponse); }
    static ProcessingError rateLimited() { return ProcessingError(Kind::RateLimited); }

    Kind kind() const { return m_kind; }
    // The backend's message for processingFailed, the underlying error's description for
    // networkError, empty otherwise.
    QString payload() const { return m_payload; }
    // The wrapped error of networkError (null for the other kinds).
    std::exception_ptr underlying() const { return m_underlying; }

    QString description() const override;
    QString domain() const override { return QStringLiteral("ProcessingError"); }
    int code() const override { return static_cast<int>(m_kind); }

private:
    explicit ProcessingError(Kind kind, QString payload = {}, std::exception_ptr underlying = nullptr)
        : m_kind(kind), m_payload(std::move(payload)), m_underlying(std::move(underlying)) {}

    Kind m_kind;
    QString m_payload;
    std::exception_ptr m_underlying;
};

} // namespace brevilox
