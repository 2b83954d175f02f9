#pragma once

#include "platform/MotionPreference.h"

#include <QVariant>

class QDBusVariant;

namespace brevilox {

// Whether the desktop asks applications to reduce motion, as its settings portal says
// (org.freedesktop.portal.Settings): GNOME's "enable-animations" off, or KDE's animation speed at
// zero. Asked once, without waiting, and kept current from the portal's change signal; without a
// portal (or before it answered) motion is not reduced. UI thread only.
class PortalMotionPreference final : public MotionPreference {
    Q_OBJECT
public:
    explicit PortalMotionPreference(QObject *parent = nullptr);

    bool reducesMotion() const override { return m_gnomeReduces || m_kdeReduces; }

    // How one portal value reads (the value unwrapped from its D-Bus variants).
    static bool gnomeReduces(const QVariant &enableAnimations);
    static bool kdeReduces(const QVariant &animationDurationFactor);

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &group, const QString &key);
    void apply(const QString &group, const QString &key, const QVariant &value);

    bool m_gnomeReduces = false;
    bool m_kdeReduces = false;
};

} // namespace brevilox
