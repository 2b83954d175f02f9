#include "platform/linux/X11Workspace.h"

#include "base/LogCategories.h"

#include "platform/linux/QtX11Connection.h"
#include "platform/linux/X11WindowInfo.h"
#include "platform/linux/XcbReply.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace brevilox {
namespace {

struct SettingsProgram {
    const char *desktop; // as named in XDG_CURRENT_DESKTOP
    const char *program;
    QStringList arguments;
};

const QList<SettingsProgram> &settingsPrograms()
{
    static const QList<SettingsProgram> programs = {
        {"GNOME", "gnome-control-center", {QStringLiteral("universal-access")}},
        {"KDE", "systemsettings", {QStringLiteral("kcm_access")}},
        {"KDE", "systemsettings5", {QStringLiteral("kcm_access")}},
        {"XFCE", "xfce4-accessibility-settings", {}},
        {"MATE", "mate-at-properties", {}},
        {"X-Cinnamon", "cinnamon-settings", {QStringLiteral("universal-access")}},
    };
    return programs;
}

} // namespace

X11Workspace::X11Workspace(Scheduler &scheduler) : m_scheduler(scheduler) {}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const
{
    xcb_connection_t *c = QtX11Connection::connection();
    if (!c) {
        return std::nullopt;
    }
    const std::optional<xcb_window_t> window = X11WindowInfo::activeWindow(c, QtX11Connection::root());
    if (!window) {
        return std::nullopt;
    }
    const std::optional<qint32> pid = X11WindowInfo::pidOfWindow(c, *window);
    if (!pid) {
        // Write-backs are then refused: say why.
        qCDebug(lcPlatform) << "workspace: the active window's process cannot be told";
        return std::nullopt;
    }
    RunningApplication app;
    app.pid = *pid;
    const QString name = X11WindowInfo::applicationName(c, *window);
    if (!name.isEmpty()) {
        app.name = name;
    }
    app.window = *window;
    return app;
}

qint32 X11Workspace::ownPid() const { return qint32(QCoreApplication::applicationPid()); }

bool X11Workspace::openUrl(const QUrl &url) { return m_opener.open(url); }

bool X11Workspace::openUrlReportingFailure(const QUrl &url, std::function<void()> failed)
{
    return m_opener.open(url, std::move(failed));
}

std::optional<X11Workspace::Command> X11Workspace::accessibilitySettingsCommand()
{
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    QList<SettingsProgram> ordered;
    for (const SettingsProgram &candidate : settingsPrograms()) {
        if (desktops.contains(QLatin1String(candidate.desktop), Qt::CaseInsensitive)) {
            ordered.append(candidate);
        }
    }
    for (const SettingsProgram &candidate : settingsPrograms()) {
        if (!desktops.contains(QLatin1String(candidate.desktop), Qt::CaseInsensitive)) {
            ordered.append(candidate);
        }
    }
    for (const SettingsProgram &candidate : ordered) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(candidate.program));
        if (!path.isEmpty()) {
            return Command{path, candidate.arguments};
        }
    }
    return std::nullopt;
}

bool X11Workspace::openAccessibilitySettings()
{
    const std::optional<Command> command = accessibilitySettingsCommand();
    return command && QProcess::startDetached(command->program, command->arguments);
}

bool X11Workspace::isActive(WindowId window) const
{
    xcb_connection_t *c = QtX11Connection::connection();
    // The window manager can take a moment to clear _NET_ACTIVE_WINDOW after the active window is
    // gone, and the X server hands a gone client's window ids to the next client; so a match only
    // counts for a window that is on screen.
    return c && X11WindowInfo::activeWindow(c, QtX11Connection::root()) == xcb_window_t(window)
           && X11WindowInfo::isViewable(c, xcb_window_t(window));
}

QCoro::Task<bool> X11Workspace::activateWindow(WindowId window, std::chrono::milliseconds timeout)
{
    xcb_connection_t *c = QtX11Connection::connection();
    if (!c || window == 0) {
        qCDebug(lcPlatform) << "workspace: no window to hand the focus back to";
        co_return false;
    }
    if (isActive(window)) {
        qCDebug(lcPlatform) << "workspace: the source window is still active";
        co_return true;
    }
    const xcb_window_t root = QtX11Connection::root();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = internAtom(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // source: a direct user action
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = X11WindowInfo::activeWindow(c, root).value_or(XCB_WINDOW_NONE);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    const Scheduler::Duration start = m_scheduler.now();
    for (;;) {
        const Scheduler::Duration waited = m_scheduler.now() - start;
        if (waited >= timeout) {
            const bool active = isActive(window);
            qCDebug(lcPlatform) << "workspace: focus hand-back" << (active ? "done" : "not done") << "at the"
                                << timeout.count() << "ms limit";
            co_return active;
        }
        co_await m_scheduler.sleep(std::min<Scheduler::Duration>(activationPoll, timeout - waited));
        if (isActive(window)) {
            qCDebug(lcPlatform) << "workspace: focus handed back in" << (m_scheduler.now() - start).count() << "ms";
            co_return true;
        }
    }
}

} // namespace brevilox
