#include "capture/IconHostView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QChildEvent>
#include <QMouseEvent>

namespace brevilox {

namespace {

QAccessibleInterface *iconHostAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(IconHostView::staticMetaObject.className()) && object
        && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Button);
    }
    return nullptr;
}

} // namespace

IconHostView::IconHostView(const QRect &frame, QWidget *parent) : HoverContainerView(frame, parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(iconHostAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void IconHostView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    emit pointerMoved();
}

void IconHostView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        HoverContainerView::mousePressEvent(event);
        return;
    }
    event->accept();
    emit clicked();
}

void IconHostView::childEvent(QChildEvent *event)
{
    HoverContainerView::childEvent(event);
    // Presses over a child land on this view instead.
    if (event->added() && event->child()->isWidgetType()) {
        static_cast<QWidget *>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

} // namespace brevilox
