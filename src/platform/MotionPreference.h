#pragma once

#include <QObject>

namespace brevilox {

// Whether the desktop asks applications to reduce motion (animations that loop or slide). UI
// thread only.
class MotionPreference : public QObject {
    Q_OBJECT
public:
    explicit MotionPreference(QObject *parent = nullptr);
    ~MotionPreference() override;

    virtual bool reducesMotion() const = 0;

signals:
    // reducesMotion() now answers differently.
    void changed();
};

} // namespace brevilox
