/*
 * Maps each type-scale style to a pixel size, and builds the application's default font at that
 * size with the requested weight.
 */
#include "design/BXTextStyle.h"

#include <QGuiApplication>

namespace brevilox {

int pixelSize(BXTextStyle style)
{
    switch (style) {
    case BXTextStyle::HeadingXL:
        return 48;
    case BXTextStyle::HeadingL:
        return 32;
    case BXTextStyle::HeadingS:
        return 24;
    case BXTextStyle::BodyXL:
        return 18;
    case BXTextStyle::BodyL:
        return 16;
    case BXTextStyle::BodyM:
        return 14;
    case BXTextStyle::BodyS:
        return 12;
    }
    // Reached only for a value outside the listed enumerators; it falls back to BodyM's 14.
    return 14;
}

QFont bxFont(BXTextStyle style, BXTextWeight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize(style));
    font.setWeight(fontWeight(weight));
    return font;
}

} // namespace brevilox
