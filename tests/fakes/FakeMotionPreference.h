#pragma once

#include "platform/MotionPreference.h"

namespace brevilox::test {

// A desktop whose reduced-motion setting a test switches.
class FakeMotionPreference final : public MotionPreference {
    Q_OBJECT
public:
    bool reducesMotion() const override { return reduces; }

    void setReducesMotion(bool on)
    {
        reduces = on;
        emit changed();
    }

    bool reduces = false;
};

} // namespace brevilox::test
