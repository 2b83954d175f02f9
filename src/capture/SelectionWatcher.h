#pragma once

#include "capture/FloatingIconPresenting.h"
#include "platform/ScreenInfo.h"
#include "capture/SelectionProbing.h"
#include "base/CancellationToken.h"
#include "base/Scheduler.h"
#include "base/SettingsStore.h"
#include "platform/GlobalInputMonitor.h"
#include "platform/WorkspaceNotifications.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

namespace brevilox {

// Notices the gestures that usually end a text selection in another application (a drag, a
// double click, a Shift-click, Shift+arrows, Ctrl+A), waits a moment, probes the selection and
// shows the floating icon beside it — or hides it. A generation counter lets only the newest
// request move the icon.
class SelectionWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kGestureDelay{120};
    static constexpr std::chrono::milliseconds kPanelClosedDelay{300};
    static constexpr double kDragDistance = 4.0;

    struct Environment {
        GlobalInputMonitor &input;
        WorkspaceNotifications &workspace;
        Scheduler &scheduler;
        std::function<QPointF()> mouseLocation;       // global logical coordinates
        std::function<QList<ScreenInfo>()> screens;   // primary first
    };

    SelectionWatcher(SelectionProbing &probe, FloatingIconPresenting &icon, qint32 ownPID, Environment environment,
                     QObject *parent = nullptr);
    ~SelectionWatcher() override;

    void start();
    void stop();
    bool isRunning() const { return m_isRunning; }

    bool isPanelOpen() const { return m_isPanelOpen; }
    // To true hides the icon; to false (while running) probes again shortly, so the icon comes back
    // beside a selection that survived the panel. The same value again does nothing.
    void setPanelOpen(bool open);

    void cancel();
    void scheduleProbe(Scheduler::Duration after);
    int generation() const { return m_generation; }

    // The "mac_selection_icon_enabled" setting: true unless a bool false is stored.
    static bool isIconEnabled(const SettingsStore &store);
    static bool isSelectionKey(Qt::Key key, bool shiftHeld, bool controlHeld);

    // Where the icon goes, or nowhere. Rectangles and points in global logical coordinates (y down).
    static std::optional<QRectF> iconFrame(bool isPanelOpen, qint32 ownPID, const SelectionProbeResult &result,
                                           const QPointF &pointer, const QList<ScreenInfo> &screens);
    static bool isUsableRect(const QRectF &rect, const QList<ScreenInfo> &screens);
    static std::optional<ScreenInfo> screenContaining(const QPointF &point, const QList<ScreenInfo> &screens);
    static std::optional<ScreenInfo> bestScreen(const QRectF &rect, const QList<ScreenInfo> &screens);
    // Moves `rect` inside `bounds` with `margin` to spare; when it cannot fit, the right and top
    // margins win.
    static QRectF clamp(const QRectF &rect, const QRectF &bounds, double margin);

private:
    void handleMouse(const GlobalInputMonitor::Event &event);
    void handleKey(const GlobalInputMonitor::Event &event);
    QCoro::Task<> runProbe(Scheduler::Duration delay, int generation, CancellationToken token);

    SelectionProbing &m_probe;
    FloatingIconPresenting &m_icon;
    qint32 m_ownPID;
    Environment m_environment;

    bool m_isPanelOpen = false;
    bool m_isRunning = false;
    QList<GlobalInputMonitor::Token> m_monitors;
    std::optional<QPointF> m_mouseDownLocation;
    std::optional<Qt::Key> m_selectingKey;
    std::optional<CancellationToken> m_pending;
    int m_generation = 0;
};

} // namespace brevilox
