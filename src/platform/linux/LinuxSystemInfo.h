#pragma once

#include "platform/SystemInfo.h"

namespace brevilox {

// Machine facts from the firmware (DMI product name) and /etc/os-release.
class LinuxSystemInfo final : public SystemInfo {
public:
    // The roots are parameters so that tests can point them at a folder of their own.
    explicit LinuxSystemInfo(QString dmiProductNamePath = QStringLiteral("/sys/class/dmi/id/product_name"),
                             QString osReleasePath = QStringLiteral("/etc/os-release"));

    QString hardwareModel() const override;
    QString osName() const override;
    QString osVersion() const override;
    QString kernelVersion() const override;

private:
    QString osReleaseField(const QString &name) const;

    QString m_dmiPath;
    QString m_osReleasePath;
};

} // namespace brevilox
