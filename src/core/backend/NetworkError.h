/*
 * A transport failure of the backend clients, made only through the static factories because the
 * constructor is private. Each factory fills only the data its kind uses: a status code for
 * serverError, the parser's text for decodingError. Other kinds keep 0 and empty text. code() is
 * the kind's position in the enum, so ServerError gives 0 and NoData gives 4.
 */
#pragma once

#include "base/AppError.h"

namespace brevilox {

// Transport-level failures of the backend session and style clients.
class NetworkError final : public AppError {
public:
    // Reordering these values changes every code() that is reported.
    enum class Kind { ServerError, DecodingError, InvalidURL, InvalidResponse, NoData };

    static NetworkError serverError(int statusCode) { return NetworkError(Kind::ServerError, statusCode); }
    static NetworkError decodingError(QString underlyingDescription)
    {
        return NetworkError(Kind::DecodingError, 0, std::move(underlyingDescription));
    }
    static NetworkError invalidURL() { return NetworkError(Kind::InvalidURL); }
    static NetworkError invalidResponse() { return NetworkError(Kind::InvalidResponse); }
    static NetworkError noData() { return NetworkError(Kind::NoData); }

    Kind kind() const { return m_kind; }
    int statusCode() const { return m_statusCode; }

    QString description() const override;
    QString domain() const override { return QStringLiteral("NetworkError"); }
    int code() const override { return static_cast<int>(m_kind); }

private:
    // The defaults stand for "not used by this kind", so statusCode() is 0 for everything but
    // serverError.
    explicit NetworkError(Kind kind, int statusCode = 0, QString underlying = {})
        : m_kind(kind), m_statusCode(statusCode), m_underlying(std::move(underlying)) {}

    Kind m_kind;
    int m_statusCode;
    QString m_underlying;
};

} // namespace brevilox
