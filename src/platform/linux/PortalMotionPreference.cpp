/*
 * Asks the desktop's settings portal over the session bus for one GNOME and one KDE animation
 * setting, and keeps one flag per setting; reducesMotion() is true when either flag is set. The
 * constructor subscribes to SettingChanged and then starts two asynchronous Read calls. Read
 * replies and change signals both pass through unwrap and then apply, which updates the matching
 * flag and emits changed() only when the combined answer flips.
 */
#include "platform/linux/PortalMotionPreference.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace brevilox {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeKey = QStringLiteral("enable-animations");
const QString kKdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kKdeKey = QStringLiteral("AnimationDurationFactor");

// The portal's Read wraps the value in one variant more than its change signal does.
QVariant unwrap(QVariant value)
{
    // Each pass strips one QDBusVariant layer and stops once the value is something else, such as
    // a plain bool or double. The cap of four passes bounds the loop however deeply a value is
    // nested.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() &&
                        value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

} // namespace

PortalMotionPreference::PortalMotionPreference(QObject *parent) : MotionPreference(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no session bus there is no subscription and no read, so both flags stay false and
    // motion counts as not reduced.
    if (!bus.isConnected()) {
        return;
    }
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(kGnomeGroup, kGnomeKey);
    read(kKdeGroup, kKdeKey);
}

bool PortalMotionPreference::gnomeReduces(const QVariant &enableAnimations)
{
    // Only a real bool false counts: a missing value or a value of another type leaves motion
    // unreduced.
    return enableAnimations.metaType() == QMetaType::fromType<bool>() && !enableAnimations.toBool();
}

bool PortalMotionPreference::kdeReduces(const QVariant &animationDurationFactor)
{
    bool ok = false;
    const double factor = animationDurationFactor.toDouble(&ok);
    // Only exactly zero reduces motion, so a factor of 0.5 (faster animations) still animates. A
    // value that does not convert gives false.
    return ok && factor == 0.0;
}

void PortalMotionPreference::read(const QString &group, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << group << key;
    // The call times out after 2000 ms. The watcher is a child of this object, so it is deleted
    // with it if it never finishes.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        const QDBusPendingReply<QVariant> reply = *watcher;
        // On an error (no portal, unknown key or time-out) the flag keeps its current value.
        if (!reply.isError()) {
            apply(group, key, unwrap(reply.value()));
        }
        // The watcher is deleted later because this lambda runs inside its own finished signal.
        watcher->deleteLater();
    });
}

void PortalMotionPreference::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    apply(group, key, unwrap(value.variant()));
}

void PortalMotionPreference::apply(const QString &group, const QString &key, const QVariant &value)
{
    const bool before = reducesMotion();
    if (group == kGnomeGroup && key == kGnomeKey) {
        m_gnomeReduces = gnomeReduces(value);
    } else if (group == kKdeGroup && key == kKdeKey) {
        m_kdeReduces = kdeReduces(value);
    } else {
        // A signal for any other setting changes nothing and emits nothing.
        return;
    }
    // For example, if GNOME already reduces motion and the KDE factor then drops to 0, the answer
    // stays true and nothing is emitted.
    if (reducesMotion() != before) {
        emit changed();
    }
}

} // namespace brevilox
