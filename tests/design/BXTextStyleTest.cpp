#include "design/BXTextStyle.h"

#include <gtest/gtest.h>

namespace brevilox {
namespace {

TEST(BXTextStyleTest, FontsUsePixelSizesAndSystemWeights)
{
    const QFont medium = bxFont(BXTextStyle::bodyM, BXTextWeight::medium);
    EXPECT_EQ(medium.pixelSize(), 14);
    EXPECT_EQ(medium.weight(), QFont::Medium);
    EXPECT_EQ(bxFont(BXTextStyle::headingXL, BXTextWeight::bolder).pixelSize(), 48);
    EXPECT_EQ(bxFont(BXTextStyle::headingXL, BXTextWeight::bolder).weight(), QFont::DemiBold);
    EXPECT_EQ(bxFont(BXTextStyle::bodyS, BXTextWeight::regular).weight(), QFont::Normal);
    EXPECT_EQ(bxFont(BXTextStyle::bodyS, BXTextWeight::regular).pixelSize(), 12);
}

} // namespace
} // namespace brevilox
