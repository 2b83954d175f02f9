/*
 * Widget tests for BXButton, driven by QTest mouse events and a ManualScheduler so the long-press
 * timer moves only when the test advances it. The fixture's make builds a shown button titled
 * "Apply" and sized to its hint, whose actions bump counters the tests read. The cases cover size
 * from font metrics and insets, the disabled look that still acts, press dimming, the long-press
 * gesture, icon hit areas, loading, the link form and timer cleanup.
 */
#include "design/BXButton.h"

#include "ManualScheduler.h"
#include "design/BXColor.h"

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace brevilox {
namespace {

using namespace std::chrono_literals;

class BXButtonTest : public testing::Test {
protected:
    std::unique_ptr<BXButton> make(BXButtonType type = BXButtonType::Secondary, bool withLongPress = false)
    {
        // The long-press action is set only on request, because its presence changes what a
        // release and click() do.
        BXButtonContent content{QStringLiteral("Apply"), [this] { ++clicks; }, {}};
        if (withLongPress) {
            content.longPressedAction = [this] { ++longPresses; };
        }
        auto button = std::make_unique<BXButton>(scheduler, content, type);
        // Resizing to the hint makes the geometry checks below start from the natural size.
        button->resize(button->sizeHint());
        button->show();
        return button;
    }

    // QTest needs an integer point, so the float centre is rounded.
    static QPoint centre(const QRectF &rect) { return rect.center().toPoint(); }

    test::ManualScheduler scheduler;
    int clicks = 0;
    int longPresses = 0;
    int iconClicks = 0;
};

// Width is ceil(12 + title + 12). Height is ceil(7.5 + max(font height, 16) + 7.5), so an
// icon-height floor of 16 holds even with a smaller font. For a title advance of 35.3 the width is
// ceil(59.3) = 60.
TEST_F(BXButtonTest, SizeIsTheTitleAndIconsPlusTheInsets)
{
    auto button = make();
    const QFontMetricsF metrics(bxFont(BXTextStyle::BodyM, BXTextWeight::Medium));
    const qreal title = metrics.horizontalAdvance(QStringLiteral("Apply"));
    EXPECT_EQ(button->sizeHint(),
              QSize(int(std::ceil(12 + title + 12)), int(std::ceil(7.5 + std::max(metrics.height(), 16.0) + 7.5))));
    // The content is centred in the whole-pixel frame: within half a pixel of the inset.
    EXPECT_NEAR(button->titleRect().left(), 12, 0.5);

    // A leading icon takes 16 + 4 and the leading inset becomes 8.
    button->setLeadingContent(BXButtonIcon::named(QStringLiteral("ic_again")));
    button->resize(button->sizeHint());
    EXPECT_NEAR(button->leadingIconRect().left(), 8, 0.5);
    EXPECT_EQ(button->leadingIconRect().size(), QSizeF(16, 16));
    // 16 is the icon width and 4 the gap to the title.
    EXPECT_NEAR(button->titleRect().left() - button->leadingIconRect().left(), 16 + 4, 0.01);

    // A text button's title sits flush with its frame.
    auto text = make(BXButtonType::Text);
    // No horizontal inset, so the width is the title rounded up.
    EXPECT_EQ(text->sizeHint().width(), int(std::ceil(title)));
    EXPECT_NEAR(text->titleRect().left(), 0, 0.5);

    // Filling the width centres the content in what is offered.
    auto wide = make();
    wide->setShouldFillFullWidth(true);
    wide->resize(300, wide->sizeHint().height());
    EXPECT_EQ(wide->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // 150 is half of the 300 offered.
    EXPECT_NEAR(wide->titleRect().center().x(), 150, 0.5);
}

// The disabled look is visual only: the widget stays enabled, so a mouse click and click() both
// run the action.
TEST_F(BXButtonTest, DisabledLookStillRunsTheAction)
{
    auto button = make(BXButtonType::Neutral);
    button->setIsDisabled(true);
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, button->rect().center());
    button->click(); // what a caller's keyboard shortcut does
    EXPECT_EQ(clicks, 2);

    // Drawn on the neutral fill at 0.4 over the window beneath.
    const QImage image = button->grab().toImage();
    // Sampled near the top edge at mid-width, inside the fill and clear of the title. The 1.5
    // tolerance absorbs the rounding of the alpha blend.
    const QColor fill = image.pixelColor(image.width() / 2, 2);
    const QColor window = button->palette().color(QPalette::Window);
    const QColor neutral = BXColor::fillNeutral().light();
    EXPECT_NEAR(fill.red(), 0.4 * neutral.red() + 0.6 * window.red(), 1.5);
    EXPECT_NEAR(fill.blue(), 0.4 * neutral.blue() + 0.6 * window.blue(), 1.5);
}

// Primary drops to 0.65 while held and returns to 1 on release, while secondary never dims. Both
// releases still count as clicks.
TEST_F(BXButtonTest, PressFeedbackDimsPrimaryOnly)
{
    auto primary = make(BXButtonType::Primary);
    auto secondary = make(BXButtonType::Secondary);
    QTest::mousePress(primary.get(), Qt::LeftButton, {}, primary->rect().center());
    QTest::mousePress(secondary.get(), Qt::LeftButton, {}, secondary->rect().center());
    EXPECT_EQ(primary->currentOpacity(), 0.65);
    EXPECT_EQ(secondary->currentOpacity(), 1.0);
    QTest::mouseRelease(primary.get(), Qt::LeftButton, {}, primary->rect().center());
    QTest::mouseRelease(secondary.get(), Qt::LeftButton, {}, secondary->rect().center());
    EXPECT_EQ(primary->currentOpacity(), 1.0);
    EXPECT_EQ(clicks, 2);

    const QImage image = primary->grab().toImage();
    // After the release the fill is drawn at full opacity, so the pixel matches the accent
    // exactly.
    EXPECT_EQ(image.pixelColor(image.width() / 2, 2).rgb(), BXColor::accentYellow().light().rgb());
}

// The threshold is exactly 300 ms: at 299 ms nothing fires, and the next millisecond fires it.
// Once fired, the flag clears and the release runs no click.
TEST_F(BXButtonTest, LongPressReplacesTheClick)
{
    auto button = make(BXButtonType::Secondary, true);
    const QPoint at = button->rect().center();

    // Held 0.3 s: the long-press action runs, the release runs no click.
    QTest::mousePress(button.get(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(button->isLongPressing());
    scheduler.advance(299ms);
    EXPECT_EQ(longPresses, 0);
    scheduler.advance(1ms);
    EXPECT_EQ(longPresses, 1);
    EXPECT_FALSE(button->isLongPressing());
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 0);

    // A quick click runs the click only, and leaves the press state set.
    QTest::mousePress(button.get(), Qt::LeftButton, {}, at);
    scheduler.advance(100ms);
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, at);
    scheduler.advance(1s);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(longPresses, 1);
    // The quick release did not clear the flag, and the later 1 s advance shows the timer was
    // cancelled all the same.
    EXPECT_TRUE(button->isLongPressing());

    // Moving more than 10 px while held ends the gesture: no long press, the click still counts.
    QTest::mousePress(button.get(), Qt::LeftButton, {}, at);
    QTest::mouseMove(button.get(), at + QPoint(11, 0));
    scheduler.advance(1s);
    EXPECT_EQ(longPresses, 1);
}

// With no long-press action, holding for 2 s is just a slow click.
TEST_F(BXButtonTest, WithoutLongPressActionAHeldReleaseStillClicks)
{
    auto button = make();
    QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
    scheduler.advance(2s);
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(clicks, 1);
}

// With a long-press action set, click() before any press runs nothing. A button without one runs
// its click.
TEST_F(BXButtonTest, KeyboardFiringBeforeAnyPressRunsNothingWhenALongPressActionIsSet)
{
    auto button = make(BXButtonType::Secondary, true);
    button->click();
    EXPECT_EQ(clicks, 0);
    auto plain = make();
    plain->click();
    EXPECT_EQ(clicks, 1);
}

// The leading icon has its own action, so clicking it runs only that. The trailing icon has none,
// so clicking it falls back to the button's click.
TEST_F(BXButtonTest, IconClicksRunTheIconsActionOrTheButtons)
{
    auto button = make();
    button->setLeadingContent(BXButtonIcon::named(QStringLiteral("ic_copy2"), [this] { ++iconClicks; }));
    button->setTrailingContent(BXButtonIcon::named(QStringLiteral("ic_chevron.down")));
    button->resize(button->sizeHint());

    QTest::mouseClick(button.get(), Qt::LeftButton, {}, centre(button->leadingIconRect()));
    EXPECT_EQ(iconClicks, 1);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, centre(button->trailingIconRect()));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(iconClicks, 1);

    // While loading the icons do not react: the press is the button's.
    button->setIsLoading(true);
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, centre(button->leadingIconRect()));
    EXPECT_EQ(iconClicks, 1);
    EXPECT_EQ(clicks, 2);
}

