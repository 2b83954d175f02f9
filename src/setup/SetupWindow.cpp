/*
 * Wraps one content widget in a fixed-size, frameless top-level window. It adds two children that
 * sit outside the layout: a close button and an edge outline. `placeCloseButton` positions both
 * and raises them over the content, and it runs again on every resize. The close button goes
 * through `QWidget::close`, so the `closed` signal comes only from `closeEvent`.
 */
#include "setup/SetupWindow.h"

#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "design/BXLightPalette.h"
#include "panel/PanelIconButton.h"
#include "setup/SetupRootView.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

namespace brevilox {

namespace {

// Without a frame from the window manager the window draws its own edge, over the content.
class Edge final : public QWidget {
public:
    // The outline lets clicks pass through, so they reach the controls and the background drag
    // beneath it.
    explicit Edge(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(BXColor::grey().resolved(false));
        // Shrinking by one pixel keeps the right and bottom lines of the 1 px rectangle inside the
        // widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

SetupWindow::SetupWindow(QWidget *content, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_content(content),
      m_close(new PanelIconButton(QStringLiteral("ic_xmark"), QSizeF(14, 14), this)),
      m_edge(new Edge(this))
{
    setObjectName(QStringLiteral("setupWindow"));
    // Light whatever the desktop's appearance: the design tokens resolve by the palette.
    setPalette(BXLightPalette::make(Qt::white));
    // Auto-fill paints the light palette's window colour behind the content.
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    layout->addWidget(content);
    setFixedSize(SetupRootView::kWidth, SetupRootView::kHeight);

    // `m_close` was built as a `PanelIconButton` in the initialiser list, which is what allows
    // this downcast.
    auto *close = static_cast<PanelIconButton *>(m_close);
    close->setObjectName(QStringLiteral("setupClose"));
    close->setPadding(QMarginsF(4, 4, 4, 4));
    close->setTint(BXColor::textSecondary().resolved(false));
    close->setToolTip(localized(QStringLiteral("mac.panel.close")));
    close->setAccessibleName(localized(QStringLiteral("mac.panel.close")));
    // Clicking routes through `closeEvent`, so clicking and other ways of closing all report
    // through `closed`.
    connect(close, &QAbstractButton::clicked, this, &QWidget::close);
    placeCloseButton();
}

void SetupWindow::placeCloseButton()
{
    // Centred in the top strip, as far from the right edge as from the strip's top.
    const int strip = SetupRootView::Options{}.titleBarHeight;
    // The button is outside the layout, so nothing sizes it unless this line does.
    m_close->resize(m_close->sizeHint());
    // For example, with a 40 px strip and a 22 px button, `top` is 9 and the button's right edge
    // sits 13 px in from the window's.
    const int top = (strip - m_close->height()) / 2;
    m_close->move(width() - m_close->width() - top - 4, top);
    m_close->raise();
    m_edge->setGeometry(rect());
    // The outline is raised last, so it draws over both the content and the close button.
    m_edge->raise();
}

void SetupWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCloseButton();
}

QPointF SetupWindow::panelAnchor(const QRectF &frame, const QSizeF &panelSize)
{
    // For example, a frame centred at (500, 400) and a 300 × 200 panel give (390, 284). The
    // panel's top-left then sits at (350, 300), which centres it on the frame.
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
    // `closed` is emitted only for a close that was accepted.
    if (event->isAccepted()) {
        emit closed();
    }
}

void SetupWindow::mousePressEvent(QMouseEvent *event)
{
    // A press that no control took lands here: the background moves the window.
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
        // The window manager now runs the drag. If there is no native window or the move is
        // refused, the press falls through to the base handler.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace brevilox
