/*
 * Starts the desktop tests' target application as a child process and follows a line protocol on
 * its standard output. readOutput parses each complete line as it arrives: "ready <id>", "text
 * <base64>", a bare "text" for empty text, and "field <name> <base64>". The constructor waits up
 * to 10 s for a window id or for the process to end. waitForText and waitForFieldText poll the
 * recorded state while processing events, which is what lets readOutput run at all.
 */
#include "TargetAppProcess.h"

#include <QDeadlineTimer>
#include <QTest>

namespace brevilox::test {

QString TargetAppProcess::program(Toolkit toolkit)
{
    // With no Gtk target built, the program is empty, so the start fails, the constructor returns
    // at once and isReady() stays false.
    if (toolkit == Toolkit::Qt) {
        return QStringLiteral(BREVILOX_TARGET_APP);
    }
#ifdef BREVILOX_TARGET_GTK
    return QStringLiteral(BREVILOX_TARGET_GTK);
#else
    return {};
#endif
}

TargetAppProcess::TargetAppProcess(QStringList arguments, Toolkit toolkit)
{
    // Connected before start so no early output is missed.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program(toolkit), arguments);
    (void)QTest::qWaitFor([this] { return m_windowId != 0 || m_process.state() == QProcess::NotRunning; }, 10000);
}

TargetAppProcess::~TargetAppProcess()
{
    // Killed rather than asked to quit, with at most 2 s to wait.
    m_process.kill();
    m_process.waitForFinished(2000);
}

void TargetAppProcess::readOutput()
{
    // Only complete lines are taken; a partial line stays buffered until the next readyRead.
    while (m_process.canReadLine()) {
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("ready ")) {
            // For example, "ready 12345" gives 12345; a non-number gives 0, which leaves isReady()
            // false.
            m_windowId = line.mid(6).toULongLong();
        } else if (line.startsWith("text ")) {
            m_lastText = QString::fromUtf8(QByteArray::fromBase64(line.mid(5)));
        } else if (line == "text") {
            m_lastText.clear();
        } else if (line.startsWith("field ")) {
            // parts[1] is the field name and parts[2] its base64 text; a missing part yields an
            // empty value.
            const QList<QByteArray> parts = line.split(' ');
            m_fieldTexts.insert(QString::fromUtf8(parts.value(1)),
                                QString::fromUtf8(QByteArray::fromBase64(parts.value(2))));
        }
    }
}

bool TargetAppProcess::waitForText(const QString &expected, int timeoutMs)
{
    // m_lastText changes only inside the event processing that qWaitFor does.
    return QTest::qWaitFor([&] { return m_lastText == expected; }, timeoutMs);
}

bool TargetAppProcess::waitForFieldText(const QString &field, const QString &expected, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_fieldTexts.value(field) == expected; }, timeoutMs);
}

bool TargetAppProcess::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // A timeout, a crash or a nonzero exit code all give false.
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace brevilox::test
