#pragma once

#include <QString>

#include <optional>

namespace brevilox {

// A person's name as the web sign-in's provider gives it: either part may be missing, and a part
// that is present may be empty.
struct PersonName {
    std::optional<QString> givenName;
    std::optional<QString> familyName;
    bool operator==(const PersonName &) const = default;
};

// What a completed web sign-in gives: the provider's identity token, and the name and e-mail when
// the provider sent them (only at the account's first sign-in).
struct WebSignInResult {
    QString idToken;
    std::optional<PersonName> fullName;
    std::optional<QString> email;
    bool operator==(const WebSignInResult &) const = default;
};

} // namespace brevilox
