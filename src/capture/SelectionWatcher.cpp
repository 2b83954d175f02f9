#include "capture/SelectionWatcher.h"

#include <QPointer>

#include <cmath>

namespace brevilox {
namespace {

constexpr double kIconSize = 32;
constexpr double kSelectionLineCap = 22;
constexpr double kElementLineCap = 28;
constexpr double kLift = 24;
constexpr double kElementEdgeReach = 320;
constexpr double kLeftOfSelection = 12 + 6;
constexpr double kPointerOffset = 24;
constexpr double kClampMargin = 2;
constexpr double kLargestSide = 10000;

constexpr Qt::Key kShiftSelectionKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,
                                           Qt::Key_Home, Qt::Key_End,   Qt::Key_PageUp, Qt::Key_PageDown};

QRectF grownByOne(const QRectF &rect) { return rect.adjusted(-1, -1, 1, 1); }

} // namespace

SelectionWatcher::SelectionWatcher(SelectionProbing &probe, FloatingIconPresenting &icon, qint32 ownPID,
                                   Environment environment, QObject *parent)
    : QObject(parent), m_probe(probe), m_icon(icon), m_ownPID(ownPID), m_environment(std::move(environment))
{
}

SelectionWatcher::~SelectionWatcher()
{
    stop();
}

void SelectionWatcher::start()
{
    if (m_isRunning) {
        return;
    }
    m_isRunning = true;
    for (const quint64 mask : {GlobalInputMonitor::leftMouseDown | GlobalInputMonitor::leftMouseUp,
                               GlobalInputMonitor::keyDown | GlobalInputMonitor::keyUp,
                               quint64(GlobalInputMonitor::scrollWheel)}) {
        if (const auto token = m_environment.input.addMonitor(mask)) {
            m_monitors.append(*token);
        }
    }
    connect(&m_environment.input, &GlobalInputMonitor::monitoredEvent, this,
            [this](GlobalInputMonitor::Token monitor, const GlobalInputMonitor::Event &event) {
                if (!m_monitors.contains(monitor)) {
                    return;
                }
                switch (event.type) {
                case GlobalInputMonitor::leftMouseDown:
                case GlobalInputMonitor::leftMouseUp:
                    handleMouse(event);
                    break;
                case GlobalInputMonitor::keyDown:
                case GlobalInputMonitor::keyUp:
                    handleKey(event);
                    break;
                case GlobalInputMonitor::scrollWheel:
                    cancel();
                    break;
                default:
                    break;
                }
            });
    connect(&m_environment.workspace, &WorkspaceNotifications::applicationActivated, this, &SelectionWatcher::cancel);
    connect(&m_environment.workspace, &WorkspaceNotifications::activeSpaceChanged, this, &SelectionWatcher::cancel);
}

void SelectionWatcher::stop()
{
    if (!m_isRunning) {
        return;
    }
    m_isRunning = false;
    for (const auto token : std::as_const(m_monitors)) {
        m_environment.input.removeMonitor(token);
    }
    disconnect(&m_environment.input, nullptr, this, nullptr);
    disconnect(&m_environment.workspace, nullptr, this, nullptr);
    m_monitors.clear();
    cancel();
}

void SelectionWatcher::setPanelOpen(bool open)
{
    if (open == m_isPanelOpen) {
        return;
    }
    m_isPanelOpen = open;
    if (open) {
        cancel();
    } else if (m_isRunning) {
        scheduleProbe(kPanelClosedDelay);
    }
}

void SelectionWatcher::cancel()
{
    ++m_generation;
    if (m_pending) {
        std::exchange(m_pending, std::nullopt)->cancel();
    }
    m_icon.hide();
}

void SelectionWatcher::scheduleProbe(Scheduler::Duration after)
{
    const int generation = ++m_generation;
    if (m_pending) {
        std::exchange(m_pending, std::nullopt)->cancel();
    }
    CancellationToken token;
    m_pending = token;
    runProbe(after, generation, token);
}

QCoro::Task<> SelectionWatcher::runProbe(Scheduler::Duration delay, int generation, CancellationToken token)
{
    QPointer<SelectionWatcher> self = this;
    co_await m_environment.scheduler.sleep(delay, token);
    if (!self || token.isCancelled() || m_isPanelOpen) {
        co_return;
    }
    const SelectionProbeResult result = co_await m_probe.probe();
    if (!self || m_generation != generation) {
        co_return; // a newer request owns the icon now
    }
    const auto frame = iconFrame(m_isPanelOpen, m_ownPID, result, m_environment.mouseLocation(),
                                 m_environment.screens());
    if (frame) {
        m_icon.show(*frame);
    } else {
        m_icon.hide();
    }
}

void SelectionWatcher::handleMouse(const GlobalInputMonitor::Event &event)
{
    if (event.type == GlobalInputMonitor::leftMouseDown) {
        m_mouseDownLocation = event.location;
        cancel();
        return;
    }
    if (event.type != GlobalInputMonitor::leftMouseUp) {
        return;
    }
    double travel = 0;
    if (m_mouseDownLocation) {
        travel = std::hypot(event.location.x() - m_mouseDownLocation->x(),
                            event.location.y() - m_mouseDownLocation->y());
    }
    m_mouseDownLocation.reset();
    if (event.clickCount > 1 || travel >= kDragDistance || event.modifiers.testFlag(Qt::ShiftModifier)) {
        scheduleProbe(kGestureDelay);
    } else {
        cancel();
    }
}

