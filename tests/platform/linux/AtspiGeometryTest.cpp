#include "platform/linux/AtspiGeometry.h"

#include <gtest/gtest.h>

using namespace brevilox;

TEST(AtspiGeometry, AnAnswerIsARectangleUnlessItSaysNone)
{
    struct Case {
        AtspiRect answer;
        bool isRectangle;
    };
    for (const Case &c : {
             Case{{10, 20, 30, 40}, true},
             Case{{5, 5, 0, 0}, true},   // a caret: empty, but somewhere
             Case{{0, 0, 12, 24}, true}, // text at the very corner of the screen
             Case{{0, 0, 0, 0}, false},  // what browsers answer before the text is laid out
             Case{{-1, -1, -1, -1}, false},
             Case{{10, 20, -1, 40}, false},
         }) {
        SCOPED_TRACE(testing::Message() << c.answer.x << "," << c.answer.y << " " << c.answer.width << "x"
                                        << c.answer.height);
        const std::optional<QRectF> rect = AtspiGeometry::fromAnswer(&c.answer);
        EXPECT_EQ(rect.has_value(), c.isRectangle);
        if (rect) {
            EXPECT_EQ(*rect, QRectF(c.answer.x, c.answer.y, c.answer.width, c.answer.height));
        }
    }
    EXPECT_FALSE(AtspiGeometry::fromAnswer(nullptr));
}
