#pragma once

#include "platform/ScreenInfo.h"
#include "base/Scheduler.h"
#include "panel/PanelVisibilityPolicy.h"
#include "platform/GlobalInputMonitor.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brevilox {

class HoverContainerView;
class LanguageManager;
class PanelViewModel;
class PanelWindow;
class Workspace;

// Opens, places and closes the command panel, and carries out its auto-hide rules.
//
// Every show and every close gets a new session number. A show waits for the view model to start
// its session (the selection is read while the panel is still off screen) and then places and
// shows the panel only if no newer show or close happened meanwhile; the view model reads the
// same number after each of its own waits. While the panel is open, presses in other applications
// reach it through the global input monitor (installed once per opened panel, removed on close),
// and the visibility policy decides what they, the pointer and the hide timer do.
//
// For a write-back the view model hides the panel through `hidePanel()`, which also hands the focus
// back to the window the text came from, so that the text lands there; afterwards it either closes
// the panel or shows it again through `showPanel()`, which only brings back a panel still open.
class PanelController final : public QObject {
    Q_OBJECT
public:
    // Builds the panel's screens for the view model; rebuilt when the language changes.
    using ContentFactory = std::function<QWidget *(PanelViewModel &)>;

    struct Environment {
        Scheduler &scheduler;                       // the hide timer
        GlobalInputMonitor &input;                  // presses in other applications
        Workspace &workspace;                       // hands the focus back before a write-back
        LanguageManager &languageManager;           // rebuilds the content in a new language
        std::function<QPointF()> mouseLocation = {}; // global logical (y down); QCursor::pos() when unset
        // The displays, primary first. Required: the application passes the platform's list (on
        // Linux LinuxScreens::screens), so that every part of the app sees one order of screens.
        std::function<QList<ScreenInfo>()> screens = {};
    };

    static constexpr double kOffsetX = 40;    // the panel's left edge this far left of the point
    static constexpr double kOffsetY = 16;    // and its top edge this far below it (or above)
    static constexpr double kScreenMargin = 8;
    static constexpr std::chrono::milliseconds kFocusHandBackTimeout{500};
    // A run started by the show sends its request after the panel's first frame, or after this
    // long should no frame come.
    static constexpr std::chrono::milliseconds kHeldRequestLimit{100};
    static constexpr quint64 kOutsideMask = GlobalInputMonitor::leftMouseDown | GlobalInputMonitor::rightMouseDown |
                                           GlobalInputMonitor::otherMouseDown | GlobalInputMonitor::keyDown;

    // `viewModel` must outlive the controller. The controller becomes the view model's owner of
    // session numbers, supplies its hidePanel hook and follows its showRequested and closeRequested.
    PanelController(PanelViewModel &viewModel, ContentFactory content, Environment environment,
                    QObject *parent = nullptr);
    ~PanelController() override;

    PanelController(const PanelController &) = delete;
    PanelController &operator=(const PanelController &) = delete;

    // Opens the panel for a new session near `point` (global logical coordinates, y down).
    // `captureSelection` false opens on the empty screen without reading anything.
    void show(PanelVisibilityPolicy::OpenReason reason, bool captureSelection, const QPointF &point);
    // Closes the panel and ends the session.
    void close();

    // What the view model asks for. hidePanel: pins and suspends the auto-hide, orders the panel out and
    // hands the focus back to the captured text's window, waiting at most kFocusHandBackTimeout.
    QCoro::Task<> hidePanel();
    // Shows the panel again after a failed write-back, only while it is still open.
    void showPanel();

    PanelWindow &panel() const { return *m_panel; }
    HoverContainerView &container() const { return *m_container; }
    PanelViewModel &viewModel() const { return m_viewModel; }
    quint64 sessionID() const { return m_sessionID; }
    const PanelVisibilityPolicy &visibility() const { return m_visibility; }
    bool hasHideTimer() const { return m_hideTimer != 0; }
    bool hasOutsideMonitor() const { return m_outsideMonitor.has_value(); }

signals:
    // True when a show starts and false when the panel closes.
    void visibilityChanged(bool open);
    // A show got through: the panel is placed, on screen and open for `session`.
    void panelShown(quint64 session);

public:
    // Where the panel's top-left corner goes for a point and a panel size: hanging below the point,
    // or standing above it when it would cross the bottom of the screen's visible area, then kept
    // kScreenMargin inside it (the top and right margins win when the panel does not fit). The
    // screen is the first whose frame holds the point, else the first; without screens, a fixed
    // 1440 × 900 area.
    static QPointF origin(const QPointF &near, const QSizeF &size, const QList<ScreenInfo> &screens);

private:
    // Sends the request of a run the show started once the panel's first frame is painted.
    void startHeldRequestAfterFrame(quint64 session);
    QCoro::Task<> runShow(quint64 session, PanelVisibilityPolicy::OpenReason reason, bool captureSelection,
                          QPointF point);
    void send(const PanelVisibilityPolicy::Event &event);
    void startHideTimer(double seconds);
    void cancelHideTimer();
    void installOutsideMonitor();
    void removeOutsideMonitor();
    void handleOutside(const GlobalInputMonitor::Event &event);
    bool isMouseInside() const;
    QPointF mouseLocation() const;

    PanelViewModel &m_viewModel;
    Environment m_environment;
    std::unique_ptr<PanelWindow> m_panel;
    HoverContainerView *m_container = nullptr; // owned by the panel
    quint64 m_sessionID = 0;
    PanelVisibilityPolicy m_visibility;
    Scheduler::TimerId m_hideTimer = 0;
    std::optional<GlobalInputMonitor::Token> m_outsideMonitor;
};

} // namespace brevilox
