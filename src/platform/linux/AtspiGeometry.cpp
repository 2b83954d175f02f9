/*
 * Reads element and text-range rectangles through AT-SPI's Component and Text interfaces, in
 * screen device pixels, and passes every answer through fromAnswer so that placeholder answers
 * come back as no rectangle. toLogical then converts such a rectangle to Qt's logical coordinates,
 * using the screen whose device-pixel extent holds its top-left.
 */
#include "platform/linux/AtspiGeometry.h"

#include "platform/linux/GObjectPtr.h"

#include <QGuiApplication>
#include <QScreen>

namespace brevilox {

std::optional<QRectF> AtspiGeometry::fromAnswer(const AtspiRect *r)
{
    if (!r || r->width < 0 || r->height < 0 || (r->x == -1 && r->y == -1 && r->width == -1 && r->height == -1) ||
        (r->x == 0 && r->y == 0 && r->width == 0 && r->height == 0)) {
        return std::nullopt;
    }
    return QRectF(r->x, r->y, r->width, r->height);
}

std::optional<QRectF> AtspiGeometry::rangeExtents(AtspiAccessible *accessible, TextRange range)
{
    // A negative location or length is turned away before any message is sent to the application.
    if (range.location < 0 || range.length < 0) {
        return std::nullopt;
    }
    const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text) {
        return std::nullopt;
    }
    g_autoptr(GError) error = nullptr;
    // The end offset is exclusive: location 5 with length 3 asks for 5 to 8. g_autofree frees the
    // answered rectangle on every return path.
    g_autofree AtspiRect *r = atspi_text_get_range_extents(text.get(), static_cast<gint>(range.location),
                                                           static_cast<gint>(range.location + range.length),
                                                           ATSPI_COORD_TYPE_SCREEN, &error);
    if (error) {
        return std::nullopt;
    }
    return fromAnswer(r);
}

std::optional<QRectF> AtspiGeometry::extents(AtspiAccessible *accessible)
{
    const GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(accessible));
    if (!component) {
        return std::nullopt;
    }
    g_autoptr(GError) error = nullptr;
    g_autofree AtspiRect *r = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &error);
    if (error) {
        return std::nullopt;
    }
    return fromAnswer(r);
}

QRectF AtspiGeometry::toLogical(const QRectF &devicePixels)
{
    const QPointF origin = devicePixels.topLeft();
    for (QScreen *screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QRectF geometry = screen->geometry();
        // The screen's extent in device pixels keeps its logical top-left and scales its size: a
        // screen at (1920, 0), 1920×1080 at ratio 2, covers device x from 1920 to 5760.
        const QRectF native(geometry.topLeft(), geometry.size() * ratio);
        if (native.contains(origin) && ratio > 0) {
            // On that screen, origin (2920, 100) maps to 1920 + 1000 / 2 = 2420 and 100 / 2 = 50.
            return QRectF(geometry.topLeft() + (origin - geometry.topLeft()) / ratio, devicePixels.size() / ratio);
        }
    }
    // No screen holds the origin, so the primary screen's ratio is used, or 1 when there is no
    // primary screen or its ratio is not positive.
    const QScreen *primary = QGuiApplication::primaryScreen();
    const qreal ratio = primary && primary->devicePixelRatio() > 0 ? primary->devicePixelRatio() : 1.0;
    return QRectF(origin / ratio, devicePixels.size() / ratio);
}

} // namespace brevilox