// Only checks that the rendering changes and that the height still fits a 16 px indicator within
// the vertical insets: int(31.0) = 31.
TEST_F(BXButtonTest, LoadingDimsTheContentUnderAProgressIndicator)
{
    auto button = make(BXButtonType::Secondary);
    const QImage before = button->grab().toImage();
    button->setIsLoading(true);
    button->resize(button->sizeHint());
    EXPECT_GE(button->sizeHint().height(), int(7.5 + 16 + 7.5));
    const QImage after = button->grab().toImage();
    EXPECT_NE(before, after);
}

// Setting a URL turns the button into a link: no dimming even for primary, no long press despite
// the action, and the release calls the opener instead of the click action.
TEST_F(BXButtonTest, LinkFormOpensTheUrlWithoutPressFeedback)
{
    auto button = make(BXButtonType::Primary, true);
    QList<QUrl> opened;
    button->setUrlOpener([&opened](const QUrl &url) { opened.append(url); });
    button->setUrl(QUrl(QStringLiteral("https://example.org/terms")));

    QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(button->currentOpacity(), 1.0);
    scheduler.advance(1s); // no long-press gesture on a link
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/terms"))});
    EXPECT_EQ(longPresses, 0);
    EXPECT_EQ(clicks, 0);
}

// Destroying the button mid-press must cancel its scheduled long-press task. A task left pending
// would run against a deleted widget on the next advance.
TEST_F(BXButtonTest, DestroyedWhileHeldLeavesNoTimerBehind)
{
    auto button = make(BXButtonType::Secondary, true);
    QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
    button.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

} // namespace
} // namespace brevilox
