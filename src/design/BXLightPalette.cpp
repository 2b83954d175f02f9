/*
 * Builds a light QPalette from one window colour and applies it to a widget and its current
 * descendants. make sets the same roles in all three colour groups; only the disabled group's
 * foreground differs. holdOnStyled spreads one palette object to every existing child, and widgets
 * added afterwards are not touched.
 */
#include "design/BXLightPalette.h"

#include "design/BXColor.h"

#include <QWidget>

namespace brevilox {

QPalette BXLightPalette::make(const QColor &window)
{
    const QColor white(Qt::white);
    const QColor text = BXColor::textPrimary().light();
    QColor placeholder = text;
    // Placeholder text is the primary text colour at 45% alpha, so it stays paler than typed text
    // in every group, the disabled one included.
    placeholder.setAlphaF(0.45);
    // Button and window colours give Qt's light, mid and dark shades; the rest is set below.
    QPalette light(window, window);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor foreground = group == QPalette::Disabled ? BXColor::grey().light() : text;
        light.setColor(group, QPalette::Window, window);
        light.setColor(group, QPalette::Base, white);
        light.setColor(group, QPalette::AlternateBase, BXColor::background().light());
        light.setColor(group, QPalette::Button, window);
        light.setColor(group, QPalette::WindowText, foreground);
        light.setColor(group, QPalette::Text, foreground);
        light.setColor(group, QPalette::ButtonText, foreground);
        light.setColor(group, QPalette::BrightText, white);
        light.setColor(group, QPalette::PlaceholderText, placeholder);
        light.setColor(group, QPalette::ToolTipBase, white);
        light.setColor(group, QPalette::ToolTipText, text);
        light.setColor(group, QPalette::Link, BXColor::linkBlue().light());
        light.setColor(group, QPalette::LinkVisited, BXColor::linkBlue().light());
    }
    return light;
}

void BXLightPalette::holdOnStyled(QWidget &widget, const QColor &window)
{
    const QPalette light = make(window);
    widget.setPalette(light);
    // findChildren searches recursively by default, so grandchildren are reached too.
    for (QWidget *child : widget.findChildren<QWidget *>()) {
        child->setPalette(light);
    }
}

} // namespace brevilox
