#pragma once

#include <stdexcept>

namespace brevilox {

// Whether the application starts when the user logs in. Every read asks the system afresh;
// nothing is cached.
class LoginItem {
public:
    // A change the system did not make (the entry could not be written or removed).
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    virtual ~LoginItem() = default;

    // Starting at login is on (also while the system still waits for the user's approval).
    virtual bool isEnabled() const = 0;
    // The system waits for the user's approval before it starts the application at login.
    virtual bool needsApproval() const = 0;
    // Switches starting at login on or off; throws Error when that failed.
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace brevilox
