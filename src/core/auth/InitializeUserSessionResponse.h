#pragma once

#include "core/style/StylePreferences.h"
#include "core/auth/UserInfo.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace brevilox {

// The answer of the session opening. Only ever decoded. Required: "success", "isNewUser" (bools),
// "accessToken", "timestamp" (strings), "user" (UserInfo); optional: "stylePreferences", "error".
// A required key that is missing, null or mistyped, or an optional one that is mistyped, fails the
// whole answer; unknown keys are ignored.
struct InitializeUserSessionResponse {
    bool success = false;
    bool isNewUser = false;
    QString accessToken;
    UserInfo user;
    std::optional<StylePreferences> stylePreferences;
    std::optional<QString> error;
    QString timestamp;

    static std::optional<InitializeUserSessionResponse> fromJson(const QJsonValue &json);
    // Parses UTF-8 JSON; throws NetworkError::decodingError when it is not such an answer.
    static InitializeUserSessionResponse decode(const QByteArray &data);

    bool operator==(const InitializeUserSessionResponse &) const = default;
};

} // namespace brevilox
