#pragma once

// Contrast as the web's accessibility guidelines measure it, and the least a user can read, shared
// by the checks that look at rendered pixels: the panel's render test and the window render tool.
#include <QColor>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cmath>

namespace brevilox::test::contrast {

// Text a user must read, against what it is drawn on.
inline constexpr double kTextContrast = 4.5;
// A focus ring, against what it is drawn over.
inline constexpr double kRingContrast = 3.0;

// An sRGB channel, 0 to 1, in linear light.
inline double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Relative luminance of an opaque colour, 0 (black) to 1 (white).
inline double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// Contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
inline double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The commonest colour among `pixels`; of colours as common, the one that got there first, so the
// answer does not hang on a hash's order. 0 for no pixels.
inline QRgb commonest(const QList<QRgb> &pixels)
{
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int bestCount = 0;
    for (const QRgb pixel : pixels) {
        const int count = ++counts[pixel];
        if (count > bestCount) {
            best = pixel;
            bestCount = count;
        }
    }
    return best;
}

} // namespace brevilox::test::contrast
