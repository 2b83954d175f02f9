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
    // Where did it land? Exactly at `end` in a well-behaved application.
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

    // The old text, now possibly shifted or split by the insert: check every piece before deleting.
    const auto holds = [&](int from, int to, const QString &piece) { return operations.text(from, to) == piece; };
    int newStart = 0;
    if (p >= end) {
        if (!holds(start, end, *old) || !operations.remove(start, end)) {
            return std::nullopt;
        }
        newStart = p - (end - start);
    } else if (p <= start) {
        if (!holds(start + length, end + length, *old) || !operations.remove(start + length, end + length)) {
            return std::nullopt;
        }
        newStart = p;
    } else {
        // Split the old text where the new one landed, counting as the application does.
        int cut = 0;
        while (cut < old->size() && operations.length(old->left(cut)) < p - start) {
            ++cut;
        }
        const QString before = old->left(cut);
        const QString after = old->mid(cut);
        if (!holds(start, p, before) || !holds(p + length, end + length, after) ||
            !operations.remove(p + length, end + length) || !operations.remove(start, p)) {
            return std::nullopt;
        }
        newStart = start;
    }
    if (!holds(newStart, newStart + length, replacement)) {
        return std::nullopt;
    }
    return newStart + length;
}

} // namespace brevilox
