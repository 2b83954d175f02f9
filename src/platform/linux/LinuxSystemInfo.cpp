/*
 * Reads hardware and operating system identification from two files whose paths the caller gives,
 * a DMI product name file and an os-release style key=value file, and takes the kernel version
 * from Qt. Unreadable files and missing fields give empty strings.
 */
#include "platform/linux/LinuxSystemInfo.h"

#include <QFile>
#include <QSysInfo>

namespace brevilox {

LinuxSystemInfo::LinuxSystemInfo(QString dmiProductNamePath, QString osReleasePath)
    : m_dmiPath(std::move(dmiProductNamePath)), m_osReleasePath(std::move(osReleasePath))
{
}

QString LinuxSystemInfo::hardwareModel() const
{
    QFile file(m_dmiPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Up to the first NUL or line end; firmware strings are short.
    QByteArray bytes = file.read(256);
    // The value ends at the first NUL, then at the first line end, and is trimmed, e.g. "Model
    // X\n" gives "Model X".
    bytes.truncate(bytes.indexOf('\0') >= 0 ? bytes.indexOf('\0') : bytes.size());
    return QString::fromUtf8(bytes).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString LinuxSystemInfo::osReleaseField(const QString &name) const
{
    QFile file(m_osReleasePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    const QString prefix = name + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The prefix includes '=', so a search for VERSION does not match a VERSION_ID line; the
        // first matching line wins.
        if (!line.startsWith(prefix)) {
            continue;
        }
        QString value = line.mid(prefix.size());
        // Only one pair of matching outer quotes is removed, e.g. "\"Foo Linux\"" gives Foo Linux;
        // escapes inside are kept as they are.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front()) {
            value = value.mid(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

QString LinuxSystemInfo::osName() const { return osReleaseField(QStringLiteral("NAME")); }

QString LinuxSystemInfo::osVersion() const { return osReleaseField(QStringLiteral("VERSION_ID")); }

QString LinuxSystemInfo::kernelVersion() const { return QSysInfo::kernelVersion(); }

} // namespace brevilox
