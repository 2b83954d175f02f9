#pragma once

#include <QString>

#include <exception>

namespace brevilox {

// Why a web sign-in gave no result. It carries no text for the user; callers tell the kinds apart.
class WebSignInError final : public std::exception {
public:
    enum class Kind {
        ProviderError,     // the callback carried an "error" Other than the cancel code (payload: that code)
        Cancelled,         // the user (or the app) ended the attempt
        StateMismatch,     // the callback's "state" is missing or is not the one sent
        MalformedCallback, // the callback cannot be used, or the attempt could not start at all
    };

    static WebSignInError providerError(QString code) { return WebSignInError(Kind::ProviderError, std::move(code)); }
    static WebSignInError cancelled() { return WebSignInError(Kind::Cancelled); }
    static WebSignInError stateMismatch() { return WebSignInError(Kind::StateMismatch); }
    static WebSignInError malformedCallback() { return WebSignInError(Kind::MalformedCallback); }

    Kind kind() const { return m_kind; }
    // The provider's error code (providerError only).
    QString providerCode() const { return m_providerCode; }

    const char *what() const noexcept override { return "WebSignInError"; }
    bool operator==(const WebSignInError &other) const
    {
        return m_kind == other.m_kind && m_providerCode == other.m_providerCode;
    }

private:
    explicit WebSignInError(Kind kind, QString providerCode = {}) : m_kind(kind), m_providerCode(std::move(providerCode)) {}

    Kind m_kind;
    QString m_providerCode;
};

} // namespace brevilox
