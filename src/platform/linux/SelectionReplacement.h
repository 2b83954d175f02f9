#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace brevilox {

// Replaces a range of another application's editable text through three primitive calls, in an
// order that never loses the user's text: the new text is inserted after the old range first, read
// back (applications' offsets can be one or two off, so it is looked for around where it should
// be), and only then is the old range deleted. All or nothing: when the delete fails (or is
// reported done and did nothing), the inserted text is taken out again.
class SelectionReplacement {
public:
    struct Operations {
        // The text between two offsets; absent when it cannot be read.
        std::function<std::optional<QString>(int start, int end)> text;
        std::function<bool(int position, const QString &text)> insert;
        std::function<bool(int start, int end)> remove;
        // How many offsets a text spans: characters (code points) by default; some toolkits count
        // UTF-16 units instead.
        std::function<int(const QString &text)> length = characterCount;
        // The length of the whole text, as offsets count; optional. With it, a delete reported done
        // is believed only when the text got shorter by as much.
        std::function<std::optional<int>()> count = nullptr;
    };

    // Replaces [start, end) with `replacement`. With `expected`, nothing is touched unless the
    // range holds exactly that text. Returns the offset just after the new text, or absent on
    // failure. A failure before the insert leaves the field untouched; a failure after it takes the
    // new text out again, so the field holds what it held. Only an insert that cannot be found, or
    // a field that refuses even that undo, leaves the old text next to the new one: nothing is
    // deleted that cannot be seen.
    static std::optional<int> replace(const Operations &operations, int start, int end,
                                      const std::optional<QString> &expected, const QString &replacement);

    // The length of `text` in characters, as the accessibility bus counts them.
    static int characterCount(const QString &text);
};

} // namespace brevilox
