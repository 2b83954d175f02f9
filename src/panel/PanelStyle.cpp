/*
 * Resolves design tokens to their light values and builds the panel's fonts, palette and rounded
 * outlines from them. panelColor is the single path from a token to a QColor: lightPanelPalette
 * and styleText both go through it, so the panel never picks up a dark-appearance value.
 * roundedRectPath is plain geometry with no shared state.
 */
#include "panel/PanelStyle.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace brevilox {

QColor panelColor(const BXColor &token)
{
    return token.light();
}

QFont panelFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QPalette lightPanelPalette()
{
    QPalette palette;
    const QColor background = panelColor(BXColor::background());
    const QColor text = panelColor(BXColor::textPrimary());
    // All three colour groups get identical values, so an inactive or disabled panel keeps the
    // same colours as the active one.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::AlternateBase, background);
        palette.setColor(group, QPalette::Button, background);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::PlaceholderText, panelColor(BXColor::grey()));
    }
    // Set without a group, so the selection colours apply to every group at once.
    palette.setColor(QPalette::Highlight, QColor(0xB4, 0xD5, 0xFE));
    palette.setColor(QPalette::HighlightedText, text);
    return palette;
}

void styleText(QWidget *widget, int pixelSize, QFont::Weight weight, const BXColor &color)
{
    widget->setFont(panelFont(pixelSize, weight));
    // Starts from the widget's current palette, so only the two text roles change and all other
    // roles are kept.
    QPalette palette = widget->palette();
    const QColor colour = panelColor(color);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    widget->setPalette(palette);
}

QPainterPath roundedRectPath(const QRectF &rect, qreal topLeft, qreal topRight, qreal bottomRight,
                             qreal bottomLeft)
{
    // Each radius is clamped to half the shorter side, so two arcs on one side can at most meet.
    // For a 40×20 rect with radius 15, the limit is 10, and the two left arcs just touch.
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const auto clampRadius = [limit](qreal r) { return std::clamp(r, 0.0, limit); };
    const qreal tl = clampRadius(topLeft);
    const qreal tr = clampRadius(topRight);
    const qreal br = clampRadius(bottomRight);
    const qreal bl = clampRadius(bottomLeft);

    QPainterPath path;
    // Traced clockwise from just after the top-left corner. Each arc sweeps −90° inside a 2r
    // square in its corner; a zero radius skips the arc, so the two lines meet at a square corner.
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    if (tr > 0) {
        path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    }
    path.lineTo(rect.right(), rect.bottom() - br);
    if (br > 0) {
        path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    }
    path.lineTo(rect.left() + bl, rect.bottom());
    if (bl > 0) {
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    }
    path.lineTo(rect.left(), rect.top() + tl);
    if (tl > 0) {
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    }
    // Closing draws the final top-left arc back to the start point.
    path.closeSubpath();
    return path;
}

} // namespace brevilox
