#include "panel/PanelController.h"

#include "capture/HoverContainerView.h"
#include "base/LogCategories.h"
#include "design/LocalizedRoot.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelWindow.h"
#include "platform/Workspace.h"

#include <QCursor>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace brevilox {

namespace {

using Event = PanelVisibilityPolicy::Event;
using Decision = PanelVisibilityPolicy::Decision;
using OpenReason = PanelVisibilityPolicy::OpenReason;

// Half-open, as a pointer test: a point on the shared edge of two screens belongs to one of them.
bool holds(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
           && point.y() < rect.bottom();
}

} // namespace

PanelController::PanelController(PanelViewModel &viewModel, ContentFactory content, Environment environment,
                                 QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_environment(std::move(environment)),
      m_panel(std::make_unique<PanelWindow>())
{
    if (!m_environment.mouseLocation) {
        m_environment.mouseLocation = [] { return QPointF(QCursor::pos()); };
    }
    Q_ASSERT(m_environment.screens);
    if (!m_environment.screens) {
        m_environment.screens = [] { return QList<ScreenInfo>(); }; // placed in the fallback area
    }

    // The content: the screens inside the language root, inside the hover-reporting container.
    const QRect frame(0, 0, PanelWindow::kSide, PanelWindow::kSide);
    m_container = new HoverContainerView(frame);
    auto *layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelViewModel *model = &m_viewModel;
    layout->addWidget(new LocalizedRoot(
        m_environment.languageManager,
        [model, content = std::move(content)]() -> QWidget * { return content ? content(*model) : nullptr; }));
    m_panel->setContentView(m_container);

    connect(&m_environment.input, &GlobalInputMonitor::monitoredEvent, this,
            [this](GlobalInputMonitor::Token monitor, const GlobalInputMonitor::Event &event) {
                if (m_outsideMonitor == monitor) {
                    handleOutside(event);
                }
            });
    connect(m_container, &HoverContainerView::hoverChanged, this, [this](bool entered) {
        send(Event::of(entered ? Event::Kind::MouseEntered : Event::Kind::MouseExited));
    });
    connect(m_panel.get(), &PanelWindow::interacted, this, [this] {
        m_panel->activate();
        send(Event::of(Event::Kind::Interacted));
    });
    QPointer<PanelController> self(this);
    m_viewModel.setCurrentSessionNumber([self]() -> quint64 { return self ? self->m_sessionID : 0; });
    m_viewModel.setHidePanel([self]() -> QCoro::Task<> {
        if (self) {
            co_await self->hidePanel();
        }
    });
    connect(&m_viewModel, &PanelViewModel::showRequested, this, &PanelController::showPanel);
    connect(&m_viewModel, &PanelViewModel::closeRequested, this, &PanelController::close);
}

PanelController::~PanelController()
{
    // The panel goes after the members its reports would reach.
    m_panel->disconnect(this);
    m_container->disconnect(this);
    cancelHideTimer();
    removeOutsideMonitor();
}

// --- show and close ---

void PanelController::show(OpenReason reason, bool captureSelection, const QPointF &point)
{
    const quint64 session = ++m_sessionID;
    emit visibilityChanged(true);
    // Runs to the view model's first wait at once; the rest continues when the session start ends.
    runShow(session, reason, captureSelection, point);
}

QCoro::Task<> PanelController::runShow(quint64 session, OpenReason reason, bool captureSelection, QPointF point)
{
    QPointer<PanelController> self(this);
    try {
        co_await m_viewModel.beginSession(session, reason != OpenReason::Hotkey, captureSelection);
    } catch (const std::exception &error) {
        // A session start that failed still opens the panel on whatever screen it left.
        qCWarning(lcPanel) << "session" << session << "start failed with" << typeid(error).name();
    }
    if (!self || m_sessionID != session) {
        co_return; // a newer show or a close took over while the selection was read
    }
    // The run's screen is in the first frame; building and sending its request comes after it.
    // A panel already on screen has no first frame to wait for.
    const bool firstFrame = !m_panel->isShown();
    m_viewModel.autoRunIfReady(/*holdRequest=*/firstFrame);
    m_panel->setFrameOrigin(origin(point, m_panel->frame().size(), m_environment.screens()));
    m_panel->showOnTop();
    if (reason != OpenReason::IconHover) {
        m_panel->activate();
    }
    send(Event::opened(reason));
    if (isMouseInside()) {
        send(Event::of(Event::Kind::MouseEntered));
    }
    if (!m_outsideMonitor) {
        installOutsideMonitor();
    }
    emit panelShown(session);
    if (firstFrame) {
        startHeldRequestAfterFrame(session);
    }
}

void PanelController::startHeldRequestAfterFrame(quint64 session)
{
    // Queued: the frame is painted and flushed before the request is built. A close or a newer
    // show drops the held request itself; the session check only saves the call.
    QPointer<PanelController> self(this);
    const auto start = [self, session] {
        if (self && self->m_sessionID == session) {
            self->m_viewModel.startHeldRequest();
        }
    };
    connect(m_panel.get(), &PanelWindow::framePainted, this, start,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    m_environment.scheduler.singleShot(kHeldRequestLimit, start);
}

void PanelController::close()
{
    ++m_sessionID; // a show still waiting for its session start is now stale
    m_viewModel.cancelGeneration();
    m_panel->hide();
    removeOutsideMonitor();
    send(Event::of(Event::Kind::Closed));
    emit visibilityChanged(false);
}

// --- the view model's hooks ---

QCoro::Task<> PanelController::hidePanel()
{
    send(Event::of(Event::Kind::Suspended));
    m_panel->hide();

    // On X11 our panel held the focus: the text goes back only into the window that has it again.
    const std::optional<CapturedText> &captured = m_viewModel.captured();
    const WindowId window = captured ? captured->sourceWindow : 0;
    if (window == 0) {
        co_return;
    }
    try {
        const bool active = co_await m_environment.workspace.activateWindow(window, kFocusHandBackTimeout);
        Q_UNUSED(active); // the write-back's own frontmost check decides what a failure means
    } catch (const std::exception &error) {
        // Likewise: a hand-back that failed leaves the decision to the write-back.
        qCWarning(lcPanel) << "focus hand-back failed with" << typeid(error).name();
    }
}

void PanelController::showPanel()
{
    // A panel closed meanwhile (or never opened) stays closed.
    if (!m_visibility.isOpen) {
        return;
    }
    m_panel->showOnTop();
    m_panel->activate();
    send(Event::reshown(isMouseInside()));
}

// --- the visibility policy ---

void PanelController::send(const Event &event)
{
    const QList<Decision> decisions = m_visibility.handle(event);
    for (const Decision &decision : decisions) {
        switch (decision.kind) {
        case Decision::Kind::StartTimer:
            startHideTimer(decision.seconds);
            break;
        case Decision::Kind::CancelTimer:
            cancelHideTimer();
            break;
        case Decision::Kind::Close:
            close();
            break;
        }
    }
}

void PanelController::startHideTimer(double seconds)
{
    cancelHideTimer();
    const auto delay = Scheduler::Duration(static_cast<qint64>(std::llround(seconds * 1000.0)));
    QPointer<PanelController> self(this);
    m_hideTimer = m_environment.scheduler.singleShot(delay, [self] {
        if (self) {
            self->m_hideTimer = 0;
            self->send(Event::of(Event::Kind::HideTimerFired));
        }
    });
}

void PanelController::cancelHideTimer()
{
    if (m_hideTimer != 0) {
        m_environment.scheduler.cancel(m_hideTimer);
        m_hideTimer = 0;
    }
}

// --- presses in other applications ---

void PanelController::installOutsideMonitor()
{
    // Refused: stays empty, and the next completed show tries again.
    m_outsideMonitor = m_environment.input.addMonitor(kOutsideMask);
}

void PanelController::removeOutsideMonitor()
{
    if (m_outsideMonitor) {
        m_environment.input.removeMonitor(*m_outsideMonitor);
        m_outsideMonitor.reset();
    }
}

void PanelController::handleOutside(const GlobalInputMonitor::Event &event)
{
    // The monitor leaves out what is aimed at our own windows; a press on the panel or a key while
    // it has the focus must never count as outside, whichever monitor delivers it.
    if (event.type == GlobalInputMonitor::keyDown) {
        if (m_panel->isShown() && m_panel->isActiveWindow()) {
            return;
        }
        send(Event::of(Event::Kind::KeyPressedOutside));
        return;
    }
    if (m_panel->isShown() && holds(m_panel->frame(), event.location)) {
        return;
    }
    send(Event::of(Event::Kind::ClickedOutside));
}

// --- placement ---

bool PanelController::isMouseInside() const
{
    return m_panel->isShown() && holds(m_panel->frame(), mouseLocation());
}

QPointF PanelController::mouseLocation() const
{
    return m_environment.mouseLocation();
}

QPointF PanelController::origin(const QPointF &near, const QSizeF &size, const QList<ScreenInfo> &screens)
{
    QRectF area(0, 0, 1440, 900);
    if (!screens.isEmpty()) {
        const auto screen = std::find_if(screens.begin(), screens.end(),
                                         [&near](const ScreenInfo &s) { return holds(s.frame, near); });
        area = (screen != screens.end() ? *screen : screens.first()).visibleFrame;
    }
    const double w = size.width();
    const double h = size.height();

    double x = near.x() - kOffsetX;
    double y = near.y() + kOffsetY; // hangs below the point
    if (y + h > area.bottom()) {
        y = near.y() - kOffsetY - h; // stands above it
    }
    // Lower bounds first, so that a panel too large for the area keeps its top and right margins.
    x = std::max(x, area.left() + kScreenMargin);
    x = std::min(x, area.right() - w - kScreenMargin);
    y = std::min(y, area.bottom() - h - kScreenMargin);
    y = std::max(y, area.top() + kScreenMargin);
    return {x, y};
}

} // namespace brevilox
