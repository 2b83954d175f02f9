#include "setup/SetupWindow.h"

#include "core/i18n/Localization.h"
#include "design/BXLightPalette.h"
#include "setup/SetupRootView.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace brevilox {

SetupWindow::SetupWindow(QWidget *content, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_content(content)
{
    setWindowTitle(localized(QStringLiteral("Set up Brevilox")));
    setObjectName(QStringLiteral("setupWindow"));
    // Light whatever the desktop's appearance: the design tokens resolve by the palette.
    setPalette(BXLightPalette::make(Qt::white));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    layout->addWidget(content);
    setFixedSize(SetupRootView::kWidth, SetupRootView::kHeight);
}

QPointF SetupWindow::panelAnchor(const QRectF &frame, const QSizeF &panelSize)
{
    return {frame.center().x() - panelSize.width() / 2 + 40, frame.center().y() - panelSize.height() / 2 - 16};
}

void SetupWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !focusWidget()) {
        setFocus(Qt::ActiveWindowFocusReason);
    }
}

void SetupWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        emit closed();
    }
}

void SetupWindow::mousePressEvent(QMouseEvent *event)
{
    // A press that no control took lands here: the background moves the window.
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace brevilox
