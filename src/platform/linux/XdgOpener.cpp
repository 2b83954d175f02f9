#include "platform/linux/XdgOpener.h"

#include "base/LogCategories.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace brevilox {

namespace {

// An opener's process that, when it goes, leaves the program running: openers such as
// sensible-browser replace themselves with the browser, which must outlive us.
class LeftRunningProcess final : public QProcess {
public:
    using QProcess::QProcess;
    ~LeftRunningProcess() override { setProcessState(QProcess::NotRunning); }
};

} // namespace

// One address on its way through the openers.
struct XdgOpener::Attempt {
    QList<Command> openers;
    qsizetype next = 0;
    std::function<void()> failed;
};

XdgOpener::XdgOpener(QObject *parent) : QObject(parent) {}

XdgOpener::~XdgOpener() = default;

QList<XdgOpener::Command> XdgOpener::commands(const QUrl &url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    QList<Command> found;
    if (const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !xdgOpen.isEmpty()) {
        found.append(Command{xdgOpen, {address}});
    }
    if (const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio")); !gio.isEmpty()) {
        found.append(Command{gio, {QStringLiteral("open"), address}});
    }
    // Debian's own choice of browser ($BROWSER, then x-www-browser), for web pages only.
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        if (const QString browser = QStandardPaths::findExecutable(QStringLiteral("sensible-browser"));
            !browser.isEmpty()) {
            found.append(Command{browser, {address}});
        }
    }
    return found;
}

bool XdgOpener::open(const QUrl &url, std::function<void()> failed)
{
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    auto attempt = std::make_shared<Attempt>(Attempt{commands(url), 0, std::move(failed)});
    if (attempt->openers.isEmpty()) {
        qCWarning(lcPlatform) << "No opener program (xdg-open, gio or sensible-browser) is installed: an address was not opened";
        return false;
    }
    startNext(attempt);
    return true;
}

void XdgOpener::startNext(const std::shared_ptr<Attempt> &attempt)
{
    if (attempt->next >= attempt->openers.size()) {
        qCWarning(lcPlatform) << "No opener could open an address";
        if (attempt->failed) {
            attempt->failed();
        }
        return;
    }
    const Command opener = attempt->openers.at(attempt->next++);
    const QString name = QFileInfo(opener.program).fileName();
    auto *process = new LeftRunningProcess(this);
    // Their messages may quote the address: they go nowhere.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A process that fails to start reports it, and may report its end as well: one step on each.
    auto done = std::make_shared<bool>(false);
    const auto fail = [this, attempt, done, name](const QString &why) {
        if (std::exchange(*done, true)) {
            return;
        }
        qCWarning(lcPlatform).noquote() << QStringLiteral("%1 could not open an address (%2)").arg(name, why);
        startNext(attempt);
    };
    connect(process, &QProcess::errorOccurred, this, [process, fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            fail(QStringLiteral("it did not start"));
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, this, [process, fail, done](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit) {
            fail(QStringLiteral("it crashed"));
        } else if (exitCode != 0) {
            fail(QStringLiteral("exit status %1").arg(exitCode));
        } else {
            *done = true;
        }
        process->deleteLater();
    });
    process->start(opener.program, opener.arguments);
}

} // namespace brevilox
