#pragma once

#include <QHash>
#include <QProcess>
#include <QStringList>

namespace brevilox::test {

// The toolkits of the desktop tests' target applications: the same fields and command line in both.
enum class Toolkit { Qt, Gtk };

// Runs the desktop tests' target application and waits until its window is up.
class TargetAppProcess {
public:
    explicit TargetAppProcess(QStringList arguments = {}, Toolkit toolkit = Toolkit::Qt);

    // The target's program; empty when this build has no target of that toolkit.
    static QString program(Toolkit toolkit);
    static const char *name(Toolkit toolkit) { return toolkit == Toolkit::Qt ? "Qt" : "Gtk"; }
    ~TargetAppProcess();

    bool isReady() const { return m_windowId != 0; }
    quint64 windowId() const { return m_windowId; }
    qint64 pid() const { return m_process.processId(); }
    // The last text the window reported, after waiting up to `timeoutMs` for `expected`.
    bool waitForText(const QString &expected, int timeoutMs = 5000);
    QString lastText() const { return m_lastText; }
    // The last text a named field ("line", "editor", "password") reported; empty before any change.
    QString fieldText(const QString &field) const { return m_fieldTexts.value(field); }
    bool waitForFieldText(const QString &field, const QString &expected, int timeoutMs = 5000);

    // Runs a command (e.g. xdotool) and waits for it; true when it exited with 0.
    static bool run(const QString &program, const QStringList &arguments, int timeoutMs = 5000);

private:
    void readOutput();

    QProcess m_process;
    quint64 m_windowId = 0;
    QString m_lastText;
    QHash<QString, QString> m_fieldTexts;
};

} // namespace brevilox::test
