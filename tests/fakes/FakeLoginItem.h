#pragma once

#include "platform/LoginItem.h"

namespace brevilox::test {

// A login item whose state a test sets; `failNextChange` makes the next setEnabled throw
// without changing anything.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled || waitingForApproval; }
    bool needsApproval() const override { return waitingForApproval; }
    void setEnabled(bool on) override
    {
        ++changes;
        if (failNextChange) {
            failNextChange = false;
            throw Error("refused");
        }
        enabled = on;
    }

    bool enabled = false;
    bool waitingForApproval = false;
    bool failNextChange = false;
    int changes = 0;
};

} // namespace brevilox
