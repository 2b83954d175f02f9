/*
 * Records each activation request, may wait on the scheduler, then answers with the next scripted
 * result.
 */
#include "fakes/FakeWorkspace.h"

namespace brevilox::test {

QCoro::Task<bool> FakeWorkspace::activateWindow(WindowId window, std::chrono::milliseconds timeout)
{
    activations << std::make_pair(window, timeout);
    if (scheduler && activationDelay.count() > 0) {
        // The wait is capped at the timeout: a 500 ms delay with a 200 ms timeout sleeps 200 ms.
        co_await scheduler->sleep(std::min(activationDelay, timeout));
    }
    bool result = true;
    if (!activationResults.empty()) {
        result = activationResults.front();
        activationResults.pop_front();
    }
    if (result) {
        for (const RunningApplication &app : applications) {
            // If several listed applications share the window, the last match becomes frontmost.
            if (app.window == window) {
                frontmost = app;
            }
        }
    }
    co_return result;
}

} // namespace brevilox::test