void SelectionWatcher::handleKey(const GlobalInputMonitor::Event &event)
{
    const bool selectionKey = isSelectionKey(event.key, event.modifiers.testFlag(Qt::ShiftModifier),
                                             event.modifiers.testFlag(Qt::ControlModifier));
    if (event.type == GlobalInputMonitor::keyDown) {
        if (selectionKey) {
            m_selectingKey = event.key;
        } else {
            cancel();
        }
        return;
    }
    if (event.type != GlobalInputMonitor::keyUp) {
        return;
    }
    // Compared by key only: releasing Shift before the arrow still ends the gesture.
    if (m_selectingKey == event.key) {
        m_selectingKey.reset();
        scheduleProbe(kGestureDelay);
    } else if (selectionKey) {
        scheduleProbe(kGestureDelay);
    }
}

bool SelectionWatcher::isIconEnabled(const SettingsStore &store)
{
    return store.boolValue(QStringLiteral("mac_selection_icon_enabled")).value_or(true);
}

bool SelectionWatcher::isSelectionKey(Qt::Key key, bool shiftHeld, bool controlHeld)
{
    if (controlHeld && key == Qt::Key_A) {
        return true;
    }
    return shiftHeld && std::find(std::begin(kShiftSelectionKeys), std::end(kShiftSelectionKeys), key) !=
                            std::end(kShiftSelectionKeys);
}

std::optional<QRectF> SelectionWatcher::iconFrame(bool isPanelOpen, qint32 ownPID, const SelectionProbeResult &result,
                                                  const QPointF &pointer, const QList<ScreenInfo> &screens)
{
    if (isPanelOpen || result.kind != SelectionProbeResult::Kind::Snapshot || screens.isEmpty()) {
        return std::nullopt;
    }
    const SelectionSnapshot &s = result.snapshot;
    if (s.pid == ownPID || s.isSecure || !s.selectedLength || *s.selectedLength < 1 || !s.isEditable) {
        return std::nullopt;
    }
    // The rectangles are already in global y-down coordinates; unusable ones count as absent.
    std::optional<QRectF> selection = s.selectionRect;
    std::optional<QRectF> element = s.elementFrame;
    if (selection && !isUsableRect(*selection, screens)) {
        selection.reset();
    }
    if (element && !isUsableRect(*element, screens)) {
        element.reset();
    }

    double cx = 0;
    double cy = 0;
    std::optional<QRectF> anchor;
    if (selection) {
        // Anchor on the first line of the selection: only its top part counts.
        const double lineCentre = selection->top() + std::min(selection->height(), kSelectionLineCap) / 2;
        cx = element && selection->left() - element->left() <= kElementEdgeReach ? element->left()
                                                                                   : selection->left() - kLeftOfSelection;
        cy = lineCentre - kLift;
        anchor = selection;
    } else if (element) {
        const double lineCentre = element->top() + std::min(element->height(), kElementLineCap) / 2;
        cx = element->left();
        cy = lineCentre - kLift;
        anchor = element;
    } else {
        if (!screenContaining(pointer, screens)) {
            return std::nullopt;
        }
        cx = pointer.x() - kPointerOffset;
        cy = pointer.y() - kPointerOffset;
    }
    const QRectF icon(cx - kIconSize / 2, cy - kIconSize / 2, kIconSize, kIconSize);

    std::optional<ScreenInfo> screen = anchor ? bestScreen(*anchor, screens) : std::nullopt;
    if (!screen) {
        screen = screenContaining(QPointF(cx, cy), screens);
    }
    const QRectF bounds = screen ? screen->visibleFrame : screens.first().visibleFrame;
    return clamp(icon, bounds, kClampMargin);
}

bool SelectionWatcher::isUsableRect(const QRectF &rect, const QList<ScreenInfo> &screens)
{
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height())) {
        return false;
    }
    if (rect.height() <= 0 || rect.width() < 0 || rect.width() >= kLargestSide || rect.height() >= kLargestSide) {
        return false;
    }
    const QRectF grown = grownByOne(rect);
    return std::any_of(screens.begin(), screens.end(),
                       [&](const ScreenInfo &screen) { return grown.intersects(screen.frame); });
}

std::optional<ScreenInfo> SelectionWatcher::screenContaining(const QPointF &point, const QList<ScreenInfo> &screens)
{
    for (const ScreenInfo &screen : screens) {
        if (grownByOne(screen.frame).contains(point)) {
            return screen;
        }
    }
    return std::nullopt;
}

std::optional<ScreenInfo> SelectionWatcher::bestScreen(const QRectF &rect, const QList<ScreenInfo> &screens)
{
    std::optional<ScreenInfo> best;
    double bestWeight = 0;
    for (const ScreenInfo &screen : screens) {
        const double left = std::max(rect.left(), screen.frame.left());
        const double right = std::min(rect.right(), screen.frame.right());
        const double top = std::max(rect.top(), screen.frame.top());
        const double bottom = std::min(rect.bottom(), screen.frame.bottom());
        if (right <= left || bottom <= top) {
            continue; // no area in common
        }
        const double weight = (right - left) * std::max(bottom - top, 1.0);
        if (weight > bestWeight) {
            bestWeight = weight;
            best = screen;
        }
    }
    return best;
}

QRectF SelectionWatcher::clamp(const QRectF &rect, const QRectF &bounds, double margin)
{
    double x = std::max(rect.left(), bounds.left() + margin);
    x = std::min(x, bounds.right() - rect.width() - margin);
    // In y-down coordinates the screen's top is the upper bound: it is applied last, so it wins.
    double y = std::min(rect.top(), bounds.bottom() - rect.height() - margin);
    y = std::max(y, bounds.top() + margin);
    return QRectF(x, y, rect.width(), rect.height());
}

} // namespace brevilox
