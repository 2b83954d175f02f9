#include "capture/HoverContainerView.h"

#include <QEnterEvent>

namespace brevilox {

HoverContainerView::HoverContainerView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    if (frame.isValid()) {
        setGeometry(frame);
    }
}

void HoverContainerView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit hoverChanged(true);
}

void HoverContainerView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit hoverChanged(false);
}

} // namespace brevilox
