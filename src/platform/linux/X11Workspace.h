#pragma once

#include "base/Scheduler.h"
#include "platform/Workspace.h"
#include "platform/linux/XdgOpener.h"

#include <QStringList>

#include <optional>

namespace brevilox {

// The desktop as the window manager describes it (EWMH), over Qt's X connection: the frontmost
// application is the owner of _NET_ACTIVE_WINDOW, and focus is handed back with a
// _NET_ACTIVE_WINDOW request. The scheduler must outlive every task this starts.
class X11Workspace final : public Workspace {
public:
    // How often an activation request is checked for having taken effect.
    static constexpr std::chrono::milliseconds activationPoll{10};

    // A program and its arguments, started without a shell.
    struct Command {
        QString program; // absolute path
        QStringList arguments;
        bool operator==(const Command &) const = default;
    };

    explicit X11Workspace(Scheduler &scheduler);

    // Read from the X server on every call (one round trip to the server, never to another client),
    // so it is never behind a focus change that has not been dispatched yet.
    std::optional<RunningApplication> frontmostApplication() const override;
    qint32 ownPid() const override;
    // Through XdgOpener: nothing of the address is logged.
    bool openUrl(const QUrl &url) override;
    bool openUrlReportingFailure(const QUrl &url, std::function<void()> failed) override;
    bool openAccessibilitySettings() override;
    // Asks the window manager to activate `window` as a direct user request (source "pager", so
    // focus-stealing prevention does not refuse it), then checks every activationPoll.
    QCoro::Task<bool> activateWindow(WindowId window, std::chrono::milliseconds timeout) override;

    // The accessibility settings of the desktop, when a settings program for them is on PATH: the
    // running desktop's (XDG_CURRENT_DESKTOP) first, else the first one found.
    static std::optional<Command> accessibilitySettingsCommand();

private:
    bool isActive(WindowId window) const;

    Scheduler &m_scheduler;
    XdgOpener m_opener;
};

} // namespace brevilox
