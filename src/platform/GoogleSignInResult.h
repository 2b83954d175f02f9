#pragma once

#include <QString>

#include <optional>

namespace brevilox {

// What a Google sign-in gives: the tokens of the user's grant and the profile, when there is one.
struct GoogleSignInResult {
    struct Profile {
        std::optional<QString> name;
        std::optional<QString> email;
        bool operator==(const Profile &) const = default;
    };

    std::optional<QString> idToken; // absent when the provider issued none
    QString accessToken;
    std::optional<Profile> profile;
    bool operator==(const GoogleSignInResult &) const = default;
};

} // namespace brevilox
