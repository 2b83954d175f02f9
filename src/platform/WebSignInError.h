#pragma once

#include <QString>

#include <exception>

namespace brevilox {

// Why a web sign-in gave no result. It carries no text for the user; callers tell the kinds apart.
class WebSignInError final : public std::exception {
public:
    enum class Kind {
        providerError,     // the callback carried an "error" other than the cancel code (payload: that code)
        cancelled,         // the user (or the app) ended the attempt
        stateMismatch,     // the callback's "state" is missing or is not the one sent
        malformedCallback, // the callback cannot be used, or the attempt could not start at all
    };

    static WebSignInError providerError(QString code) { return WebSignInError(Kind::providerError, std::move(code)); }
    static WebSignInError cancelled() { return WebSignInError(Kind::cancelled); }
    static WebSignInError stateMismatch() { return WebSignInError(Kind::stateMismatch); }
    static WebSignInError malformedCallback() { return WebSignInError(Kind::malformedCallback); }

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
