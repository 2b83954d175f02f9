#pragma once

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

} // namespace brevilox::test
