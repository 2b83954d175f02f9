#pragma once

#include "capture/SelectionSnapshot.h"

namespace brevilox {

// The answer of one selection probe.
struct SelectionProbeResult {
    enum class Kind { snapshot, untrusted, nothingFocused };

    Kind kind = Kind::nothingFocused;
    SelectionSnapshot snapshot; // meaningful for Kind::snapshot only

    static SelectionProbeResult of(SelectionSnapshot s) { return {Kind::snapshot, std::move(s)}; }
    static SelectionProbeResult untrusted() { return {Kind::untrusted, {}}; }
    static SelectionProbeResult nothingFocused() { return {Kind::nothingFocused, {}}; }

    bool operator==(const SelectionProbeResult &other) const
    {
        return kind == other.kind && (kind != Kind::snapshot || snapshot == other.snapshot);
    }
};

} // namespace brevilox
