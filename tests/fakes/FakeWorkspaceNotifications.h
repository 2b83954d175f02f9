#pragma once

#include "platform/WorkspaceNotifications.h"

namespace brevilox::test {

// Tests emit the signals themselves.
class FakeWorkspaceNotifications final : public WorkspaceNotifications {
    Q_OBJECT
public:
    // How many receivers follow the two changes.
    int count() const
    {
        return receivers(SIGNAL(applicationActivated())) + receivers(SIGNAL(activeSpaceChanged()));
    }
};

} // namespace brevilox::test
