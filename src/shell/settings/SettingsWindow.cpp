#include "shell/settings/SettingsWindow.h"

#include "design/BXColor.h"
#include "design/BXKeyboardFocusRing.h"
#include "design/BXLightPalette.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>

namespace brevilox {

SettingsWindow::SettingsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setPalette(BXLightPalette::make(BXColor::background().light()));
    // The style's own ring of check boxes, the tab bar and a default button is too pale to see.
    new BXKeyboardFocusRing(this);

    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &SettingsWindow::quitRequested);
}

void SettingsWindow::keyPressEvent(QKeyEvent *event)
{
    // Reached only when nothing inside took the key: an open sheet or list closes first.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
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
