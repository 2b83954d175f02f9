#pragma once

#include <QPainterPath>
#include <QWidget>

class QPainter;

namespace brevilox {

// The application's logo ("app-icon") at a fixed size, stretched to size × size with smooth
// scaling and clipped to a rounded square whose corner radius is 0.225 × size. Qt has no
// continuous-curvature corners; a circular-arc rounded rectangle stands in for them. The logo is
// decoration: it carries no accessible name.
class LogoView final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRatio = 0.225;

    explicit LogoView(qreal size, QWidget *parent = nullptr);

    qreal logoSize() const { return m_size; }
    qreal cornerRadius() const { return cornerRadius(m_size); }
    static qreal cornerRadius(qreal size) { return kCornerRatio * size; }
    // The clip of a logo of `size` whose top-left corner is at `topLeft`.
    static QPainterPath clipPath(const QPointF &topLeft, qreal size);

    // Draws the logo with `painter` (its transform applies), for hosts that paint it themselves,
    // e.g. scaled.
    static void draw(QPainter &painter, const QPointF &topLeft, qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};

} // namespace brevilox
