#include "platform/linux/XdgOpener.h"

#include "base/LogCategories.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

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

XdgOpener::XdgOpener(QObject *parent) : QObject(parent) {}

XdgOpener::~XdgOpener() = default;

std::optional<XdgOpener::Command> XdgOpener::command(const QUrl &url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    if (const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !xdgOpen.isEmpty()) {
        return Command{xdgOpen, {address}};
    }
    if (const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio")); !gio.isEmpty()) {
        return Command{gio, {QStringLiteral("open"), address}};
    }
    // Debian's own choice of browser ($BROWSER, then x-www-browser), for web pages only.
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        if (const QString browser = QStandardPaths::findExecutable(QStringLiteral("sensible-browser")); !browser.isEmpty()) {
            return Command{browser, {address}};
        }
    }
    return std::nullopt;
}

bool XdgOpener::open(const QUrl &url, std::function<void()> failed)
{
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    const std::optional<Command> opener = command(url);
    if (!opener) {
        qCWarning(lcPlatform) << "No opener program (xdg-open, gio or sensible-browser) is installed: an address was not opened";
        return false;
    }
    const QString name = QFileInfo(opener->program).fileName();
    auto *process = new LeftRunningProcess(this);
    // Its messages may quote the address: they go nowhere.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto reported = std::make_shared<bool>(false);
    const auto fail = [failed, reported, name](const char *why) {
        if (std::exchange(*reported, true)) {
            return;
        }
        qCWarning(lcPlatform).noquote() << QStringLiteral("%1 could not open an address (%2)").arg(name, QLatin1String(why));
        if (failed) {
            failed();
        }
    };
    connect(process, &QProcess::errorOccurred, this, [process, fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            fail("it did not start");
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, this, [process, fail](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit) {
            fail("it crashed");
        } else if (exitCode != 0) {
            fail(QByteArray("exit status " + QByteArray::number(exitCode)).constData());
        }
        process->deleteLater();
    });
    process->start(opener->program, opener->arguments);
    return true;
}

} // namespace brevilox
