#pragma once

#include "platform/TrayHostWatch.h"

namespace brevilox::test {

// A desktop whose tray host a test brings up: setHostRegistered(true) announces it.
class FakeTrayHostWatch final : public TrayHostWatch {
    Q_OBJECT
public:
    bool isHostRegistered() const override
    {
        ++questions;
        return registered;
    }

    void setHostRegistered(bool on)
    {
        registered = on;
        emit hostMayHaveRegistered();
    }

    bool registered = false;
    mutable int questions = 0;
};

} // namespace brevilox::test
