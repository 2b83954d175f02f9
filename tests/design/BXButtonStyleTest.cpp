/*
 * Table tests for BXButtonStyle, which maps a button type and its flags to insets, colours and
 * opacity without any widget. The constructor arguments, as used here, are type, leading icon,
 * trailing icon, disabled look and large. Colour expectations come from BXColor tokens resolved
 * for light and dark, so the style is checked against tokens rather than literal values.
 */
#include "design/BXButtonStyle.h"

#include "design/BXColor.h"

#include <gtest/gtest.h>

namespace brevilox {
namespace {

using T = BXButtonType;

struct InsetCase {
    T type;
    bool large, leading, trailing;
    // The other two margins are top and bottom, in QMarginsF's left, top, right, bottom order.
    QMarginsF insets; // left = leading, right = trailing
};

// Small buttons use 12 horizontally and 7.5 vertically. A leading or trailing icon narrows only
// its own side to 8. A large tertiary button uses 16 all round, while a large neutral button with
// both icons keeps 12 at the sides.
TEST(BXButtonStyleTest, InsetsByTypeSizeAndIcons)
{
    const InsetCase cases[] = {
        {T::Secondary, false, false, false, QMarginsF(12, 7.5, 12, 7.5)},
        {T::Secondary, false, true, false, QMarginsF(8, 7.5, 12, 7.5)},
        {T::Primary, false, false, true, QMarginsF(12, 7.5, 8, 7.5)},
        {T::Tertiary, true, false, false, QMarginsF(16, 16, 16, 16)},
        {T::Neutral, true, true, true, QMarginsF(12, 16, 12, 16)},
        // A text button sits flush with its frame, in either size.
        {T::Text, false, true, true, QMarginsF(0, 8, 0, 8)},
        {T::Text, true, false, false, QMarginsF(0, 8, 0, 8)},
    };
    for (const auto &c : cases) {
        const BXButtonStyle style{c.type, c.leading, c.trailing, false, c.large};
        // The streamed values name the failing row.
        EXPECT_EQ(style.insets(), c.insets) << int(c.type) << c.large << c.leading << c.trailing;
    }
}

struct ColourCase {
    T type;
    // Accessor pointers let the table name tokens, each resolved per appearance inside the loop.
    const BXColor &(*background)();
    const BXColor &(*backgroundPressed)();
    const BXColor &(*label)();
    qreal pressedOpacity;
};

TEST(BXButtonStyleTest, EnabledColoursAndPressFeedbackByType)
{
    const ColourCase cases[] = {
        {T::Primary, &BXColor::accentYellow, &BXColor::accentYellow, &BXColor::navy, 0.65},
        {T::Secondary, &BXColor::fillSecondary, &BXColor::fillSecondaryPressed, &BXColor::white, 1.0},
        {T::Neutral, &BXColor::fillNeutral, &BXColor::fillNeutralPressed, &BXColor::textPrimary, 1.0},
        {T::Tertiary, &BXColor::fillTertiary, &BXColor::fillTertiaryPressed, &BXColor::textPrimary, 1.0},
        {T::Text, &BXColor::white, &BXColor::white, &BXColor::linkBlue, 0.65},
    };
    for (const auto &c : cases) {
        const BXButtonStyle style{c.type, false, false, false, false};
        for (const bool dark : {false, true}) {
            EXPECT_EQ(style.background(false, dark), c.background().resolved(dark)) << int(c.type);
            EXPECT_EQ(style.background(true, dark), c.backgroundPressed().resolved(dark)) << int(c.type);
            EXPECT_EQ(style.labelColor(dark), c.label().resolved(dark)) << int(c.type);
        }
        // Unpressed opacity is 1 for every type. Pressing dims only the types whose row says 0.65.
        EXPECT_EQ(style.opacity(false), 1.0);
        EXPECT_EQ(style.opacity(true), c.pressedOpacity) << int(c.type);
    }
    // The pressed foreground (for what has no colour of its own) of the primary and text types.
    EXPECT_EQ(BXButtonStyle{T::Primary}.foreground(true, false), BXColor::navyPressed().light());
    EXPECT_EQ(BXButtonStyle{T::Text}.foreground(true, false), BXColor::fillTertiaryPressed().light());
}

// With the disabled look, pressed and unpressed give the same background. Four types share the
// tertiary-pressed fill and the tertiary label, while neutral keeps its own fill at alpha 0.4 with
// a grey label.
TEST(BXButtonStyleTest, DisabledLookIgnoresThePress)
{
    for (const T type : {T::Primary, T::Secondary, T::Tertiary, T::Text}) {
        const BXButtonStyle style{type, false, false, true, false};
        for (const bool pressed : {false, true}) {
            EXPECT_EQ(style.background(pressed, false), BXColor::fillTertiaryPressed().light());
            EXPECT_EQ(style.labelColor(false), BXColor::fillTertiary().light());
        }
    }
    const BXButtonStyle neutral{T::Neutral, false, false, true, false};
    QColor expected = BXColor::fillNeutral().light();
    expected.setAlphaF(0.4f);
    EXPECT_EQ(neutral.background(true, false), expected);
    EXPECT_EQ(neutral.labelColor(false), BXColor::grey().light());
    // In dark mode the neutral fill is already white at 0.1: at 0.4 it is white at 0.04.
    EXPECT_NEAR(neutral.background(false, true).alphaF(), 0.04, 0.002);
    // The primary button still dims when pressed with the disabled look.
    EXPECT_EQ((BXButtonStyle{T::Primary, false, false, true, false}.opacity(true)), 0.65);
}

} // namespace
} // namespace brevilox
