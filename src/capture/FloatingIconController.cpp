#include "capture/FloatingIconController.h"

#include "capture/IconWindow.h"
#include "core/i18n/Localization.h"

#include <QCursor>

#include <cmath>

namespace brevilox {

namespace {

// Whether `frame` holds `point`, its right and bottom edges excluded.
bool holds(const QRectF &frame, const QPointF &point)
{
    return point.x() >= frame.left() && point.x() < frame.left() + frame.width() && point.y() >= frame.top()
        && point.y() < frame.top() + frame.height();
}

} // namespace

FloatingIconController::FloatingIconController(Scheduler &scheduler, std::function<QPointF()> mouseLocation,
                                               WindowFactory makeWindow, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_mouseLocation(mouseLocation ? std::move(mouseLocation) : [] { return QPointF(QCursor::pos()); })
    , m_state(std::make_unique<FloatingIconState>())
{
    m_window = makeWindow ? makeWindow(*m_state) : std::make_unique<IconWindow>(*m_state);
    // The window belongs to this controller and goes with it, so its handlers may hold `this`
    // (they are dropped before the window goes).
    m_window->setHandlers([this](bool entered) { handleHover(entered); }, [this] { handleClick(); },
                          [this] { handlePointerMoved(); });
}

FloatingIconController::~FloatingIconController()
{
    cancelHoverTimer();
    // A window torn down under the pointer still reports the pointer leaving: not to us any more.
    m_window->setHandlers({}, {}, {});
}

void FloatingIconController::show(const QRectF &frame)
{
    m_window->setHelpText(localized(QStringLiteral("mac.icon.help")));
    if (!m_window->isShown() || m_window->frame() != frame) {
        // A hover on the icon's old place does not carry over to the new one: without this, a
        // pointer resting where the icon was would open the panel once the old timer ran out.
        cancelHoverTimer();
        m_state->setHovering(false);
        const QPointF pointer = m_mouseLocation();
        m_restingPointer = holds(frame, pointer) ? std::optional<QPointF>(pointer) : std::nullopt;
    }
    m_window->setFrame(frame);
    m_window->showOnTop();
}

void FloatingIconController::hide()
{
    if (!m_window->isShown() && m_hoverTimer == 0) {
        return;
    }
    cancelHoverTimer();
    m_state->setHovering(false);
    m_window->hideWindow();
}

// A window that appears under the pointer is entered at once on X11, before the pointer moves: an
// enter ignored for a resting pointer then counts as soon as the pointer has really moved.
void FloatingIconController::handlePointerMoved()
{
    if (!m_window->isShown() || !m_restingPointer || m_hoverTimer != 0) {
        return;
    }
    const QPointF pointer = m_mouseLocation();
    if (std::hypot(pointer.x() - m_restingPointer->x(), pointer.y() - m_restingPointer->y()) > kRestingTolerance) {
        handleHover(true);
    }
}

void FloatingIconController::handleHover(bool entered)
{
    if (!m_window->isShown()) {
        return;
    }
    cancelHoverTimer();
    if (entered) {
        if (m_restingPointer) {
            const QPointF pointer = m_mouseLocation();
            if (std::hypot(pointer.x() - m_restingPointer->x(), pointer.y() - m_restingPointer->y())
                <= kRestingTolerance) {
                return; // the icon appeared under a pointer that has not really moved onto it
            }
        }
        m_restingPointer.reset();
        m_state->setHovering(true);
        m_hoverTimer = m_scheduler.singleShot(kHoverDelay, [this] {
            m_hoverTimer = 0;
            hoverTimerFired();
        });
    } else {
        m_restingPointer.reset();
        m_state->setHovering(false);
    }
}

void FloatingIconController::handleClick()
{
    open(true);
}

void FloatingIconController::hoverTimerFired()
{
    open(false);
}

void FloatingIconController::open(bool clicked)
{
    const QRectF frame = m_window->frame();
    hide();
    emit openRequested(frame, clicked);
}

void FloatingIconController::cancelHoverTimer()
{
    if (m_hoverTimer != 0) {
        m_scheduler.cancel(std::exchange(m_hoverTimer, 0));
    }
}

} // namespace brevilox
