#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace brevilox {

// A top-level window of another application, as the platform names it (on X11 the window id).
// Logic treats it as opaque and only hands it back to `Workspace`. 0 means "unknown".
using WindowId = quint64;

// The application that owns the active window.
struct RunningApplication {
    qint32 pid = 0;
    std::optional<QString> name; // its localized name; absent when it has none
    WindowId window = 0;         // the window it was frontmost with
    bool operator==(const RunningApplication &) const = default;
};

// The desktop around the app: which application is in front, opening addresses, handing focus back.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The application of the active window; absent when no window is active or its owner is
    // unknown. Answers from state the implementation keeps current, without waiting.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    virtual qint32 ownPid() const = 0;

    // Opens `url` with the desktop's handler; false when none could be started.
    virtual bool openUrl(const QUrl &url) = 0;
    // Opens `url` as openUrl does, and calls `failed` afterwards (at most once, on the UI thread)
    // when the desktop reports that its handler could not show it: a browser that does not start.
    // This default cannot tell, and never calls it.
    virtual bool openUrlReportingFailure(const QUrl &url, std::function<void()> failed)
    {
        (void)failed;
        return openUrl(url);
    }
    // Opens the desktop's accessibility settings; false when none can be launched.
    virtual bool openAccessibilitySettings() = 0;

    // Makes `window` the active window again and waits, at most `timeout`, until the window manager
    // reports it active. True when it is.
    virtual QCoro::Task<bool> activateWindow(WindowId window, std::chrono::milliseconds timeout) = 0;
};

} // namespace brevilox
