/*
 * Turns AT-SPI roles into the capture logic's roles. roleOf answers map's state questions from the
 * element's stored facts, so no message goes to the application.
 */
#include "platform/linux/AtspiRoleMap.h"

#include "platform/linux/AtspiElement.h"

namespace brevilox {

using Role = Accessibility::Role;

Role AtspiRoleMap::map(AtspiRole role, const std::function<bool(AtspiStateType)> &hasState)
{
    switch (role) {
    case ATSPI_ROLE_PASSWORD_TEXT:
        return Role::PasswordField;
    case ATSPI_ROLE_TEXT: // Qt's line edits and text edits alike; only the latter say multi-line
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_AUTOCOMPLETE:
    case ATSPI_ROLE_SPIN_BUTTON:
        // For example, an ENTRY with MULTI_LINE becomes a TextArea, and without it a TextField.
        return hasState(ATSPI_STATE_MULTI_LINE) ? Role::TextArea : Role::TextField;
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_EMAIL:
    case ATSPI_ROLE_TERMINAL:
        return Role::TextArea;
    case ATSPI_ROLE_PARAGRAPH: // pieces of a rich-text editor when editable
    case ATSPI_ROLE_HEADING:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_BLOCK_QUOTE:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_CAPTION:
        // These roles count as text areas only when they are editable; otherwise they are Other.
        return hasState(ATSPI_STATE_EDITABLE) ? Role::TextArea : Role::Other;
    case ATSPI_ROLE_COMBO_BOX:
        return Role::ComboBox;
    default:
        return Role::Other;
    }
}

Role AtspiRoleMap::roleOf(const AtspiElement &element)
{
    const std::optional<AtspiRole> role = element.role();
    // An unreadable role gives Unknown, which is kept apart from Other.
    if (!role) {
        return Role::Unknown;
    }
    return map(*role, [&element](AtspiStateType state) { return element.hasState(state); });
}

} // namespace brevilox
