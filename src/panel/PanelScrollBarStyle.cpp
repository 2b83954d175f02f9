/*
 * A proxy style over Fusion for the panel's scroll bars. It draws them as transient bars with no
 * arrows and a thin, rounded, translucent handle. apply() makes one style per scroll area and
 * parents it to the area, so it is deleted with the area; both bars share it. subControlRect
 * computes the groove and handle itself. drawComplexControl paints from that handle rect, widening
 * it when the handle is pressed or hovered.
 */
#include "panel/PanelScrollBarStyle.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace brevilox {

PanelScrollBarStyle::PanelScrollBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PanelScrollBarStyle::apply(QAbstractScrollArea *area)
{
    auto *style = new PanelScrollBarStyle;
    style->setParent(area);
    // The vertical and horizontal bars share the single style instance.
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        bar->setStyle(style);
        // WA_Hover makes hover state reach the style, which uses it to widen the handle.
        bar->setAttribute(Qt::WA_Hover);
        // The bar is not opaque and has no background fill, so the content beneath shows around
        // the thin handle.
        bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
        bar->setAutoFillBackground(false);
    }
}

int PanelScrollBarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                   QStyleHintReturn *returnData) const
{
    if (hint == SH_ScrollBar_Transient) {
        return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int PanelScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return kBarWidth;
    case PM_ScrollBarSliderMin:
        // The handle is never shorter than 24 px, unless the groove itself is shorter.
        return 24;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect PanelScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                          SubControl subControl, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !slider) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    const bool vertical = slider->orientation == Qt::Vertical;
    const QRect all = slider->rect;
    // kEndInset is trimmed from both ends along the bar's axis only.
    const QRect groove = vertical ? all.adjusted(0, kEndInset, 0, -kEndInset) : all.adjusted(kEndInset, 0, -kEndInset, 0);
    const int length = vertical ? groove.height() : groove.width();
    const qint64 range = qint64(slider->maximum) - slider->minimum;
    // The handle length is the visible share of the groove. Example: length 200, minimum 0,
    // maximum 300, pageStep 100 gives 200 × 100 / 400 = 50. With nothing to scroll, the handle
    // fills the groove. qint64 keeps length × pageStep from overflowing.
    int handle = range > 0 ? int(qint64(length) * slider->pageStep / (range + slider->pageStep)) : length;
    // The lower bound is min(length, 24), so a groove shorter than 24 px never gives std::clamp a
    // low bound above its high bound. In the example above, 50 stays 50.
    handle = std::clamp(handle, std::min(length, pixelMetric(PM_ScrollBarSliderMin, option, widget)), length);
    // Maps the position onto the free span length − handle. In the example, position 150 lands at
    // 150 × 150 / 300 = 75 px.
    const int offset =
        sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition, length - handle, slider->upsideDown);
    const QRect handleRect = vertical ? QRect(groove.left(), groove.top() + offset, groove.width(), handle)
                                      : QRect(groove.left() + offset, groove.top(), handle, groove.height());
    switch (subControl) {
    case SC_ScrollBarSlider:
        return handleRect;
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSubPage:
        // The page areas fill the groove before and after the handle. QRect's bottom() and right()
        // are inclusive, hence the +1.
        return vertical ? QRect(groove.left(), groove.top(), groove.width(), handleRect.top() - groove.top())
                        : QRect(groove.left(), groove.top(), handleRect.left() - groove.left(), groove.height());
    case SC_ScrollBarAddPage:
        return vertical ? QRect(groove.left(), handleRect.bottom() + 1, groove.width(), groove.bottom() - handleRect.bottom())
                        : QRect(handleRect.right() + 1, groove.top(), groove.right() - handleRect.right(), groove.height());
    default:
        // Any other sub-control gets an empty rect, so no arrow or step button is hit or drawn.
        return {}; // no arrows, no first/last buttons
    }
}

void PanelScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                             QPainter *painter, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // When there is no range to scroll, nothing is drawn.
    if (slider->maximum <= slider->minimum) {
        return;
    }
    // The handle is active while pressed, or while the mouse is over the handle itself.
    const bool active = (slider->state & State_Sunken) || (slider->activeSubControls & SC_ScrollBarSlider
                                                            && slider->state & State_MouseOver);
    const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    const bool vertical = slider->orientation == Qt::Vertical;
    // The active handle is 2 px wider. It sits 2 px in from the far edge: right()+1 is the
    // exclusive right edge, or bottom()+1 for horizontal bars.
    const int width = active ? kHandleWidth + 2 : kHandleWidth;
    const QRectF shape = vertical ? QRectF(handle.right() + 1 - 2 - width, handle.top(), width, handle.height())
                                  : QRectF(handle.left(), handle.bottom() + 1 - 2 - width, handle.width(), width);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The handle is black at alpha 110 when active and 70 otherwise.
    painter->setBrush(QColor(0, 0, 0, active ? 110 : 70));
    // A radius of half the width gives fully rounded ends.
    painter->drawRoundedRect(shape, width / 2.0, width / 2.0);
    painter->restore();
}

} // namespace brevilox
