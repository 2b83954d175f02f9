#pragma once

#include "base/TimerScheduler.h"
#include "core/auth/KeychainManager.h"
#include "platform/linux/QtKeychainSecretStore.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace brevilox::test {

// What `program` prints on its standard output, trimmed (waits up to 10 s for it to end).
inline QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The session token the program under test keeps in the desktop's keyring.
inline QByteArray storedToken()
{
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets(scheduler);
    return QCoro::waitFor(secrets.read(KeychainManager::kAccount)).data;
}

} // namespace brevilox::test
