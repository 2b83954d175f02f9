/*
 * Builds the device identity sent to the backend. deviceId() creates and keeps a stored id. The
 * other values are derived anew on each call from the system information and the app's
 * configuration.
 */
#include "core/backend/DeviceManager.h"

#include "core/store/Stamp.h"

#include <QRegularExpression>

namespace brevilox {
namespace {

// The leading dotted numbers of a version text ("12" -> {12}, "6.1.0-18-amd64" -> {6, 1, 0}).
QStringList versionNumbers(const QString &text)
{
    // Anchored at the start after optional spaces, so "v12" gives nothing, while "12.0 (bookworm)"
    // gives {12, 0}.
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)*)"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(1).split(QLatin1Char('.')) : QStringList();
}

} // namespace

DeviceManager::DeviceManager(SettingsStore &store, const SystemInfo &system, AppConfig config)
    : m_store(store), m_system(system), m_config(std::move(config))
{
}

QString DeviceManager::deviceId()
{
    if (const auto stored = m_store.stringValue(kDeviceIdKey)) {
        return *stored;
    }
    // Stored right away, so every later call returns this same value instead of making a new one.
    const QString id = newStamp();
    m_store.setString(kDeviceIdKey, id);
    return id;
}

QString DeviceManager::deviceModel() const
{
    const QString model = m_system.hardwareModel().trimmed();
    return model.isEmpty() ? QStringLiteral("Linux") : model;
}

QString DeviceManager::osVersion() const
{
    QString name = m_system.osName().trimmed();
    if (name.isEmpty()) {
        name = QStringLiteral("Linux");
    }
    // The kernel is asked only when the distribution's version gives no numbers. If both give
    // none, the result is "0.0.0".
    QStringList numbers = versionNumbers(m_system.osVersion());
    if (numbers.isEmpty()) {
        numbers = versionNumbers(m_system.kernelVersion());
    }
    numbers = numbers.mid(0, 3);
    while (numbers.size() < 3) {
        numbers.append(QStringLiteral("0"));
    }
    return name + QLatin1Char(' ') + numbers.join(QLatin1Char('.'));
}

QString DeviceManager::appVersion() const
{
    // E.g. shortVersion "2.3" with no build number gives "2.3 (1)".
    return m_config.shortVersion.value_or(QStringLiteral("1.0.0")) + QStringLiteral(" (") +
           m_config.buildNumber.value_or(QStringLiteral("1")) + QLatin1Char(')');
}

std::optional<QString> DeviceManager::buildNumber() const { return m_config.buildNumber; }

} // namespace brevilox
