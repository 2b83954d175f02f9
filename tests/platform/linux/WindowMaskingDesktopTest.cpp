#include "capture/FloatingIconState.h"
#include "capture/IconWindow.h"
#include "capture/FloatingIconView.h"
#include "panel/PanelRootView.h"
#include "panel/PanelStyle.h"
#include "panel/PanelWindow.h"
#include "platform/linux/X11CompositorWatch.h"
#include "platform/linux/X11EventSource.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;

namespace {

// The panel's card as the root view draws it: rounded, the corners left transparent.
class Card final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF4, 0xF6, 0xFB));
        painter.drawRoundedRect(QRectF(rect()), PanelRootView::kCornerRadius, PanelRootView::kCornerRadius);
    }
};

// The card as the root view draws it, edge included: its colour, then a 1 px border just inside.
class BorderedCard final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(panelColor(BXColor::background()));
        painter.drawRoundedRect(QRectF(rect()), PanelRootView::kCornerRadius, PanelRootView::kCornerRadius);
        painter.setPen(QPen(panelColor(BXColor::fillTertiary()), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PanelRootView::kCornerRadius,
                                PanelRootView::kCornerRadius);
    }
};

// A bright backdrop: black corners would show against it.
class Backdrop final : public QWidget {
public:
    Backdrop() : QWidget(nullptr, Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0x20, 0xC0, 0x40)); }
};

// The panel (showing `content`) and the icon over a bright backdrop, on a desktop without a
// compositing manager.
struct MaskedScene {
    void show(QWidget *content)
    {
        ASSERT_TRUE(source.isValid());
        ASSERT_FALSE(watch.isCompositing()) << "the desktop session runs no compositor";
        backdrop.setGeometry(40, 40, 600, 560);
        backdrop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
        panel.setCompositorWatch(watch);
        panel.setContentView(content);
        panel.setFrameOrigin(QPointF(80, 80));
        panel.showOnTop();
        icon.setCompositorWatch(watch);
        icon.setFrame(QRectF(560, 120, IconWindow::kSide, IconWindow::kSide));
        icon.showOnTop();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&icon));
    }

    X11EventSource source;
    X11CompositorWatch watch{source};
    Backdrop backdrop;
    PanelWindow panel;
    FloatingIconState state;
    IconWindow icon{state};
};

} // namespace

// The desktop session runs no compositing manager: the panel and the icon, shown over a bright
// window, must show that window outside their round shapes, never black. The root window is
// grabbed as a screenshot would (set BREVILOX_SCREENSHOT to a file name to keep it).
TEST(WindowMaskingDesktopTest, WithoutACompositorNoBlackShowsAroundThePanelAndTheIcon)
{
    MaskedScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.show(new Card));
    PanelWindow &panel = scene.panel;
    IconWindow &icon = scene.icon;
    const X11CompositorWatch &watch = scene.watch;
    EXPECT_TRUE(panel.isMasked());
    EXPECT_TRUE(icon.isMasked());

    const QColor backdropColour(0x20, 0xC0, 0x40);
    QImage shot;
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
    };
    // Mapping and painting take a moment; the corners must end up showing the backdrop.
    const QPoint panelCorner = panel.geometry().topLeft() + QPoint(1, 1);
    const QPoint panelCentre = panel.geometry().center();
    const QPoint iconCorner = icon.geometry().topLeft() + QPoint(1, 1);
    const QPoint iconCentre = icon.geometry().center() + QPoint(0, 10); // on the white disc, below the logo
    const bool settled = QTest::qWaitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return near(shot.pixelColor(panelCorner), backdropColour) && near(shot.pixelColor(iconCorner), backdropColour)
               && near(shot.pixelColor(panelCentre), QColor(0xF4, 0xF6, 0xFB));
    }, 5000);
    if (const QByteArray path = qgetenv("BREVILOX_SCREENSHOT"); !path.isEmpty()) {
        shot.save(QString::fromLocal8Bit(path));
    }
    EXPECT_TRUE(settled);
    EXPECT_TRUE(near(shot.pixelColor(panelCorner), backdropColour)) << qPrintable(shot.pixelColor(panelCorner).name());
    EXPECT_TRUE(near(shot.pixelColor(iconCorner), backdropColour)) << qPrintable(shot.pixelColor(iconCorner).name());
    EXPECT_TRUE(near(shot.pixelColor(iconCentre), Qt::white)) << qPrintable(shot.pixelColor(iconCentre).name());

    // A compositor starting while we run: the masks go, the panel draws its shadow, the card stays
    // where it was, and still no black shows (the compositor blends the clear pixels).
    const QString compositor = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (compositor.isEmpty()) {
        GTEST_SKIP() << "xcompmgr is not installed: the compositor half is not tried";
    }
    const QRectF card = panel.frame();
    QProcess running;
    running.start(compositor, {});
    ASSERT_TRUE(running.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isCompositing(); }, 5000));
    EXPECT_FALSE(panel.isMasked());
    EXPECT_FALSE(icon.isMasked());
    EXPECT_TRUE(panel.drawsShadow());
    EXPECT_EQ(panel.frame(), card);
    const QPoint shadowBelow = card.toRect().bottomLeft() + QPoint(card.width() / 2, 4);
    const bool composited = QTest::qWaitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QColor shade = shot.pixelColor(shadowBelow);
        // The backdrop shows through the clear corners, at most darkened by the shadow; never black.
        const auto showsBackdrop = [&](const QPoint &at) { return shot.pixelColor(at).green() > 110; };
        return showsBackdrop(panelCorner) && showsBackdrop(iconCorner) && near(shot.pixelColor(iconCorner), backdropColour)
               && shade.green() < backdropColour.green() - 4 && shade.green() > 60; // darker, not black
    }, 5000);
    if (const QByteArray path = qgetenv("BREVILOX_SCREENSHOT"); !path.isEmpty()) {
        shot.save(QString::fromLocal8Bit(path).replace(QStringLiteral(".png"), QStringLiteral("-composited.png")));
    }
    EXPECT_TRUE(composited) << qPrintable(shot.pixelColor(panelCorner).name()) << " "
                            << qPrintable(shot.pixelColor(shadowBelow).name());
    running.terminate();
    running.waitForFinished(3000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch.isCompositing() && panel.isMasked(); }, 5000));
}

