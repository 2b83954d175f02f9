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
        {"password", ATSPI_ROLE_PASSWORD_TEXT, {ATSPI_STATE_MULTI_LINE}, Role::passwordField, false},
        {"line edit", ATSPI_ROLE_TEXT, {}, Role::textField, true},
        {"text edit", ATSPI_ROLE_TEXT, {ATSPI_STATE_MULTI_LINE}, Role::textArea, true},
        {"GTK entry", ATSPI_ROLE_ENTRY, {ATSPI_STATE_EDITABLE}, Role::textField, true},
        {"terminal", ATSPI_ROLE_TERMINAL, {}, Role::textArea, false},
        {"editable paragraph", ATSPI_ROLE_PARAGRAPH, {ATSPI_STATE_EDITABLE}, Role::textArea, true},
        {"static paragraph", ATSPI_ROLE_PARAGRAPH, {}, Role::other, true},
        {"combo box", ATSPI_ROLE_COMBO_BOX, {}, Role::comboBox, false},
        {"web document", ATSPI_ROLE_DOCUMENT_WEB, {ATSPI_STATE_EDITABLE}, Role::other, false},
        {"button", ATSPI_ROLE_PUSH_BUTTON, {}, Role::other, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        const Role role = AtspiRoleMap::map(c.role, [&](AtspiStateType state) {
            asked = true;
            return c.states.count(state) > 0;
        });
        EXPECT_EQ(role, c.expected);
        EXPECT_EQ(asked, c.asksStates);
    }
}
