#include "platform/linux/AtspiTextAccess.h"

#include "base/LogCategories.h"
#include "platform/linux/AtspiElement.h"
#include "platform/linux/AtspiStates.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/SelectionReplacement.h"

#include <QElapsedTimer>

#include <algorithm>

namespace brevilox {

using Selection = AtspiTextAccess::Selection;

namespace {

// The character AT-SPI puts in an object's text where a child object sits (in the Basic
// Multilingual Plane: one UTF-16 unit, never part of a surrogate pair).
constexpr QChar embeddedObjectCharacter(0xFFFC);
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

bool holdsWholeText(AtspiRole role);

std::optional<Selection> caretOf(AtspiText *text)
{
    g_autoptr(GError) error = nullptr;
    const gint caret = atspi_text_get_caret_offset(text, &error);
    if (error || caret < 0) {
        return std::nullopt;
    }
    return Selection{caret, caret, 0};
}

// `several`: whether the object may hold more than one selection (documents may; a field or an
// editor holds one at most, and then the count is not asked: one message less per capture).
std::optional<Selection> selectionOf(AtspiText *text, bool several)
{
    g_autoptr(GError) error = nullptr;
    gint count = 1;
    if (several) {
        count = atspi_text_get_n_selections(text, &error);
        if (error) {
            return std::nullopt;
        }
        if (count <= 0) {
            return caretOf(text);
        }
    }
    g_autofree AtspiRange *range = atspi_text_get_selection(text, 0, &error);
    if (!several && (error || !range || range->start_offset == range->end_offset)) {
        return caretOf(text); // nothing selected (toolkits answer an empty range or an error)
    }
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
    const std::optional<Selection> selection = selectionOf(text.get(), true);
    if (!selection || selection->start == selection->end) {
        return false;
    }
    if (offset > 0) {
        return selection->start == 0;
    }
    return selection->end == characterCount(text.get());
}

// Roles whose object holds its whole text: a selection in it never continues into a neighbour.
bool holdsWholeText(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_SPIN_BUTTON:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_AUTOCOMPLETE:
    case ATSPI_ROLE_TERMINAL:
        return true;
    default:
        return false;
    }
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

bool mayHoldSeveral(AtspiElement &element)
{
    const std::optional<AtspiRole> role = element.role();
    return !role || !holdsWholeText(*role);
}

} // namespace

std::optional<Selection> AtspiTextAccess::selection(AtspiElement &element)
{
    const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(element.accessible()));
    if (!text) {
        return std::nullopt;
    }
    return selectionOf(text.get(), mayHoldSeveral(element));
}

std::optional<QString> AtspiTextAccess::selectedText(AtspiElement &element)
{
    AtspiAccessible *accessible = element.accessible();
    const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text) {
        return std::nullopt;
    }
    const std::optional<Selection> selection = selectionOf(text.get(), mayHoldSeveral(element));
    if (!selection) {
        return std::nullopt;
    }
    if (selection->start == selection->end) {
        return QString();
    }
    if (selection->count > 1) {
        qCDebug(lcPlatform) << "accessibility: several selections in one element, none read";
        return std::nullopt;
    }
    const std::optional<QString> selected = textBetween(text.get(), selection->start, selection->end);
    if (!selected || selected->contains(embeddedObjectCharacter)) {
        qCDebug(lcPlatform) << "accessibility: the selection" << (selected ? "holds embedded objects" : "cannot be read");
        return std::nullopt;
    }
    // A text field or editor is its own world; in a document, look at the neighbours across the
    // edges the selection touches.
    const std::optional<AtspiRole> role = element.role();
    if (!role || !holdsWholeText(*role)) {
        const std::optional<int> characters = characterCount(text.get());
        if ((selection->start == 0 && neighbourContinuesSelection(accessible, -1)) ||
            (selection->end == characters && neighbourContinuesSelection(accessible, +1))) {
            qCDebug(lcPlatform) << "accessibility: the selection spans several objects, none read";
            return std::nullopt;
        }
    }
    return selected;
}

std::optional<QString> AtspiTextAccess::text(AtspiElement &element)
{
    const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(element.accessible()));
    if (!text) {
        return std::nullopt;
    }
    return textBetween(text.get(), 0, -1);
}

bool AtspiTextAccess::isWritable(const AtspiElement &element)
{
    return element.facts().editableText && element.isEditable();
}

bool AtspiTextAccess::hasEditableAncestor(AtspiElement &element)
{
    g_autoptr(GError) error = nullptr;
    GObjectPtr<AtspiAccessible> current(atspi_accessible_get_parent(element.accessible(), &error));
    for (int level = 0; current && !error && level < maxAncestorLevels; ++level) {
        if (AtspiStates::isEditable(AtspiStates::read(current.get()).get())) {
            return true;
        }
        current.reset(atspi_accessible_get_parent(current.get(), &error));
    }
    return false;
}

bool AtspiTextAccess::replaceSelection(AtspiElement &element, const QString &replacement,
                                       const std::optional<QString> &expected)
{
    AtspiAccessible *accessible = element.accessible();
    const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    const GObjectPtr<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
    // The states as they are now: the field may have turned read-only since the capture.
    if (!text || !editable || !AtspiStates::isEditable(AtspiStates::read(accessible).get())) {
        qCDebug(lcPlatform) << "accessibility write: the element" << (!text || !editable ? "offers no editable text" : "is no longer editable");
        return false;
    }
    const std::optional<Selection> selection = selectionOf(text.get(), mayHoldSeveral(element));
    if (!selection || selection->count > 1) {
        qCDebug(lcPlatform) << "accessibility write: the selection" << (selection ? "is made of several pieces" : "cannot be read");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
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
    operations.count = [&] { return characterCount(text.get()); };
    const std::optional<int> caret =
        SelectionReplacement::replace(operations, selection->start, selection->end, expected, replacement);
    if (!caret) {
        qCDebug(lcPlatform) << "accessibility write: not done (selection changed, or insert, delete or read-back failed) after"
                            << clock.elapsed() << "ms";
        return false;
    }
    qCDebug(lcPlatform) << "accessibility write: done in" << clock.elapsed() << "ms";
    // The selection is gone; leave the caret after the new text, as typing it would.
    atspi_text_set_caret_offset(text.get(), *caret, nullptr);
    return true;
}

} // namespace brevilox
