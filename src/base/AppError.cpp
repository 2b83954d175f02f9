/*
 * Turns app errors into text, for std::exception's what() and for display, using an AppError's own
 * description when there is one.
 */
#include "base/AppError.h"

namespace brevilox {

const char *AppError::what() const noexcept
{
    try {
        m_what = description().toStdString();
    } catch (...) {
        return "AppError";
    }
    return m_what.c_str();
}

QString describeError(const std::exception &error)
{
    if (const auto *appError = dynamic_cast<const AppError *>(&error)) {
        return appError->description();
    }
    return QString::fromUtf8(error.what());
}

} // namespace brevilox
