#pragma once

#include "capture/SelectionSnapshot.h"

namespace brevilox {

// The answer of one selection probe.
struct SelectionProbeResult {
    enum class Kind { Snapshot, Untrusted, NothingFocused };

    Kind kind = Kind::NothingFocused;
    SelectionSnapshot snapshot; // meaningful for Kind::Snapshot only

    static SelectionProbeResult of(SelectionSnapshot s) { return {Kind::Snapshot, std::move(s)}; }
    static SelectionProbeResult untrusted() { return {Kind::Untrusted, {}}; }
    static SelectionProbeResult nothingFocused() { return {Kind::NothingFocused, {}}; }

    bool operator==(const SelectionProbeResult &other) const
    {
        return kind == other.kind && (kind != Kind::Snapshot || snapshot == other.snapshot);
    }
};

} // namespace brevilox
