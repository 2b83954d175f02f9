#pragma once

#include "platform/Accessibility.h"

#include <QString>

#include <optional>

namespace brevilox {

// An editable field's whole text and selection, read before and after a write-back to see
// whether the write changed anything. Equal only when the texts are equal and the selections are
// both absent or both present and equal.
struct FieldState {
    QString text;
    std::optional<TextRange> selection;
    bool operator==(const FieldState &) const = default;
};

} // namespace brevilox
