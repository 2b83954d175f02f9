/*
 * Checks the image library's lookup, rendering and tinting through its static functions: each
 * named image must be present, become an icon and render at its logical size times the pixel
 * ratio. Two helpers count opaque pixels and measure the largest channel difference, so renderings
 * are compared within a tolerance rather than bit for bit. The tray icon's shipped sizes are
 * compared both with Qt's SVG icon engine and with the library's own rendering. Template
 * renderings must carry the tint and its alpha, and a rendering handed out earlier must stay as it
 * was after a template is made from the same image.
 */
#include "design/BXImageLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace brevilox {
namespace {

// Counts pixels with alpha above 128, so faint antialiased edges are not counted as drawn; an
// empty or fully transparent image gives 0.
int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

TEST(BXImageLibraryTest, EveryNamedImageIsCompiledInAndDraws)
{
    const char *names[] = {"ic_xmark", "ic_chevron.down", "ic_chevron.left", "ic_copy2", "ic_again",
                           "ic_checkmark", "MenuBarIcon", "app-icon", "ic_login_google"};
    for (const char *name : names) {
        const QString image = QString::fromLatin1(name);
        ASSERT_TRUE(BXImageLibrary::contains(image)) << name;
        EXPECT_FALSE(BXImageLibrary::icon(image).isNull()) << name;
        // A 32x32 logical size at ratio 2.0 must give 64x64 pixels; more than 20 opaque pixels out
        // of 4096 is taken as proof that something was drawn.
        const QImage drawn = BXImageLibrary::render(image, QSizeF(32, 32), 2.0);
        EXPECT_EQ(drawn.size(), QSize(64, 64)) << name;
        EXPECT_GT(opaquePixels(drawn), 20) << name;
    }
    // An unknown name is absent, and rendering it gives a null image, not a placeholder.
    EXPECT_FALSE(BXImageLibrary::contains(QStringLiteral("ic_nothing")));
    EXPECT_TRUE(BXImageLibrary::render(QStringLiteral("ic_nothing"), QSizeF(16, 16)).isNull());
}

// Largest difference of one channel between two images of the same size, alpha premultiplied.
int largestDifference(QImage a, QImage b)
{
    // Both copies are premultiplied so that fully transparent pixels compare equal whatever their
    // colour channels held; the images come by value, so the callers' images are left as they
    // were.
    a.convertTo(QImage::Format_ARGB32_Premultiplied);
    b.convertTo(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The worst channel of the worst pixel wins: pixels that differ by 1 in red and 3 in
            // alpha give 3.
            largest = std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

TEST(BXImageLibraryTest, TheTrayIconsRenderingsAreItsDrawingAtEachSize)
{
    // The shipped renderings must be what the SVG draws: at each size, what the SVG icon engine gave the
    // tray before, and what the library renders for other uses (the set-up window's picture).
    const QIcon tray = BXImageLibrary::trayIcon();
    // A QIcon made straight from the resource path is drawn by Qt's SVG icon engine and serves as
    // the reference.
    const QIcon drawing(BXImageLibrary::resourcePath(QStringLiteral("MenuBarIcon")));
    for (const int pixels : BXImageLibrary::kTrayIconSizes) {
        const QSize size(pixels, pixels);
        // Each size in kTrayIconSizes must be listed by availableSizes, that is, shipped as its
        // own pixmap.
        ASSERT_TRUE(tray.availableSizes().contains(size)) << pixels;
        const QImage shipped = tray.pixmap(size).toImage();
        ASSERT_EQ(shipped.size(), size);
        // More opaque pixels than the side length, e.g. over 16 at 16x16, means more than a stray
        // line was drawn.
        EXPECT_GT(opaquePixels(shipped), pixels) << pixels;
        // Up to 2 per channel allows for rounding differences between the two rasterisers.
        EXPECT_LE(largestDifference(shipped, drawing.pixmap(size).toImage()), 2) << pixels;
        EXPECT_LE(largestDifference(shipped, BXImageLibrary::render(QStringLiteral("MenuBarIcon"), size)), 2)
            << pixels;
    }
}

TEST(BXImageLibraryTest, TemplateImagesTakeOneColourAndKeepItsAlpha)
{
    QColor tint(0x2F, 0x7B, 0xEC);
    tint.setAlphaF(0.5f);
    const QImage image = BXImageLibrary::renderTemplate(QStringLiteral("ic_xmark"), QSizeF(16, 16), tint);
    ASSERT_FALSE(image.isNull());
    // The centre of the cross is drawn, the corner is not.
    const QColor centre = image.pixelColor(8, 8);
    // The tolerance of 0.02 covers 8-bit storage: an alpha of 0.5 is kept as 127 or 128.
    EXPECT_NEAR(centre.alphaF(), 0.5, 0.02);
    EXPECT_NEAR(centre.redF(), tint.redF(), 0.02);
    EXPECT_NEAR(centre.blueF(), tint.blueF(), 0.02);
    // The bottom-left corner lies outside the cross and must stay fully transparent.
    EXPECT_EQ(image.pixelColor(0, 15).alpha(), 0);

    // The same from an icon (a button's content).
    const QImage fromIcon = BXImageLibrary::renderTemplate(BXImageLibrary::icon(QStringLiteral("ic_xmark")),
                                                         QSizeF(16, 16), Qt::red);
    EXPECT_EQ(fromIcon.pixelColor(8, 8).rgb(), QColor(Qt::red).rgb());
}

TEST(BXImageLibraryTest, AKeptRenderingIsNeverChangedByATemplateMadeFromIt)
{
    const QString name = QStringLiteral("ic_checkmark");
    const QImage first = BXImageLibrary::render(name, QSizeF(16, 16));
    ASSERT_FALSE(first.isNull());
    // copy() makes a deep copy, so pristine cannot share pixel data with any image the library
    // keeps.
    const QImage pristine = first.copy();
    const QImage tinted = BXImageLibrary::renderTemplate(name, QSizeF(16, 16), Qt::red);
    EXPECT_NE(tinted, pristine);
    EXPECT_EQ(BXImageLibrary::render(name, QSizeF(16, 16)), pristine);
    EXPECT_EQ(first, pristine);
    // Another size or pixel ratio is its own rendering.
    EXPECT_EQ(BXImageLibrary::render(name, QSizeF(16, 16), 2.0).size(), QSize(32, 32));
    EXPECT_EQ(BXImageLibrary::render(name, QSizeF(20, 20)).size(), QSize(20, 20));
}

TEST(BXImageLibraryTest, SystemSymbolsMapToThemeNamesWithOurFallback)
{
    EXPECT_EQ(BXImageLibrary::themeIconName(QStringLiteral("exclamationmark.triangle")),
              QStringLiteral("dialog-warning-symbolic"));
    EXPECT_FALSE(BXImageLibrary::symbol(QStringLiteral("exclamationmark.triangle")).isNull());
    EXPECT_FALSE(BXImageLibrary::symbol(QStringLiteral("checkmark")).isNull());
    EXPECT_TRUE(BXImageLibrary::themeIconName(QStringLiteral("no.such.symbol")).isEmpty());
    EXPECT_TRUE(BXImageLibrary::symbol(QStringLiteral("no.such.symbol")).isNull());
}

} // namespace
} // namespace brevilox
