/*
 * Tests BXFlowLayout, which packs items left to right into rows. It wraps when the next item plus
 * spacing would pass the width, and each row is as tall as its tallest item. The static
 * sizeThatFits and place hold the arithmetic, called here with 8 horizontal and 6 vertical
 * spacing. The QLayout subclass applies the same rules to heightForWidth and geometry, skipping
 * hidden widgets.
 */
#include "design/BXFlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace brevilox {
namespace {

struct FitCase {
    const char *name;
    QList<QSize> sizes;
    std::optional<int> width;
    QSize expected;
};

// 40 + 8 + 40 = 88 fits in 100, but adding 8 + 40 gives 136, so the third item wraps. 40 + 8 + 52
// = 100 fits exactly, while 53 makes 101 and wraps. With no width, everything stays on one row,
// 136 wide.
TEST(BXFlowLayoutTest, SizeThatFits)
{
    const FitCase cases[] = {
        {"two share a row, the third wraps", {{40, 20}, {40, 20}, {40, 20}}, 100, {88, 20 + 6 + 20}},
        {"a child exactly filling the row stays", {{40, 20}, {52, 20}}, 100, {100, 20}},
        {"one pixel more wraps", {{40, 20}, {53, 20}}, 100, {53, 46}},
        {"a single wide child overflows on its own row", {{150, 20}}, 100, {150, 20}},
        {"a wide child after another gets its own row", {{30, 20}, {150, 20}, {30, 20}}, 100, {150, 20 + 6 + 20 + 6 + 20}},
        {"unspecified width: one row", {{40, 20}, {40, 20}, {40, 20}}, std::nullopt, {136, 20}},
        {"rows as tall as their tallest child", {{40, 10}, {40, 30}, {40, 12}}, 90, {88, 30 + 6 + 12}},
        {"no children", {}, 100, {0, 0}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BXFlowLayout::sizeThatFits(c.sizes, c.width, 8, 6), c.expected) << c.name;
    }
}

// Rows start at the bounds origin (5, 7). The second item sits at x = 5 + 40 + 8 = 53. Row two
// starts at y = 7 + 30 + 6 = 43, and row three at 43 + 12 + 6 = 61.
TEST(BXFlowLayoutTest, PlacesRowsTopAlignedFromTheBoundsOrigin)
{
    const QList<QRect> frames =
        BXFlowLayout::place({{40, 10}, {40, 30}, {40, 12}, {150, 20}}, QRect(5, 7, 100, 500), 8, 6);
    const QList<QRect> expected = {
        QRect(5, 7, 40, 10), QRect(53, 7, 40, 30),  // 40 + 8 + 40 = 88 fits in 100
        QRect(5, 43, 40, 12),                       // the next row starts below the tallest (30) + 6
        QRect(5, 61, 150, 20),                      // overflows on a row of its own
    };
    EXPECT_EQ(frames, expected);
}

TEST(BXFlowLayoutTest, LaysOutWidgetsWithHeightForWidth)
{
    QWidget container;
    // The container becomes the layout's parent and owns it, along with the chips.
    auto *layout = new BXFlowLayout(8, 6, &container);
    QList<QWidget *> chips;
    for (int i = 0; i < 3; ++i) {
        auto *chip = new QWidget(&container);
        chip->setFixedSize(40, 20);
        layout->addWidget(chip);
        chips.append(chip);
    }
    auto *hidden = new QWidget(&container);
    hidden->setFixedSize(500, 500);
    layout->addWidget(hidden);
    // At 500 by 500 the hidden widget would change every figure below if it were counted.
    hidden->hide();

    EXPECT_TRUE(layout->hasHeightForWidth());
    // At 100 two chips share a row: 20 + 6 + 20 = 46. At 200 all three fit in one row of height
    // 20.
    EXPECT_EQ(layout->heightForWidth(100), 46);
    EXPECT_EQ(layout->heightForWidth(200), 20);
    EXPECT_EQ(layout->sizeHint(), QSize(136, 20));
    // The minimum is the widest single item with one row's height.
    EXPECT_EQ(layout->minimumSize(), QSize(40, 20));

    layout->setGeometry(QRect(0, 0, 100, 46));
    EXPECT_EQ(chips.at(0)->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(chips.at(1)->geometry(), QRect(48, 0, 40, 20));
    EXPECT_EQ(chips.at(2)->geometry(), QRect(0, 26, 40, 20));

    // Margins are kept around the rows.
    layout->setContentsMargins(10, 10, 10, 10);
    // Margins of 10 on each side leave 100 for the rows, which gives 46, plus the 20 of top and
    // bottom margin.
    EXPECT_EQ(layout->heightForWidth(120), 46 + 20);
}

} // namespace
} // namespace brevilox
