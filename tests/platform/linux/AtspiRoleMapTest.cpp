/*
 * Checks, case by case, that AtspiRoleMap::map turns an AT-SPI role into the role capture tells
 * apart, and that it asks for a state only where a state changes the answer.
 */
#include "platform/linux/AtspiRoleMap.h"

#include <gtest/gtest.h>

#include <set>

using namespace brevilox;
using Role = Accessibility::Role;

TEST(AtspiRoleMapTest, MapsTheRolesCaptureTellsApartAndAsksStatesOnlyWhereTheyDecide)
{
    struct Case {
        const char *name;
        AtspiRole role;
        std::set<AtspiStateType> states;
        Role expected;
        bool asksStates;
    };
    const Case cases[] = {
        {"password", ATSPI_ROLE_PASSWORD_TEXT, {ATSPI_STATE_MULTI_LINE}, Role::PasswordField, false},
        {"line edit", ATSPI_ROLE_TEXT, {}, Role::TextField, true},
        {"text edit", ATSPI_ROLE_TEXT, {ATSPI_STATE_MULTI_LINE}, Role::TextArea, true},
        {"GTK entry", ATSPI_ROLE_ENTRY, {ATSPI_STATE_EDITABLE}, Role::TextField, true},
        {"terminal", ATSPI_ROLE_TERMINAL, {}, Role::TextArea, false},
        {"editable paragraph", ATSPI_ROLE_PARAGRAPH, {ATSPI_STATE_EDITABLE}, Role::TextArea, true},
        {"static paragraph", ATSPI_ROLE_PARAGRAPH, {}, Role::Other, true},
        {"combo box", ATSPI_ROLE_COMBO_BOX, {}, Role::ComboBox, false},
        {"web document", ATSPI_ROLE_DOCUMENT_WEB, {ATSPI_STATE_EDITABLE}, Role::Other, false},
        {"button", ATSPI_ROLE_PUSH_BUTTON, {}, Role::Other, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        // The callback is map's only way to learn states. It answers from the case's set and
        // records that it was asked, so a role settled by itself must leave asked false, such as a
        // password field listed with MULTI_LINE.
        const Role role = AtspiRoleMap::map(c.role, [&](AtspiStateType state) {
            asked = true;
            return c.states.count(state) > 0;
        });
        EXPECT_EQ(role, c.expected);
        EXPECT_EQ(asked, c.asksStates);
    }
}
