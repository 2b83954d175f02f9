#pragma once

#include <QString>

#include <functional>

namespace brevilox {

// The title of a BXButton and what it does.
struct BXButtonContent {
    QString text; // shown verbatim: the caller localises it
    std::function<void()> action;
    // Run when the button is held for 0.3 s; a held press then runs no `action` on release.
    std::function<void()> longPressedAction;
};

} // namespace brevilox
