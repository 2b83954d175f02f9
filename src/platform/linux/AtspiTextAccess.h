#pragma once

#include <QString>

#include <atspi/atspi.h>

#include <optional>

namespace brevilox {

class AtspiElement;

// Reads and writes of an accessible's text and selection, through AT-SPI's Text and EditableText
// interfaces. Offsets are the application's own (Qt: UTF-16 units; GTK: characters). Every call
// runs on the AT-SPI thread; any failure answers absent or false.
class AtspiTextAccess {
public:
    // The first selection of a text object as [start, end), or the caret as an empty range.
    struct Selection {
        int start = 0;
        int end = 0;
        int count = 0; // how many separate selections the object reports
    };

    static std::optional<Selection> selection(AtspiElement &element);
    // The selected text, "" when nothing is selected, absent when it cannot be read or is only a
    // piece of a selection that spans several objects (the caller then falls back to copying).
    static std::optional<QString> selectedText(AtspiElement &element);
    // The whole text.
    static std::optional<QString> text(AtspiElement &element);

    // Whether the element's text can be written: it offers EditableText, is editable and not
    // read-only (as its states were first read). Any thread.
    static bool isWritable(const AtspiElement &element);
    // Whether an ancestor (within a few levels) is editable, so that text inside rich editors
    // counts as editable too.
    static bool hasEditableAncestor(AtspiElement &element);

    // Replaces the single selection (or inserts at the caret) with `replacement`, only while the
    // selection holds `expected` when given; leaves the caret after the new text. All or nothing:
    // true when the field holds the replacement, false when it holds what it held before (or,
    // when even that cannot be restored, when the write cannot be seen through).
    static bool replaceSelection(AtspiElement &element, const QString &replacement,
                                 const std::optional<QString> &expected);
};

} // namespace brevilox
