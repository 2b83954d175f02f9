#pragma once

#include "design/BXKeyboardButton.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QSizeF>

#include <array>
#include <optional>

namespace brevilox {

// A plain panel button: one of our images drawn as a template in a tint, optionally followed by a
// text, inside padding that belongs to the hit area, over an optional filled shape with its own
// radius per corner. Shows only its label; takes no keyboard focus. A disabled button ignores
// clicks (QAbstractButton), and so do shortcuts parented to it.
class PanelIconButton final : public BXKeyboardButton {
    Q_OBJECT
public:
    PanelIconButton(QString imageName, QSizeF iconSize, QWidget *parent = nullptr);

    QString imageName() const { return m_imageName; }
    QSizeF iconSize() const { return m_iconSize; }
    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);
    void setPadding(const QMarginsF &padding);
    // A text after the icon, `spacing` apart.
    void setLabel(const QString &text, const QFont &font, qreal spacing);
    // A filled shape behind the label; radii clockwise from the top-left.
    void setBackground(const QColor &fill, std::array<qreal, 4> radii);
    // A fixed size instead of the label's own; the label is centred in it.
    void setFixedButtonSize(const QSizeF &size);

    // Where the icon and the text are drawn, inside the padding; the focus ring runs along the
    // button's edge, so padding at least as wide as the ring keeps it off them.
    QRectF contentRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF labelSize() const;

    QString m_imageName;
    QSizeF m_iconSize;
    QColor m_tint = Qt::black;
    QMarginsF m_padding;
    QString m_text;
    QFont m_font;
    qreal m_spacing = 0;
    std::optional<QColor> m_fill;
    std::array<qreal, 4> m_radii{};
    std::optional<QSizeF> m_fixedSize;
};

} // namespace brevilox
