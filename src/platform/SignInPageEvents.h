#pragma once

#include <QUrl>

#include <functional>

namespace brevilox {

// What a sign-in attempt that sends the user to a page in the browser tells its owner, on the UI
// thread, while it waits. Either function may be empty.
struct SignInPageEvents {
    // The page's address, once it has been handed to the browser: the user may open it by hand.
    // It carries the attempt's state (and more): it is shown to the user and never logged.
    std::function<void(const QUrl &address)> opened;
    // The desktop reported that no browser showed the page (or none could be started). The attempt
    // keeps waiting, so the page opened by hand still completes it.
    std::function<void()> browserFailed;
};

} // namespace brevilox
