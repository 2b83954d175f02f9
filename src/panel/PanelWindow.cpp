#include "panel/PanelWindow.h"

#include "capture/WindowMasking.h"
#include "panel/PanelRootView.h"
#include "panel/PanelStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace brevilox {

PanelWindow::PanelWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Showing never takes the focus by itself; the owner makes the panel key when it should be.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    // It holds the focus itself until the user tabs to a control (activate() gives it), but is no
    // stop on the way round, and a click on its background or on a button (which takes no focus
    // by a click) must not pull the focus out of the text box.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSide, kSide);
    // The panel stays light whatever the desktop's colour scheme.
    setPalette(QPalette(QColor(0xEF, 0xEF, 0xEF), QColor(0xFF, 0xFF, 0xFF)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    qApp->installEventFilter(this);
}

PanelWindow::~PanelWindow()
{
    qApp->removeEventFilter(this);
}

void PanelWindow::setCompositorWatch(CompositorWatch &watch)
{
    if (m_watch) {
        disconnect(m_watch, &CompositorWatch::compositingChanged, this, nullptr);
    }
    m_masking.reset();
    m_watch = &watch;
    connect(&watch, &CompositorWatch::compositingChanged, this, [this](bool compositing) {
        setShadowMargin(compositing ? kShadowMargin : 0);
        m_masking->update();
    });
    setShadowMargin(watch.isCompositing() ? kShadowMargin : 0);
    m_masking = std::make_unique<WindowMasking>(*this, watch, [this] {
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(m_margin, m_margin, -m_margin, -m_margin),
                            PanelRootView::kCornerRadius, PanelRootView::kCornerRadius);
        return QRegion(card.toFillPolygon().toPolygon());
    }, panelColor(BXColor::background())); // the card's own colour: its rounded edge blends into it
}

void PanelWindow::setShadowMargin(int margin)
{
    if (margin == m_margin) {
        return;
    }
    const QPoint card = pos() + QPoint(m_margin, m_margin);
    m_margin = margin;
    setFixedSize(kSide + 2 * margin, kSide + 2 * margin);
    layout()->setContentsMargins(margin, margin, margin, margin);
    move(card - QPoint(margin, margin));
    update();
}

QRectF PanelWindow::frame() const
{
    return QRectF(geometry()).adjusted(m_margin, m_margin, -m_margin, -m_margin);
}

void PanelWindow::paintEvent(QPaintEvent *)
{
    emit framePainted();
    if (m_margin == 0) {
        if (m_masking) {
            QPainter painter(this);
            m_masking->paintBackdrop(painter);
        }
        return;
    }
    // A soft shadow, a little lower than the card; the compositor blends it with what lies behind.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(m_margin, m_margin, -m_margin, -m_margin);
    for (int i = m_margin - 2; i > 0; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), PanelRootView::kCornerRadius + i,
                              PanelRootView::kCornerRadius + i);
        painter.fillPath(shadow, QColor(0, 0, 0, 6));
    }
}

bool PanelWindow::isMasked() const
{
    return m_masking && m_masking->isMasked();
}

void PanelWindow::setContentView(QWidget *view)
{
    if (m_contentView) {
        layout()->removeWidget(m_contentView);
        delete m_contentView;
    }
    m_contentView = view;
    if (view) {
        view->setParent(this);
        layout()->addWidget(view);
    }
}

void PanelWindow::setFrameOrigin(const QPointF &topLeft)
{
    move(qRound(topLeft.x()) - m_margin, qRound(topLeft.y()) - m_margin);
}

void PanelWindow::showOnTop()
{
    if (!isVisible()) {
        show();
    }
    raise();
}

void PanelWindow::activate()
{
    if (!isActiveWindow()) {
        activateWindow();
    }
    // Becoming the key window never moves the focus inside it: every press inside the panel
    // activates it, so taking the focus here would pull it out of the answer box the user types in
    // or off the control Tab just reached. Only a panel whose focus is nowhere yet holds it itself.
    if (!focusWidget()) {
        setFocus(Qt::ActiveWindowFocusReason);
    }
}

void PanelWindow::setVisible(bool visible)
{
    if (!visible) {
        m_dragStart.reset();
    }
    QWidget::setVisible(visible);
}

