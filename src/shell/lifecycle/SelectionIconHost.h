#pragma once

namespace brevilox {

// What the General settings reach of the floating selection icon's switch.
class SelectionIconHost {
public:
    virtual ~SelectionIconHost() = default;
    virtual bool showsSelectionIcon() const = 0;
    virtual void setShowsSelectionIcon(bool shows) = 0;
};

} // namespace brevilox
