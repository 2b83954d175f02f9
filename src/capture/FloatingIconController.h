#pragma once

#include "capture/FloatingIconPresenting.h"
#include "capture/FloatingIconState.h"
#include "capture/IconWindowing.h"
#include "base/Scheduler.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

namespace brevilox {

// The floating icon beside a fresh selection: the selection watcher shows and hides it; resting
// the pointer on it for half a second, or clicking it, hides it and asks for the panel through
// `openRequested` (with the icon's frame, and true after a click).
//
// An icon that appears right under a still pointer does not count as hovered until the pointer
// has moved more than kRestingTolerance from where it was. When the icon moves to a new frame, any
// hover in progress ends: the pointer is not on the icon it was resting on any more.
class FloatingIconController final : public QObject, public FloatingIconPresenting {
    Q_OBJECT
public:
    static constexpr double kIconSide = 32.0;
    static constexpr std::chrono::milliseconds kHoverDelay{500};
    static constexpr double kRestingTolerance = 2.0;

    using WindowFactory = std::function<std::unique_ptr<IconWindowing>(FloatingIconState &state)>;

    // `mouseLocation` gives the pointer in global logical coordinates (default: QCursor::pos());
    // `makeWindow` builds the window (default: an IconWindow drawing `state`).
    explicit FloatingIconController(Scheduler &scheduler, std::function<QPointF()> mouseLocation = {},
                                    WindowFactory makeWindow = {}, QObject *parent = nullptr);
    ~FloatingIconController() override;

    void show(const QRectF &frame) override;
    void hide() override;

    FloatingIconState &state() { return *m_state; }
    IconWindowing &window() { return *m_window; }
    bool hasHoverTimer() const { return m_hoverTimer != 0; }
    std::optional<QPointF> restingPointer() const { return m_restingPointer; }

signals:
    void openRequested(const QRectF &frame, bool clicked);

private:
    void handleHover(bool entered);
    void handlePointerMoved();
    void handleClick();
    void hoverTimerFired();
    void open(bool clicked);
    void cancelHoverTimer();

    Scheduler &m_scheduler;
    std::function<QPointF()> m_mouseLocation;
    std::unique_ptr<FloatingIconState> m_state;
    std::unique_ptr<IconWindowing> m_window; // after m_state: it draws the state
    Scheduler::TimerId m_hoverTimer = 0;
    std::optional<QPointF> m_restingPointer;
};

} // namespace brevilox
