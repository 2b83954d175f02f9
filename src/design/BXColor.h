#pragma once

#include <QColor>

class QPalette;
class QWidget;

namespace brevilox {

// A brand colour of the design system. Adaptive colours carry a light and a dark value and are
// resolved each time they are drawn, so a widget follows a switch of appearance on its next paint.
// Qt has no colour-scheme API here: the appearance is dark exactly when the palette's window
// colour is dark (HSL lightness below one half). A window that must stay light gives itself a
// light palette.
class BXColor {
public:
    static BXColor adaptive(const QColor &light, const QColor &dark);
    static BXColor fixed(const QColor &color);
    // The platform's pure white at the given opacity.
    static QColor whiteAt(qreal opacity);

    static bool isDarkAppearance(const QPalette &palette);

    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }
    QColor resolved(bool darkAppearance) const { return darkAppearance ? m_dark : m_light; }
    QColor resolved(const QPalette &palette) const;
    // Resolved for the widget's own palette.
    QColor resolved(const QWidget *widget) const;

    // The tokens. Each is built once, on first read, and lives for the whole process.
    static const BXColor &textPrimary();
    static const BXColor &textSecondary();
    static const BXColor &fillTertiary();
    static const BXColor &fillTertiaryPressed();
    static const BXColor &textMuted();
    static const BXColor &fillOnAccent();
    static const BXColor &fillNeutral();
    static const BXColor &fillNeutralPressed();
    static const BXColor &fillSecondary();
    static const BXColor &fillSecondaryPressed();
    static const BXColor &navy();
    static const BXColor &navyPressed();
    static const BXColor &toastBackground();
    static const BXColor &white();
    static const BXColor &grey();
    static const BXColor &background();
    static const BXColor &accentYellow();
    static const BXColor &linkBlue();
    static const BXColor &successGreen();
    static const BXColor &errorRed();

private:
    BXColor(const QColor &light, const QColor &dark) : m_light(light), m_dark(dark) {}

    QColor m_light;
    QColor m_dark;
};

} // namespace brevilox
