#include "panel/PanelAlertLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace brevilox {
namespace {

// An alert to assistive technologies: a screen reader reads an alert out when it starts showing
// (on AT-SPI, its "showing" state change), where a plain label is read only when the user walks to it.
QAccessibleInterface *alertAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(PanelAlertLabel::staticMetaObject.className()) && object
        && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    }
    return nullptr;
}

} // namespace

PanelAlertLabel::PanelAlertLabel(QWidget *parent) : QLabel(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(alertAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setWordWrap(true);
    setVisible(false);
}

void PanelAlertLabel::setMessage(const QString &message)
{
    if (message == text()) {
        return;
    }
    setText(message);
    // The name and the description both carry the message: readers differ in which they speak.
    setAccessibleName(message);
    setAccessibleDescription(message);
    const bool wasShowing = isVisible();
    setVisible(!message.isEmpty());
    if (wasShowing && isVisible()) {
        announce(); // a newly shown label announces itself in showEvent
    }
}

void PanelAlertLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    announce();
}

void PanelAlertLabel::announce()
{
    if (text().isEmpty()) {
        return;
    }
    // Platforms with an alert event get it; on AT-SPI the alert role and the showing state speak.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace brevilox
