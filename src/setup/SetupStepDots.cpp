/*
 * Paints one filled circle per entry in `m_dots` and keeps the widget's accessible name in step
 * with that list. `setDots` replaces the list, renames the widget and schedules a repaint;
 * `paintEvent` reads each dot's state to choose its fill and its mark.
 */
#include "setup/SetupStepDots.h"

#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "setup/SetupParts.h"

#include <QPainter>

namespace brevilox {

SetupStepDots::SetupStepDots(const SetupFlow::Dots &dots, QWidget *parent) : QWidget(parent), m_dots(dots)
{
    // The size is fixed once from `sizeHint`, 60 × 16 for three dots, and does not follow later
    // `setDots` calls.
    setFixedSize(sizeHint());
    setAccessibleName(SetupFlow::accessibleName(m_dots));
}

void SetupStepDots::setDots(const SetupFlow::Dots &dots)
{
    m_dots = dots;
    setAccessibleName(SetupFlow::accessibleName(m_dots));
    update();
}

void SetupStepDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(9);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    for (int i = 0; i < int(m_dots.size()); ++i) {
        // Each circle starts 22 px after the previous one (16 px across plus a 6 px gap), so the
        // three dots sit at x = 0, 22 and 44.
        const QRectF circle(i * 22.0, 0, 16, 16);
        const SetupFlow::Dot dot = m_dots[i];
        painter.setPen(Qt::NoPen);
        // Only pending dots take the tertiary fill; done and current dots share the green.
        painter.setBrush(dot == SetupFlow::Dot::Pending ? BXColor::fillTertiary().resolved(false)
                                                        : BXColor::successGreen().resolved(false));
        painter.drawEllipse(circle);
        if (dot == SetupFlow::Dot::Done) {
            const QImage check = setupParts::symbol(QStringLiteral("checkmark"), 8, BXColor::white().resolved(false));
            // The 8 px check mark is centred by stepping 4 px up and left from the circle's
            // centre.
            painter.drawImage(QRectF(circle.center() - QPointF(4, 4), QSizeF(8, 8)), check);
        } else {
            painter.setPen(dot == SetupFlow::Dot::Current ? BXColor::white().resolved(false)
                                                          : BXColor::grey().resolved(false));
            // The label is 1-based, so the first dot reads 1.
            painter.drawText(circle, Qt::AlignCenter, localizedFormat(QStringLiteral("%lld"), qlonglong(i + 1)));
        }
    }
}

} // namespace brevilox
