#pragma once

#include <QString>

#include <exception>
#include <string>

namespace brevilox {

// Base of the app's error classes. Each class stands for one error enumeration: a kind plus its
// payload, a fixed English description, and the identity that analytics reports
// (domain and type name = the class name, code = the kind's ordinal).
class AppError : public std::exception {
public:
    virtual QString description() const = 0;
    virtual QString domain() const = 0;
    virtual int code() const = 0;
    QString typeName() const { return domain(); }

    const char *what() const noexcept override;

private:
    mutable std::string m_what;
};

// The localized description of any exception: ours give their description, others their what().
QString describeError(const std::exception &error);

} // namespace brevilox
