#pragma once

#include "base/AppConfig.h"
#include "base/SettingsStore.h"
#include "platform/SystemInfo.h"

#include <QString>

namespace brevilox {

// The device identity sent to the backend. Values are computed on every read.
class DeviceManager {
public:
    static inline const QString kDeviceIdKey = QStringLiteral("device_unique_id");

    DeviceManager(SettingsStore &store, const SystemInfo &system, AppConfig config);

    // A UUID in upper case, created on the first read and kept in the store for good.
    QString deviceId();
    // The firmware's product name; "Linux" when the machine does not report one.
    QString deviceModel() const;
    // "<distribution> a.b.c", e.g. "Debian GNU/Linux 12.0.0". The distribution falls back to
    // "Linux"; the numbers come from the distribution's version, else the kernel's, padded with
    // zeros to three.
    QString osVersion() const;
    // "<version> (<build>)", with "1.0.0" and "1" standing in for values the build lacks.
    QString appVersion() const;
    // The build number, when the build has one.
    std::optional<QString> buildNumber() const;

private:
    SettingsStore &m_store;
    const SystemInfo &m_system;
    AppConfig m_config;
};

} // namespace brevilox
