#pragma once

#include "base/Scheduler.h"
#include "platform/Workspace.h"

#include <QList>

#include <deque>

namespace brevilox::test {

// A workspace whose frontmost application a test sets (and may change between clock steps).
class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() const override
    {
        ++frontmostQueries;
        return frontmost;
    }
    qint32 ownPid() const override { return pid; }
    bool openUrl(const QUrl &url) override
    {
        openedUrls << url;
        return openUrlResult;
    }
    // Keeps `failed`, so that a test can play the desktop reporting that no browser showed the page.
    bool openUrlReportingFailure(const QUrl &url, std::function<void()> failed) override
    {
        openFailures << std::move(failed);
        return openUrl(url);
    }
    bool openAccessibilitySettings() override
    {
        ++settingsOpened;
        return settingsResult;
    }
    // Answers after `activationDelay` on the scheduler (at once without one) with the next
    // scripted result (true when none is left); a success makes the window's application frontmost
    // when it is listed in `applications`.
    QCoro::Task<bool> activateWindow(WindowId window, std::chrono::milliseconds timeout) override;

    std::optional<RunningApplication> frontmost;
    qint32 pid = 4242;
    bool openUrlResult = true;
    bool settingsResult = true;
    Scheduler *scheduler = nullptr;
    Scheduler::Duration activationDelay{0};
    std::deque<bool> activationResults;
    QList<RunningApplication> applications;

    mutable int frontmostQueries = 0;
    QList<QUrl> openedUrls;
    QList<std::function<void()>> openFailures; // one per openUrlReportingFailure, in order
    int settingsOpened = 0;
    QList<std::pair<WindowId, std::chrono::milliseconds>> activations;
};

} // namespace brevilox::test
