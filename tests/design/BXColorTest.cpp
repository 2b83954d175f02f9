/*
 * Tests BXColor tokens. Each accessor returns one static token holding a light and a dark colour.
 * A token can be resolved from a bool, from a palette's window colour, or from a widget's own
 * palette. Tables compare tokens against literal RGBA values in both appearances.
 */
#include "design/BXColor.h"

#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace brevilox {
namespace {

// Only the Window role is set, because that is the colour appearance detection reads.
QPalette paletteWithWindow(const QColor &window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

struct AdaptiveCase {
    const char *name;
    const BXColor &(*token)();
    QColor light;
    QColor dark;
};

// Alpha defaults to 1 so opaque table rows can leave it out.
QColor rgba(int r, int g, int b, qreal alpha = 1.0)
{
    QColor color(r, g, b);
    color.setAlphaF(float(alpha));
    return color;
}

// Several dark values are white with partial alpha, so those fills are translucent over whatever
// lies beneath.
TEST(BXColorTest, AdaptiveTokensCarryTheirLightAndDarkValues)
{
    const AdaptiveCase cases[] = {
        {"textPrimary", &BXColor::textPrimary, rgba(0x02, 0x04, 0x3E), rgba(255, 255, 255)},
        {"textSecondary", &BXColor::textSecondary, rgba(0x38, 0x39, 0x54), rgba(0xC2, 0xC4, 0xD4)},
        {"fillTertiary", &BXColor::fillTertiary, rgba(0xE2, 0xE5, 0xEC), rgba(255, 255, 255, 0.3)},
        {"fillTertiaryPressed", &BXColor::fillTertiaryPressed, rgba(0xC8, 0xCE, 0xDB), rgba(255, 255, 255, 0.16)},
        {"textMuted", &BXColor::textMuted, rgba(0x02, 0x04, 0x3E), rgba(255, 255, 255, 0.45)},
        {"fillOnAccent", &BXColor::fillOnAccent, rgba(255, 255, 255), rgba(255, 255, 255, 0.3)},
        {"fillNeutral", &BXColor::fillNeutral, rgba(0xAB, 0xB1, 0xBA), rgba(255, 255, 255, 0.1)},
        {"fillNeutralPressed", &BXColor::fillNeutralPressed, rgba(255, 255, 255), rgba(255, 255, 255, 0.3)},
        {"fillSecondary", &BXColor::fillSecondary, rgba(0x02, 0x04, 0x3E), rgba(0x34, 0x38, 0x82)},
        {"fillSecondaryPressed", &BXColor::fillSecondaryPressed, rgba(0x38, 0x39, 0x54), rgba(0x4A, 0x4E, 0x9E)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.token().resolved(false), c.light) << c.name;
        EXPECT_EQ(c.token().resolved(true), c.dark) << c.name;
    }
}

TEST(BXColorTest, FixedTokensAreTheSameInBothAppearances)
{
    const std::pair<const BXColor &(*)(), QColor> cases[] = {
        {&BXColor::navy, rgba(0x02, 0x04, 0x3E)},        {&BXColor::navyPressed, rgba(0x38, 0x39, 0x54)},
        {&BXColor::toastBackground, rgba(0x38, 0x39, 0x54)}, {&BXColor::white, rgba(255, 255, 255)},
        {&BXColor::grey, rgba(0xA6, 0xA7, 0xBA)},        {&BXColor::background, rgba(0xF4, 0xF7, 0xFB)},
        {&BXColor::accentYellow, rgba(0xFF, 0xCB, 0x1B)}, {&BXColor::linkBlue, rgba(0x25, 0x68, 0xD9)},
        {&BXColor::successGreen, rgba(0x08, 0xB6, 0x63)},
    };
    // Resolving with either flag must give the same colour.
    for (const auto &[token, value] : cases) {
        EXPECT_EQ(token().resolved(false), value);
        EXPECT_EQ(token().resolved(true), value);
    }
}

// Equal addresses prove the accessor returns one shared instance rather than a fresh token.
TEST(BXColorTest, EachTokenIsBuiltOnce)
{
    EXPECT_EQ(&BXColor::fillTertiary(), &BXColor::fillTertiary());
    // Tokens with equal values stay distinct tokens.
    EXPECT_NE(&BXColor::navyPressed(), &BXColor::toastBackground());
}

// Appearance follows the window colour's lightness rather than any single channel.
TEST(BXColorTest, ResolvesByTheWindowLightnessOfThePalette)
{
    const auto &token = BXColor::textSecondary();
    EXPECT_EQ(token.resolved(paletteWithWindow(QColor(0xEC, 0xEC, 0xEC))), token.light());
    EXPECT_EQ(token.resolved(paletteWithWindow(QColor(0x1E, 0x1E, 0x1E))), token.dark());
    // A dark but saturated window still counts as dark; a pale one as light.
    EXPECT_TRUE(BXColor::isDarkAppearance(paletteWithWindow(QColor(0x10, 0x20, 0x60))));
    EXPECT_FALSE(BXColor::isDarkAppearance(paletteWithWindow(QColor(0xF4, 0xF7, 0xFB))));

    // A widget resolves against its own palette, so a window forced light stays light.
    QWidget widget;
    widget.setPalette(paletteWithWindow(Qt::black));
    // Resolving by widget reads that widget's palette, not the application palette.
    EXPECT_EQ(token.resolved(&widget), token.dark());
    widget.setPalette(paletteWithWindow(Qt::white));
    EXPECT_EQ(token.resolved(&widget), token.light());
}

} // namespace
} // namespace brevilox
