#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brevilox {

// The text-processing endpoint's answer. Every field may be missing (or null); unknown keys are
// ignored.
struct ProcessingResponse {
    std::optional<QString> result;    // the processed text
    std::optional<QString> error;     // the backend's message; when present the request failed
    std::optional<QString> errorCode; // machine-readable; carried, not acted on

    // Strict: the data must be a JSON object whose known keys hold strings (or null).
    // Throws NetworkError::decodingError otherwise.
    static ProcessingResponse decode(const QByteArray &data);
};

} // namespace brevilox