bool PanelWindow::ownsWindow(const QWindow *window) const
{
    const QWindow *mine = windowHandle();
    if (!mine) {
        return false;
    }
    for (const QWindow *w = window; w; w = w->transientParent()) {
        if (w == mine) {
            return true;
        }
    }
    return false;
}

namespace {

// The panel's controls that Tab reaches, in reading order: rows from top to bottom (a control whose
// top lies above the middle of a row's first control belongs to that row), each from left to right.
// The screens build their controls in whatever order suits their code, and chips come and go with
// the model, so the order Qt would take from their creation is no guide.
QList<QWidget *> controlsInReadingOrder(const QWidget &window)
{
    struct Placed {
        QWidget *widget;
        QRect rect;
    };
    QList<Placed> placed;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&window) && widget->isEnabled()) {
            placed.push_back({widget, QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())});
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.rect.top() < b.rect.top(); });
    QList<QWidget *> ordered;
    for (qsizetype rowStart = 0; rowStart < placed.size();) {
        qsizetype rowEnd = rowStart + 1;
        while (rowEnd < placed.size() && placed.at(rowEnd).rect.top() < placed.at(rowStart).rect.center().y()) {
            ++rowEnd;
        }
        std::stable_sort(placed.begin() + rowStart, placed.begin() + rowEnd,
                         [](const Placed &a, const Placed &b) { return a.rect.left() < b.rect.left(); });
        for (qsizetype i = rowStart; i < rowEnd; ++i) {
            ordered << placed.at(i).widget;
        }
        rowStart = rowEnd;
    }
    return ordered;
}

// Modifier keys alone are no key presses (they only change the state of the keyboard).
bool isModifierOnly(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

bool isPanelKeyEvent(const PanelWindow &panel, QObject *watched, QEvent *event)
{
    return watched->isWindowType() && panel.ownsWindow(static_cast<QWindow *>(watched))
           && !isModifierOnly(static_cast<QKeyEvent *>(event));
}

} // namespace

PanelWindow::KeyStamp PanelWindow::stampOf(const QKeyEvent *event)
{
    return {event->timestamp(), event->key(), event->nativeScanCode()};
}

bool PanelWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only what the window system hands to our window counts, and only at the window: from there
    // Qt passes the press on to the widgets (and up their parents), which must not count again.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched->isWindowType() && ownsWindow(static_cast<QWindow *>(watched))) {
            emit interacted();
        }
        break;
    case QEvent::ShortcutOverride:
        if (isPanelKeyEvent(*this, watched, event)) {
            m_pendingOverride = stampOf(static_cast<QKeyEvent *>(event));
            emit interacted();
        }
        break;
    case QEvent::KeyPress:
        if (isPanelKeyEvent(*this, watched, event)) {
            const KeyStamp stamp = stampOf(static_cast<QKeyEvent *>(event));
            if (m_pendingOverride == stamp) {
                m_pendingOverride.reset(); // the same press, already reported
            } else {
                m_pendingOverride.reset();
                emit interacted();
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool PanelWindow::focusNextPrevChild(bool next)
{
    // Qt also comes here when the focused control disappears (a screen change, a chip list
    // renewed after a pick). The new screen starts as a fresh one: the window holds the focus and
    // no control shows a ring the user did not ask for with a key.
    if (QWidget *current = QApplication::focusWidget(); current && current != this && !current->isVisible()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    const QList<QWidget *> controls = controlsInReadingOrder(*this);
    if (controls.isEmpty()) {
        return false;
    }
    // From the window itself (nothing reached yet), Tab starts at the first control and Shift+Tab
    // at the last; from a control, the walk goes round.
    const qsizetype count = controls.size();
    const qsizetype at = controls.indexOf(QApplication::focusWidget());
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    controls.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// A press reaches the panel itself only when nothing inside took it: the background.
void PanelWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The window manager moves the window where it can; otherwise we follow the pointer ourselves.
    if (QWindow *window = windowHandle(); window && window->startSystemMove()) {
        return;
    }
    m_dragStart = event->globalPosition() - frame().topLeft();
}

void PanelWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragStart && (event->buttons() & Qt::LeftButton)) {
        setFrameOrigin(event->globalPosition() - *m_dragStart);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void PanelWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragStart && event->button() == Qt::LeftButton) {
        m_dragStart.reset();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace brevilox
