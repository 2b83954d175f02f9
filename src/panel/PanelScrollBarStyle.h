#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

namespace brevilox {

// The scroll bar of the panel's text boxes: a thin rounded handle laid over the box's content, inside
// its rounded corners, with neither arrows nor a track (the desktop's classic bar, with its arrows,
// cut into the rounded box). It is an overlay because the style calls it transient, which makes the
// scroll area lay the bar over its viewport instead of beside it.
class PanelScrollBarStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Width of the bar, the handle within it, and the gap kept clear at both ends (the box's radius).
    static constexpr int kBarWidth = 10;
    static constexpr int kHandleWidth = 6;
    static constexpr int kEndInset = 8;

    PanelScrollBarStyle();

    // Gives the area's scroll bars this style (owned by the area).
    static void apply(QAbstractScrollArea *area);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace brevilox
