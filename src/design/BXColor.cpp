#include "design/BXColor.h"

#include "design/BXHexColor.h"

#include <QPalette>
#include <QWidget>

namespace brevilox {

BXColor BXColor::adaptive(const QColor &light, const QColor &dark)
{
    return BXColor(light, dark);
}

BXColor BXColor::fixed(const QColor &color)
{
    return BXColor(color, color);
}

QColor BXColor::whiteAt(qreal opacity)
{
    QColor white(255, 255, 255);
    white.setAlphaF(float(opacity));
    return white;
}

bool BXColor::isDarkAppearance(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

QColor BXColor::resolved(const QPalette &palette) const
{
    return resolved(isDarkAppearance(palette));
}

QColor BXColor::resolved(const QWidget *widget) const
{
    return resolved(widget->palette());
}

// Function-local statics: built once on first read, thread-safe by the language's rules.
#define BX_PAIR(name, lightHex, darkHex)                                                           \
    const BXColor &BXColor::name()                                                                 \
    {                                                                                              \
        static const BXColor token = adaptive(hexColor(QStringLiteral(lightHex)),                 \
                                              hexColor(QStringLiteral(darkHex)));                  \
        return token;                                                                              \
    }
#define BX_WHITE_AT(name, lightHex, opacity)                                                       \
    const BXColor &BXColor::name()                                                                 \
    {                                                                                              \
        static const BXColor token = adaptive(hexColor(QStringLiteral(lightHex)), whiteAt(opacity)); \
        return token;                                                                              \
    }
#define BX_FIXED(name, hex)                                                                        \
    const BXColor &BXColor::name()                                                                 \
    {                                                                                              \
        static const BXColor token = fixed(hexColor(QStringLiteral(hex)));                        \
        return token;                                                                              \
    }

BX_PAIR(textPrimary, "#02043E", "#FFFFFF")
BX_PAIR(textSecondary, "#383954", "#C2C4D4")
BX_WHITE_AT(fillTertiary, "#E2E5EC", 0.3)
BX_WHITE_AT(fillTertiaryPressed, "#C8CEDB", 0.16)
BX_WHITE_AT(textMuted, "#02043E", 0.45)
BX_WHITE_AT(fillOnAccent, "#FFFFFF", 0.3)
BX_WHITE_AT(fillNeutral, "#ABB1BA", 0.1)
BX_WHITE_AT(fillNeutralPressed, "#FFFFFF", 0.3)
BX_PAIR(fillSecondary, "#02043E", "#343882")
BX_PAIR(fillSecondaryPressed, "#383954", "#4A4E9E")
BX_FIXED(navy, "#02043E")
BX_FIXED(navyPressed, "#383954")
BX_FIXED(toastBackground, "#383954")
BX_FIXED(white, "#FFFFFF")
BX_FIXED(grey, "#A6A7BA")
BX_FIXED(background, "#F4F7FB")
BX_FIXED(accentYellow, "#FFCB1B")
// Link text, the text of a text button, the blue of a pill and the focus ring: dark enough to
// read at 4.5:1 on white and on the window's background, and to show a ring at 3:1 on them and on
// the navy and yellow buttons.
BX_FIXED(linkBlue, "#2568D9")
BX_FIXED(successGreen, "#08B663")
// Error text on the light windows: 5:1 on white.
BX_FIXED(errorRed, "#D70015")

#undef BX_PAIR
#undef BX_WHITE_AT
#undef BX_FIXED

} // namespace brevilox
