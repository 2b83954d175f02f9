#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <string>

namespace brevilox::test {

// Records every message logged through Qt while it lives (the previous handler is put back after),
// so tests can read what the program printed, one line per message. Messages may come from any
// thread (the accessibility thread logs too): read the lines once the logging threads are quiet.
class LogCapture {
public:
    struct Line {
        QString category;
        QtMsgType type;
        QString text;
    };

    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) { current() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QList<Line> &lines() const { return m_lines; }
    // Every message, each followed by a line break, as it would stand in the log.
    std::string text() const
    {
        const QMutexLocker lock(&m_mutex);
        QString all;
        for (const Line &line : m_lines) {
            all += line.text + QLatin1Char('\n');
        }
        return all.toStdString();
    }

private:
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (LogCapture *capture = current()) {
            const QMutexLocker lock(&capture->m_mutex);
            capture->m_lines.append({QString::fromLatin1(context.category ? context.category : ""), type, message});
        }
    }

    QtMessageHandler m_previous;
    mutable QMutex m_mutex;
    QList<Line> m_lines;
};

} // namespace brevilox::test
