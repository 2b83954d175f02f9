#include "design/BXHexColor.h"

#include <gtest/gtest.h>

#include <string>

namespace brevilox {
namespace {

struct HexCase {
    const char *input;
    int red, green, blue, alpha;
};

class BXHexColorTest : public testing::TestWithParam<HexCase> {};

TEST_P(BXHexColorTest, ReadsTheStringByItsCharacterCount)
{
    const HexCase c = GetParam();
    const QColor color = hexColor(QString::fromUtf8(c.input));
    EXPECT_EQ(color, color.toRgb()); // an sRGB colour: equality also compares the colour model
    EXPECT_EQ(color.red(), c.red) << c.input;
    EXPECT_EQ(color.green(), c.green) << c.input;
    EXPECT_EQ(color.blue(), c.blue) << c.input;
    EXPECT_EQ(color.alpha(), c.alpha) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BXHexColorTest,
    testing::Values(
        HexCase{"#02043E", 0x02, 0x04, 0x3E, 255},
        HexCase{"  #02043E \n", 0x02, 0x04, 0x3E, 255},
        HexCase{"02043e", 0x02, 0x04, 0x3E, 255},
        // Two and four characters are grey, with and without alpha.
        HexCase{"#80", 0x80, 0x80, 0x80, 255},
        HexCase{"#8040", 0x80, 0x80, 0x80, 0x40},
        // Odd counts repeat the last character: not the CSS expansion of three digits.
        HexCase{"FFF", 255, 255, 255, 255},
        HexCase{"abc", 0xAB, 0xAB, 0xAB, 0xCC},
        HexCase{"#1234567", 0x12, 0x34, 0x56, 0x77},
        // More than eight characters keep the first eight.
        HexCase{"123456789A", 0x12, 0x34, 0x56, 0x78},
        // Nothing left: opaque white.
        HexCase{"", 255, 255, 255, 255},
        HexCase{"#", 255, 255, 255, 255},
        HexCase{"    ", 255, 255, 255, 255},
        // Two characters without a digit read 0: opaque black.
        HexCase{"#zz", 0, 0, 0, 255},
        // Only one "#" is removed; the scan of "#02043EE" reads nothing: transparent black.
        HexCase{"##02043E", 0, 0, 0, 0},
        // The scanner accepts a "0x" prefix while the count still picks the six-digit layout.
        HexCase{"0x1234", 0x00, 0x12, 0x34, 255},
        // The scan stops at the first non-digit; the layout stays the six-character one.
        HexCase{"12zz56", 0x00, 0x00, 0x12, 255},
        // Leading whitespace after the "#" is skipped by the scan, but counts as a character.
        HexCase{"# 1234", 0x01, 0x23, 0x44, 255}),
    [](const testing::TestParamInfo<HexCase> &info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace brevilox
