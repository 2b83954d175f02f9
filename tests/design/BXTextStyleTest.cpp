/*
 * Checks that bxFont gives pixel sizes per style (BodyS 12, BodyM 14, HeadingXL 48) and maps
 * weights to QFont's, with Regular as Normal and Bolder landing on DemiBold.
 */
#include "design/BXTextStyle.h"

#include <gtest/gtest.h>

namespace brevilox {
namespace {

TEST(BXTextStyleTest, FontsUsePixelSizesAndSystemWeights)
{
    const QFont medium = bxFont(BXTextStyle::BodyM, BXTextWeight::Medium);
    EXPECT_EQ(medium.pixelSize(), 14);
    EXPECT_EQ(medium.weight(), QFont::Medium);
    EXPECT_EQ(bxFont(BXTextStyle::HeadingXL, BXTextWeight::Bolder).pixelSize(), 48);
    EXPECT_EQ(bxFont(BXTextStyle::HeadingXL, BXTextWeight::Bolder).weight(), QFont::DemiBold);
    EXPECT_EQ(bxFont(BXTextStyle::BodyS, BXTextWeight::Regular).weight(), QFont::Normal);
    EXPECT_EQ(bxFont(BXTextStyle::BodyS, BXTextWeight::Regular).pixelSize(), 12);
}

} // namespace
} // namespace brevilox
