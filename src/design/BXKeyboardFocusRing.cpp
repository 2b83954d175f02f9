/*
 * A transparent overlay child that covers its host and paints the design's ring around whichever
 * wanted control inside the host holds the focus. The application-wide focusChanged signal drives
 * follow(), which picks the target and installs this object as event filter on the target and each
 * ancestor up to the host. eventFilter turns their moves, resizes, shows and hides into repaints,
 * and keeps the overlay sized to the host and raised above it. paintEvent draws only while the
 * target still has focus and its window records a keyboard focus change.
 */
#include "design/BXKeyboardFocusRing.h"

#include "design/BXKeyboardFocus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace brevilox {

BXKeyboardFocusRing::BXKeyboardFocusRing(QWidget *host) : QWidget(host)
{
    setObjectName(QStringLiteral("keyboardFocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Matches the host now; later host resizes are followed in eventFilter.
    setGeometry(host->rect());
    host->installEventFilter(this);
    // focusChanged fires for every widget in the application, so follow() keeps only the host's
    // descendants.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
    raise();
    show();
}

bool BXKeyboardFocusRing::wanted(const QWidget *widget)
{
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)
        || qobject_cast<const QTabBar *>(widget)) {
        return true;
    }
    const auto *button = qobject_cast<const QPushButton *>(widget);
    // Among push buttons, only a default one with no style sheet of its own qualifies; every other
    // push button returns false.
    return button && button->isDefault() && button->styleSheet().isEmpty();
}

void BXKeyboardFocusRing::unwatch()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_watched)) {
        if (widget) {
            widget->removeEventFilter(this);
        }
    }
    m_watched.clear();
}

void BXKeyboardFocusRing::follow(QWidget *focus)
{
    QWidget *host = parentWidget();
    // A null focus, a widget outside the host or an unwanted widget clears the target. An
    // unchanged target returns early, so the filters are not installed twice.
    QWidget *target = focus && host->isAncestorOf(focus) && wanted(focus) ? focus : nullptr;
    if (target == m_target) {
        return;
    }
    // Removes the filters from the previous chain first, so widgets that are no longer relevant
    // stop causing repaints.
    unwatch();
    m_target = target;
    if (target) {
        // Wherever it moves (a layout, a scroll), the ring goes with it.
        for (QWidget *widget = target; widget && widget != host; widget = widget->parentWidget()) {
            widget->installEventFilter(this);
            // Held as QPointer, so unwatch() skips any ancestor destroyed meanwhile.
            m_watched << widget;
        }
        if (auto *tabs = qobject_cast<QTabBar *>(target)) {
            // Only the current tab is ringed, so a tab change must repaint. UniqueConnection stops
            // a refocused bar from being connected again.
            connect(tabs, &QTabBar::currentChanged, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
        }
        raise();
    }
    update();
}

bool BXKeyboardFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    // The host's own events only resize or raise the overlay; they never repaint it.
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        } else if (event->type() == QEvent::ChildAdded) {
            raise(); // above content added later
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        update();
        break;
    default:
        break;
    }
    // Events are only observed, never consumed.
    return false;
}

void BXKeyboardFocusRing::paintEvent(QPaintEvent *)
{
    QWidget *target = m_target;
    // Qt sets WA_KeyboardFocusChange on the window when focus moves by keyboard, so a click that
    // moves the focus makes the ring disappear.
    if (!target || !target->isVisible() || !target->hasFocus()
        || !target->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        return;
    }
    QRect box = target->rect();
    // For a tab bar the ring goes round the current tab; with no tabs (index -1) it goes round the
    // whole bar.
    if (const auto *tabs = qobject_cast<const QTabBar *>(target); tabs && tabs->currentIndex() >= 0) {
        box = tabs->tabRect(tabs->currentIndex());
    }
    QWidget *host = parentWidget(); // the ring lies over all of it, at its origin
    // The target's corner is mapped into host coordinates, then shifted by the overlay's own
    // position, which is normally (0,0) because it covers the host.
    QRectF ring(QPointF(target->mapTo(host, box.topLeft()) - pos()), QSizeF(box.size()));
    // Only where the control itself shows: not over what a scroll area hides of it.
    QRect shown = rect();
    for (QWidget *holder = target->parentWidget(); holder && holder != host; holder = holder->parentWidget()) {
        // A holder whose parent is a scroll area is that area's viewport. Intersecting with each
        // viewport's rect trims the ring to the part that can be seen, e.g. a viewport at (10,40)
        // sized 200x100 limits it to that box.
        if (qobject_cast<QAbstractScrollArea *>(holder->parentWidget())) {
            shown &= QRect(holder->mapTo(host, QPoint(0, 0)) - pos(), holder->size());
        }
    }
    QPainter painter(this);
    painter.setClipRect(shown);
    // Just outside the control: the ring's inner edge is the control's edge.
    const qreal width = BXKeyboardFocus::kRingWidth;
    QPainterPath outline;
    // Two subpaths: the outer one is grown by 2 px with radius 6, the inner one has radius 4.
    // Under the default odd-even fill only the 2 px band between them is painted.
    outline.addRoundedRect(ring.adjusted(-width, -width, width, width), 4 + width, 4 + width);
    outline.addRoundedRect(ring, 4, 4);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, BXKeyboardFocus::ringColor());
}

} // namespace brevilox
