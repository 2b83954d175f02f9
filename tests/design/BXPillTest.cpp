/*
 * Exercises the pill control through its geometry accessors, its clicked and clearClicked signals
 * and its painted pixels. The fixture's make builds a pill, counts both signals into clicks and
 * clears, and resizes it to its size hint, so layouts are measured at the natural width. Tests
 * check insets and icon places, that mouse input is split by the clear button's rectangle, that a
 * click leaves the checked state alone, that fill and border colours follow selection, and how an
 * optional maximum width limits and elides the text.
 */
#include "design/BXPill.h"

#include "design/BXColor.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace brevilox {
namespace {

class BXPillTest : public testing::Test {
protected:
    std::unique_ptr<BXPill> make(const QString &text, bool selected, bool checkbox, bool clear,
                                 std::optional<qreal> maxWidth = std::nullopt)
    {
        auto pill = std::make_unique<BXPill>(text, selected, checkbox, clear, maxWidth);
        // The lambdas capture the fixture, so each pill must be destroyed before it; the tests
        // keep pills in locals, which ensures this.
        QObject::connect(pill.get(), &BXPill::clicked, [this] { ++clicks; });
        QObject::connect(pill.get(), &BXPill::clearClicked, [this] { ++clears; });
        pill->resize(pill->sizeHint());
        return pill;
    }

    // grab() paints the widget even while hidden, so colours can be read without showing it.
    static QColor pixel(BXPill &pill, QPoint at) { return pill.grab().toImage().pixelColor(at); }

    int clicks = 0;
    int clears = 0;
};

TEST_F(BXPillTest, InsetsAndIconPlaces)
{
    auto plain = make(QStringLiteral("Formal"), false, false, false);
    EXPECT_NEAR(plain->textRect().left(), 12, 0.01);
    // One pixel of slack, because the widget's integer width comes from a fractional size hint.
    EXPECT_NEAR(plain->width() - plain->textRect().right(), 12, 1.0);
    EXPECT_TRUE(plain->clearButtonRect().isEmpty());

    auto full = make(QStringLiteral("Formal"), true, true, true);
    // A 16x16 checkmark at the 12 px inset, centred vertically: in a 28 px high pill its top is at
    // 6; the text then starts at 12 + 16 + 4 = 32.
    EXPECT_EQ(full->checkmarkRect(), QRectF(12, (full->height() - 16) / 2.0, 16, 16));
    EXPECT_NEAR(full->textRect().left(), 12 + 16 + 4, 0.01);
    EXPECT_NEAR(full->clearButtonRect().left(), full->textRect().right() + 4, 0.01);
    EXPECT_NEAR(full->width() - full->clearButtonRect().right(), 8, 1.0);
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    const qreal line = QFontMetricsF(font).height();
    // The height is the larger of the 14 px font's line and the 16 px icon, plus 5.5 above and
    // below, rounded up: a 17 px line gives ceil(17 + 11) = 28.
    EXPECT_EQ(full->height(), int(std::ceil(std::max(line, 16.0) + 2 * 5.5)));
}

TEST_F(BXPillTest, ClearButtonTakesOnlyItsOwnArea)
{
    auto pill = make(QStringLiteral("English"), false, false, true);
    pill->show();
    const QRectF clear = pill->clearButtonRect();

    QTest::mouseClick(pill.get(), Qt::LeftButton, {}, clear.center().toPoint());
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(clicks, 0);

    // The gap before the icon and the text belong to the pill.
    QTest::mouseClick(pill.get(), Qt::LeftButton, {}, QPoint(int(clear.left()) - 2, int(clear.center().y())));
    QTest::mouseClick(pill.get(), Qt::LeftButton, {}, pill->textRect().center().toPoint());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(clears, 1);

    // A press on the clear icon released elsewhere runs nothing.
    QTest::mousePress(pill.get(), Qt::LeftButton, {}, clear.center().toPoint());
    QTest::mouseRelease(pill.get(), Qt::LeftButton, {}, pill->textRect().center().toPoint());
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(clicks, 2);
}

// Selected is the checked state, and only the owner changes it: a click asks, it does not toggle.
TEST_F(BXPillTest, AClickLeavesTheCheckedStateToItsOwner)
{
    // Both starting states are tried, so the two clicks total 2 while isChecked stays at its
    // starting value each time.
    for (const bool checked : {false, true}) {
        auto pill = make(QStringLiteral("Formal"), checked, false, false);
        pill->show();
        EXPECT_TRUE(pill->isCheckable());
        QTest::mouseClick(pill.get(), Qt::LeftButton, {}, pill->textRect().center().toPoint());
        EXPECT_EQ(pill->isChecked(), checked);
    }
    EXPECT_EQ(clicks, 2);
}

TEST_F(BXPillTest, ColoursFollowTheSelection)
{
    auto unselected = make(QStringLiteral("Formal"), false, false, false);
    auto selected = make(QStringLiteral("Formal"), true, false, false);
    // x = 6 lies in the fill, before the 12 px text inset; y = 0 is the top edge, where the border
    // is.
    const QPoint inside(6, unselected->height() / 2);
    const QPoint border(unselected->width() / 2, 0);
    EXPECT_EQ(pixel(*unselected, inside).rgb(), BXColor::fillOnAccent().light().rgb());
    EXPECT_EQ(pixel(*selected, inside).rgb(), BXColor::accentYellow().light().rgb());
    // The 1 px border: navy when selected; the light muted value is navy too, so compare in dark.
    EXPECT_EQ(pixel(*selected, border).rgb(), BXColor::navy().light().rgb());

    // Hidden, a change of selection takes effect at once.
    unselected->setChecked(true);
    EXPECT_EQ(pixel(*unselected, inside).rgb(), BXColor::accentYellow().light().rgb());
}

TEST_F(BXPillTest, MaximumWidthWidensOnceShownAndElides)
{
    const QString longText(80, QLatin1Char('w'));
    auto limited = make(longText, false, false, false, 170.0);
    // Before showing, the hint is capped at the given 170; once shown, the limit reads 220 and the
    // hint follows it.
    EXPECT_EQ(limited->sizeHint().width(), 170);
    limited->show();
    EXPECT_EQ(limited->maxWidth(), 220.0);
    EXPECT_EQ(limited->sizeHint().width(), 220);
    limited->resize(limited->sizeHint());
    // U+2026 is the horizontal ellipsis: the long text is cut to one line ending in it.
    EXPECT_TRUE(limited->displayedText().endsWith(QChar(0x2026)));
    EXPECT_FALSE(limited->displayedText().contains(QLatin1Char('\n')));

    auto unlimited = make(longText, false, false, false);
    unlimited->show();
    EXPECT_FALSE(unlimited->maxWidth().has_value());
    // Without a limit the hint grows past 220 and the text is shown whole.
    EXPECT_GT(unlimited->sizeHint().width(), 220);
    EXPECT_EQ(unlimited->displayedText(), longText);
}

} // namespace
} // namespace brevilox
