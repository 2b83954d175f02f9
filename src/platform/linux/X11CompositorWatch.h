#pragma once

#include "platform/CompositorWatch.h"
#include "platform/linux/X11SelectionOwnerWatch.h"

namespace brevilox {

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs (as EWMH requires).
class X11CompositorWatch final : public CompositorWatch {
    Q_OBJECT
public:
    // `source` must outlive the watch; `screen` is the X screen number ($DISPLAY's when -1).
    explicit X11CompositorWatch(X11EventSource &source, int screen = -1);
    ~X11CompositorWatch() override;

    bool isCompositing() const override { return m_owner.isOwned(); }

private:
    X11SelectionOwnerWatch m_owner;
};

} // namespace brevilox
