#pragma once

#include <QRectF>
#include <QtGlobal>

#include <optional>

namespace brevilox {

// What the selection probe saw in the focused element.
struct SelectionSnapshot {
    qint32 pid = 0;                     // the element's process; 0 when unknown
    bool isSecure = false;              // a password field
    std::optional<int> selectedLength;  // absent when the element has no selection range
    bool isEditable = false;            // computed for a non-empty selection only
    std::optional<QRectF> selectionRect; // global logical coordinates (y down)
    std::optional<QRectF> elementFrame;  // same coordinates

    bool operator==(const SelectionSnapshot &) const = default;
};

} // namespace brevilox
