#pragma once

// Reading colours off a rendered panel: relative luminance and contrast ratio as the web's
// accessibility guidelines define them, and the colours a widget's area shows in a rendering.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brevilox::test::contrast {

inline double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

inline double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// From 1 (the same) to 21 (black on white).
inline double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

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
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y) | 0xFF000000u];
        }
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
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
    QHash<QRgb, int> counts;
    const QRect outer = area.adjusted(-gap, -gap, gap, gap);
    const auto count = [&](int x, int y) {
        if (image.rect().contains(x, y)) {
            ++counts[image.pixel(x, y) | 0xFF000000u];
        }
    };
    for (int x = outer.left(); x <= outer.right(); ++x) {
        count(x, outer.top());
        count(x, outer.bottom());
    }
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        count(outer.left(), y);
        count(outer.right(), y);
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

} // namespace brevilox::test::contrast
