#include "platform/linux/SelectionReplacement.h"

#include <QList>

#include <array>

namespace brevilox {

int SelectionReplacement::characterCount(const QString &text)
{
    return static_cast<int>(text.toUcs4().size());
}

std::optional<int> SelectionReplacement::replace(const Operations &operations, int start, int end,
                                                 const std::optional<QString> &expected, const QString &replacement)
{
    if (start < 0 || end < start) {
        return std::nullopt;
    }
    const std::optional<QString> old = operations.text(start, end);
    if (!old || (expected && *old != *expected)) {
        return std::nullopt;
    }
    const int length = operations.length(replacement);
    if (length == 0) {
        if (start == end) {
            return start;
        }
        return operations.remove(start, end) ? std::optional<int>(start) : std::nullopt;
    }

    if (!operations.insert(end, replacement)) {
        return std::nullopt;
    }
    // Where did it land? Exactly at `end` in a well-behaved application. Not found near there
    // (inserted elsewhere, or not at all while reported done): the old text is left alone, since
    // nothing shows which text to take out.
    std::optional<int> landed;
    for (const int shift : std::array{0, -1, 1, -2, 2}) {
        const int position = end + shift;
        if (position >= 0 && operations.text(position, position + length) == replacement) {
            landed = position;
            break;
        }
    }
    if (!landed) {
        return std::nullopt;
    }
    const int p = *landed;
    const int oldLength = end - start;
    const auto holds = [&](int from, int to, const QString &piece) { return operations.text(from, to) == piece; };
    const auto remove = [&](int from, int to) {
        const std::optional<int> before = operations.count ? operations.count() : std::nullopt;
        if (!operations.remove(from, to)) {
            return false;
        }
        const std::optional<int> after = before ? operations.count() : std::nullopt;
        return !after || *after == *before - (to - from);
    };
    // The field holds the old text (at `oldAt`) and the new one (at p): take the new one out again,
    // so that a write that cannot be finished leaves the field as it was.
    const auto rollBack = [&](int oldAt) -> std::optional<int> {
        if (holds(p, p + length, replacement) && holds(oldAt, oldAt + oldLength, *old)) {
            operations.remove(p, p + length);
        }
        return std::nullopt;
    };

    // The old text, now possibly shifted or split by the insert: check every piece before deleting.
    // Applications may report a delete as done without doing it (ATK's delete has no result), so
    // the outcome is read back rather than believed.
    int newStart = 0;
    if (p >= end) {
        if (!holds(start, end, *old) || !remove(start, end)) {
            return rollBack(start);
        }
        newStart = p - oldLength;
        if (!holds(newStart, newStart + length, replacement)) {
            return rollBack(start);
        }
    } else if (p <= start) {
        if (!holds(start + length, end + length, *old) || !remove(start + length, end + length)) {
            return rollBack(start + length);
        }
        newStart = p;
        if (!holds(newStart, newStart + length, replacement)) {
            return rollBack(start + length);
        }
    } else {
        // Split the old text where the new one landed, counting as the application does.
        int cut = 0;
        while (cut < old->size() && operations.length(old->left(cut)) < p - start) {
            ++cut;
        }
        const QString before = old->left(cut);
        const QString after = old->mid(cut);
        const int afterLength = end - p;
        const auto bothStand = [&] {
            return holds(start, p, before) && holds(p, p + length, replacement) &&
                   holds(p + length, p + length + afterLength, after);
        };
        if (!bothStand() || !remove(p + length, end + length)) {
            if (bothStand()) {
                operations.remove(p, p + length);
            }
            return std::nullopt;
        }
        if (!remove(start, p) || !holds(start, start + length, replacement)) {
            // Half done: put the second piece back (when it is really gone; asked where it was, as
            // this application's inserts land `p - end` away), then take the new text out.
            if (holds(start, p, before) && holds(p, p + length, replacement) &&
                !holds(p + length, p + length + afterLength, after) && operations.insert(end + length, after) &&
                bothStand()) {
                operations.remove(p, p + length);
            }
            return std::nullopt;
        }
        newStart = start;
    }
    return newStart + length;
}

} // namespace brevilox
