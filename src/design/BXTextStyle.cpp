#include "design/BXTextStyle.h"

#include <QGuiApplication>

namespace brevilox {

int pixelSize(BXTextStyle style)
{
    switch (style) {
    case BXTextStyle::headingXL:
        return 48;
    case BXTextStyle::headingL:
        return 32;
    case BXTextStyle::headingS:
        return 24;
    case BXTextStyle::bodyXL:
        return 18;
    case BXTextStyle::bodyL:
        return 16;
    case BXTextStyle::bodyM:
        return 14;
    case BXTextStyle::bodyS:
        return 12;
    }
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
