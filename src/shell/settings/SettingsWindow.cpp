#include "shell/settings/SettingsWindow.h"

#include "design/BXColor.h"
#include "design/BXLightPalette.h"

#include <QCloseEvent>
#include <QEvent>

namespace brevilox {

SettingsWindow::SettingsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setPalette(BXLightPalette::make(BXColor::background().light()));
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
