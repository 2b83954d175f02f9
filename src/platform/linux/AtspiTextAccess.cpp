#include "platform/linux/AtspiTextAccess.h"

#include "platform/linux/AtspiRoleMap.h"
#include "platform/linux/AtspiStates.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/SelectionReplacement.h"

#include <algorithm>

namespace brevilox {

using Selection = AtspiTextAccess::Selection;

namespace {

// The character AT-SPI puts in an object's text where a child object sits.
constexpr char32_t embeddedObjectCharacter = 0xFFFC;
// How far up an editable ancestor is looked for.
constexpr int maxAncestorLevels = 16;

// Takes a string libatspi handed over; absent for null.
std::optional<QString> takeString(gchar *text)
{
    g_autofree gchar *owned = text;
    if (!owned) {
        return std::nullopt;
    }
    return QString::fromUtf8(owned);
}

std::optional<QString> textBetween(AtspiText *text, int start, int end)
{
    g_autoptr(GError) error = nullptr;
    std::optional<QString> piece = takeString(atspi_text_get_text(text, start, end, &error));
    if (error) {
        return std::nullopt;
    }
    return piece;
}

std::optional<int> characterCount(AtspiText *text)
{
    g_autoptr(GError) error = nullptr;
    const gint characters = atspi_text_get_character_count(text, &error);
    if (error) {
        return std::nullopt;
    }
    return characters;
}

std::optional<Selection> selectionOf(AtspiText *text)
{
    g_autoptr(GError) error = nullptr;
    const gint count = atspi_text_get_n_selections(text, &error);
    if (error) {
        return std::nullopt;
    }
    if (count <= 0) {
        const gint caret = atspi_text_get_caret_offset(text, &error);
        if (error || caret < 0) {
            return std::nullopt;
        }
        return Selection{caret, caret, 0};
    }
    g_autofree AtspiRange *range = atspi_text_get_selection(text, 0, &error);
    if (error || !range) {
        return std::nullopt;
    }
    const Selection selection{std::min(range->start_offset, range->end_offset),
                              std::max(range->start_offset, range->end_offset), count};
    if (selection.start < 0) {
        return std::nullopt;
    }
    return selection;
}

// Whether a neighbouring object carries on the selection across the shared edge: the selection
// then spans several objects, and this object's text holds only a piece of it.
bool neighbourContinuesSelection(AtspiAccessible *accessible, int offset)
{
    const GObjectPtr<AtspiAccessible> parent(atspi_accessible_get_parent(accessible, nullptr));
    const gint index = atspi_accessible_get_index_in_parent(accessible, nullptr);
    if (!parent || index < 0) {
        return false;
    }
    const GObjectPtr<AtspiAccessible> neighbour(atspi_accessible_get_child_at_index(parent.get(), index + offset, nullptr));
    if (!neighbour) {
        return false;
    }
    const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(neighbour.get()));
    if (!text) {
        return false;
    }
    const std::optional<Selection> selection = selectionOf(text.get());
    if (!selection || selection->start == selection->end) {
        return false;
    }
    if (offset > 0) {
        return selection->start == 0;
    }
    return selection->end == characterCount(text.get());
}

// Qt departs from AT-SPI's units: its offsets and the length argument of an insert count UTF-16
// units, where the protocol (and GTK through ATK) count characters and the insert length in UTF-8
// bytes. Qt cuts or pads inserted text to the length given, so the wrong unit appends NULs.
bool countsUtf16(AtspiAccessible *accessible)
{
    // The toolkit is a property of the application object (Qt answers nowhere else).
    const GObjectPtr<AtspiAccessible> application(atspi_accessible_get_application(accessible, nullptr));
    const std::optional<QString> toolkit =
        application ? takeString(atspi_accessible_get_toolkit_name(application.get(), nullptr)) : std::nullopt;
    return toolkit && toolkit->startsWith(QLatin1String("Qt"), Qt::CaseInsensitive);
}

} // namespace

std::optional<Selection> AtspiTextAccess::selection(AtspiAccessible *accessible)
{
    const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text) {
        return std::nullopt;
    }
    return selectionOf(text.get());
}

std::optional<QString> AtspiTextAccess::selectedText(AtspiAccessible *accessible)
{
    const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text) {
        return std::nullopt;
    }
    const std::optional<Selection> selection = selectionOf(text.get());
    if (!selection) {
        return std::nullopt;
    }
    if (selection->start == selection->end) {
        return QString();
    }
    if (selection->count > 1) {
        return std::nullopt;
    }
    const std::optional<QString> selected = textBetween(text.get(), selection->start, selection->end);
    if (!selected || selected->toUcs4().contains(embeddedObjectCharacter)) {
        return std::nullopt;
    }
    // A single-line field is its own world; in a document, look at the neighbours across the edges
    // the selection touches.
    if (AtspiRoleMap::roleOf(accessible) != Accessibility::Role::textField) {
        const std::optional<int> characters = characterCount(text.get());
        if ((selection->start == 0 && neighbourContinuesSelection(accessible, -1)) ||
            (selection->end == characters && neighbourContinuesSelection(accessible, +1))) {
            return std::nullopt;
        }
    }
    return selected;
}

std::optional<QString> AtspiTextAccess::text(AtspiAccessible *accessible)
{
    const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text) {
        return std::nullopt;
    }
    return textBetween(text.get(), 0, -1);
}

bool AtspiTextAccess::isWritable(AtspiAccessible *accessible)
{
    const GObjectPtr<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
    return editable && AtspiStates::isEditable(accessible);
}

bool AtspiTextAccess::hasEditableAncestor(AtspiAccessible *accessible)
{
    g_autoptr(GError) error = nullptr;
    GObjectPtr<AtspiAccessible> current(atspi_accessible_get_parent(accessible, &error));
    for (int level = 0; current && !error && level < maxAncestorLevels; ++level) {
        if (AtspiStates::isEditable(current.get())) {
            return true;
        }
        current.reset(atspi_accessible_get_parent(current.get(), &error));
    }
    return false;
}

bool AtspiTextAccess::replaceSelection(AtspiAccessible *accessible, const QString &replacement,
                                       const std::optional<QString> &expected)
{
    const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    const GObjectPtr<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
    if (!text || !editable || !AtspiStates::isEditable(accessible)) {
        return false;
    }
    const std::optional<Selection> selection = selectionOf(text.get());
    if (!selection || selection->count > 1) {
        return false;
    }
    const bool utf16 = countsUtf16(accessible);
    // Without a selection, the write goes in at the caret (as typing would).
    SelectionReplacement::Operations operations{
        [&](int start, int end) { return textBetween(text.get(), start, end); },
        [&](int position, const QString &inserted) {
            const QByteArray utf8 = inserted.toUtf8();
            const auto length = static_cast<gint>(utf16 ? inserted.size() : utf8.size());
            g_autoptr(GError) error = nullptr;
            return atspi_editable_text_insert_text(editable.get(), position, utf8.constData(), length, &error) &&
                   !error;
        },
        [&](int start, int end) {
            g_autoptr(GError) error = nullptr;
            return atspi_editable_text_delete_text(editable.get(), start, end, &error) && !error;
        },
    };
    if (utf16) {
        operations.length = [](const QString &t) { return static_cast<int>(t.size()); };
    }
    const std::optional<int> caret =
        SelectionReplacement::replace(operations, selection->start, selection->end, expected, replacement);
    if (!caret) {
        return false;
    }
    // The selection is gone; leave the caret after the new text, as typing it would.
    atspi_text_set_caret_offset(text.get(), *caret, nullptr);
    return true;
}

} // namespace brevilox
