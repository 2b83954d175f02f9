#pragma once

#include <QtGlobal>

#include <functional>

namespace brevilox {

// Desktop-wide changes that end whatever the user was selecting: another application became
// active, or the current virtual desktop changed. Observers run on the UI thread.
class WorkspaceNotifications {
public:
    enum class Kind { applicationActivated, activeSpaceChanged };
    using Token = quint64;

    virtual ~WorkspaceNotifications() = default;

    virtual Token addObserver(Kind kind, std::function<void()> observer) = 0;
    virtual void removeObserver(Token token) = 0;
};

} // namespace brevilox
