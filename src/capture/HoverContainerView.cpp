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
    report(true);
}

void HoverContainerView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    report(false);
}

void HoverContainerView::report(bool entered)
{
    if (onHoverChange) {
        // A copy: the handler may replace or clear the field while it runs.
        const auto handler = onHoverChange;
        handler(entered);
    }
}

} // namespace brevilox
