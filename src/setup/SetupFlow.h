#pragma once

#include "setup/SetupPage.h"

#include <array>
#include <optional>

namespace brevilox {

// The pure page rules of the set-up: which page comes next or before for the facts of the run, and
// the three step dots of the header (account, access, tutorial).
class SetupFlow {
public:
    enum class Dot { Pending, Current, Done };
    using Dots = std::array<Dot, 3>;

    static bool isShown(SetupPage page, const SetupFacts &facts);
    // The first shown page after `page`; none after the all-set page. Never the welcome page.
    static std::optional<SetupPage> next(SetupPage page, const SetupFacts &facts);
    // The last shown page before `page` (welcome always counts as shown); none before welcome.
    static std::optional<SetupPage> previous(SetupPage page, const SetupFacts &facts);
    static Dots dots(SetupPage page);
    // "k / n": k is the first current dot, else the last done one, else 0 (1-based).
    static QString accessibleName(const Dots &dots);
};

} // namespace brevilox
