#include "capture/LogoView.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace brevilox;

TEST(LogoViewTest, CornerRadiusIsAFixedShareOfTheSize)
{
    EXPECT_DOUBLE_EQ(LogoView(20).cornerRadius(), 4.5);
    EXPECT_DOUBLE_EQ(LogoView(16).cornerRadius(), 3.6);
    EXPECT_EQ(LogoView(16).size(), QSize(16, 16));
}

// The logo is drawn stretched over its square and nothing is drawn outside the rounded clip.
TEST(LogoViewTest, DrawsTheLogoInsideTheRoundedSquare)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        LogoView::draw(painter, QPointF(10, 10), 20);
    }
    EXPECT_GT(qAlpha(image.pixel(20, 20)), 200); // the middle of the logo
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);     // outside the square
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);   // the cut corner

    const QPainterPath clip = LogoView::clipPath(QPointF(10, 10), 20);
    EXPECT_EQ(clip.boundingRect(), QRectF(10, 10, 20, 20));
    EXPECT_FALSE(clip.contains(QPointF(10.5, 10.5)));
    EXPECT_TRUE(clip.contains(QPointF(10.5, 20)));
}