namespace {

const QColor kBackdrop(0x20, 0xC0, 0x40);

bool showsBackdrop(const QColor &pixel)
{
    return std::abs(pixel.red() - kBackdrop.red()) < 24 && std::abs(pixel.green() - kBackdrop.green()) < 24 &&
           std::abs(pixel.blue() - kBackdrop.blue()) < 24;
}

// The lightest colour drawn at the rims (the border and the ring, #E2E5EC) blended with white or the
// card stays above this in every channel; blended with black it falls below.
bool isDark(const QColor &pixel)
{
    return std::min({pixel.red(), pixel.green(), pixel.blue()}) < 0xD0;
}

// The pixels of `area` (device pixels of the screenshot) that are ours (not the backdrop showing
// through) and dark, as "x,y #rrggbb".
QStringList darkPixels(const QImage &shot, const QRect &area, const std::function<bool(QPoint)> &counts)
{
    QStringList dark;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (counts(QPoint(x, y)) && !showsBackdrop(pixel) && isDark(pixel)) {
                dark << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(pixel.name());
            }
        }
    }
    return dark;
}

} // namespace

// Without a compositor the shapes are masks with hard edges; the anti-aliased rim inside them must
// blend into the window's own colour, never into black: no dark pixel on the icon's ring or at the
// panel's four corners. Runs at the process's scale; the test after it runs it again at 1.5.
TEST(WindowMaskingDesktopTest, WithoutACompositorTheRimsHaveNoDarkPixels)
{
    MaskedScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.show(new BorderedCard));
    PanelWindow &panel = scene.panel;
    IconWindow &icon = scene.icon;

    const qreal ratio = panel.devicePixelRatioF();
    const auto device = [ratio](const QRectF &logical) {
        return QRectF(logical.topLeft() * ratio, logical.size() * ratio).toAlignedRect();
    };
    const QRect card = device(panel.frame());
    const QRect iconArea = device(icon.geometry());
    const QPointF iconCentre = QRectF(iconArea).center();
    const qreal discRadius = FloatingIconView::kDiscDiameter / 2 * ratio;
    // The ring and what lies outside it; the logo inside is not the rim.
    const auto onRing = [&](QPoint p) { return QLineF(QPointF(p) + QPointF(0.5, 0.5), iconCentre).length() >= discRadius - 2 * ratio; };
    const int corner = int(std::ceil((PanelRootView::kCornerRadius + 2) * ratio));
    const QList<QRect> corners{QRect(card.topLeft(), QSize(corner, corner)),
                               QRect(card.topRight() - QPoint(corner - 1, 0), QSize(corner, corner)),
                               QRect(card.bottomLeft() - QPoint(0, corner - 1), QSize(corner, corner)),
                               QRect(card.bottomRight() - QPoint(corner - 1, corner - 1), QSize(corner, corner))};

    QImage shot;
    QStringList dark;
    const auto everywhere = [](QPoint) { return true; };
    // Mapping and painting take a moment: wait until both windows show what they draw.
    const bool painted = QTest::qWaitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return shot.pixelColor(card.center()) == panelColor(BXColor::background()) &&
               shot.pixelColor(iconCentre.toPoint() + QPoint(0, int(8 * ratio))) == QColor(Qt::white);
    }, 5000);
    if (const QByteArray path = qgetenv("BREVILOX_SCREENSHOT"); !path.isEmpty()) {
        shot.save(QString::fromLocal8Bit(path).replace(QStringLiteral(".png"), QStringLiteral("-rim.png")));
    }
    ASSERT_TRUE(painted) << "scale " << ratio;
    dark = darkPixels(shot, iconArea, onRing);
    EXPECT_TRUE(dark.isEmpty()) << "scale " << ratio << ", icon ring: " << dark.join(QStringLiteral("; ")).toStdString();
    for (const QRect &area : corners) {
        dark = darkPixels(shot, area, everywhere);
        EXPECT_TRUE(dark.isEmpty()) << "scale " << ratio << ", corner at " << area.x() << "," << area.y() << ": "
                                    << dark.join(QStringLiteral("; ")).toStdString();
    }
}

TEST(WindowMaskingDesktopTest, WithoutACompositorTheRimsHaveNoDarkPixelsAtOneAndAHalf)
{
    QProcess scaled;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    scaled.setProcessEnvironment(environment);
    scaled.setProcessChannelMode(QProcess::MergedChannels);
    scaled.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=WindowMaskingDesktopTest.WithoutACompositorTheRimsHaveNoDarkPixels")});
    ASSERT_TRUE(scaled.waitForFinished(60000));
    const QString output = QString::fromUtf8(scaled.readAll());
    EXPECT_EQ(scaled.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
