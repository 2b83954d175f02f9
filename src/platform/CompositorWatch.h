#pragma once

#include <QObject>

namespace brevilox {

// Whether a compositing manager runs on the desktop, and when that changes. Without one, a window's
// transparent pixels show black (nothing blends them with what lies behind), so our round and rounded
// windows shape themselves with a mask instead. UI thread only.
class CompositorWatch : public QObject {
    Q_OBJECT
public:
    explicit CompositorWatch(QObject *parent = nullptr);
    ~CompositorWatch() override;

    virtual bool isCompositing() const = 0;

signals:
    // A compositor started (true) or stopped (false).
    void compositingChanged(bool compositing);
};

} // namespace brevilox
