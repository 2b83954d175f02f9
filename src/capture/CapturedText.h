#pragma once

#include "platform/AccessibleElement.h"
#include "platform/Workspace.h"

#include <QString>

#include <optional>

namespace brevilox {

// Text taken from another application, and where it came from.
struct CapturedText {
    enum class Source {
        Accessibility, // read from the focused element
        Pasteboard,    // read by a simulated copy
        Clipboard,     // text that stood on the Clipboard, or an insertion point
    };

    QString text;                  // empty in an insertion point
    Source source = Source::Accessibility;
    std::optional<qint32> appPID;  // the application frontmost at capture; absent when none was
    std::optional<QString> appName;
    AccessibleElementPtr element;  // the focused element the text came from; empty when none
    bool isSelectionWritable = false;     // whether its selection could be written at capture

    // Platform-private: the window the application was frontmost with, so that focus can be handed
    // back to it before a write-back. 0 when unknown.
    WindowId sourceWindow = 0;

    bool operator==(const CapturedText &) const = default;
};

} // namespace brevilox
