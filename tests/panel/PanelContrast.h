#pragma once

// Reading colours off a rendered panel: the colours a widget's area shows in a rendering, to be
// measured with the shared contrast ratio.
#include "support/Contrast.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

#include <cmath>

namespace brevilox::test::contrast {

inline int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// `widget`'s rectangle in device pixels of `image`, a rendering of `root` at the image's ratio.
inline QRect deviceRect(const QWidget *widget, const QWidget *root, const QImage &image, const QRect &local = {})
{
    const QRect area = local.isNull() ? widget->rect() : local;
    const QRect logical(widget->mapTo(root, area.topLeft()), area.size());
    const qreal dpr = image.devicePixelRatio();
    return QRect(QPoint(int(std::floor(logical.left() * dpr)), int(std::floor(logical.top() * dpr))),
                 QSize(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr))))
        .intersected(image.rect());
}

// The colour most pixels of `area` have.
inline QColor dominant(const QImage &image, const QRect &area)
{
    QList<QRgb> pixels;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            pixels << (image.pixel(x, y) | 0xFF000000u);
        }
    }
    return QColor::fromRgb(commonest(pixels));
}

// Some pixel of `area` shows `colour` (glyph stems at twice the density reach their full colour).
inline bool shows(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 24)
{
    const QRgb wanted = colour.rgb();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (distance(image.pixel(x, y), wanted) <= tolerance) {
                return true;
            }
        }
    }
    return false;
}

// The colour around `area`: the most common one on a line `gap` device pixels outside each edge.
inline QColor surround(const QImage &image, const QRect &area, int gap)
{
    QList<QRgb> pixels;
    const QRect outer = area.adjusted(-gap, -gap, gap, gap);
    const auto take = [&](int x, int y) {
        if (image.rect().contains(x, y)) {
            pixels << (image.pixel(x, y) | 0xFF000000u);
        }
    };
    for (int x = outer.left(); x <= outer.right(); ++x) {
        take(x, outer.top());
        take(x, outer.bottom());
    }
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        take(outer.left(), y);
        take(outer.right(), y);
    }
    return QColor::fromRgb(commonest(pixels));
}

} // namespace brevilox::test::contrast
