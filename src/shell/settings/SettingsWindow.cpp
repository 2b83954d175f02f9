#include "shell/settings/SettingsWindow.h"

#include "design/BXColor.h"

#include <QCloseEvent>
#include <QEvent>

namespace brevilox {

SettingsWindow::SettingsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("settingsWindow"));
    QPalette light = palette();
    const QColor background = BXColor::background().light();
    const QColor text = BXColor::textPrimary().light();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        light.setColor(group, QPalette::Window, background);
        light.setColor(group, QPalette::Base, QColor(Qt::white));
        light.setColor(group, QPalette::Button, background);
        light.setColor(group, QPalette::WindowText, text);
        light.setColor(group, QPalette::Text, text);
        light.setColor(group, QPalette::ButtonText, text);
    }
    setPalette(light);
}

void SettingsWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        emit deactivatedOrClosed();
    }
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit deactivatedOrClosed();
}

} // namespace brevilox
