#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

namespace brevilox {

// System-wide input seen while other applications have the focus (on X11: XInput2 raw events on
// the root window). Events aimed at our own windows and presses of modifier keys alone are not
// reported. UI thread only.
class GlobalInputMonitor : public QObject {
    Q_OBJECT
public:
    // Event kinds, as mask bits that can be combined for one monitor.
    enum EventMask : quint64 {
        leftMouseDown = 1ull << 1,
        leftMouseUp = 1ull << 2,
        rightMouseDown = 1ull << 3,
        keyDown = 1ull << 10,
        // At least the releases that end a chord: of a key pressed, or released, while Shift,
        // Control, Alt or Meta was held. Others may be left out, so that typing stays cheap.
        keyUp = 1ull << 11,
        scrollWheel = 1ull << 22,
        otherMouseDown = 1ull << 25, // the middle button and any further one
    };

    struct Event {
        EventMask type = leftMouseDown;
        QPointF location;          // the pointer, global logical coordinates (y down)
        int clickCount = 1;        // mouse events: 2 for a double click, and so on
        Qt::Key key = Qt::Key_unknown;   // key events
        Qt::KeyboardModifiers modifiers = {}; // Shift, Control, Alt and Meta held
    };

    using Token = quint64;

    explicit GlobalInputMonitor(QObject *parent = nullptr);
    ~GlobalInputMonitor() override;

    // Starts a monitor of the events of `mask`, told through monitoredEvent(); absent when the
    // system refuses.
    virtual std::optional<Token> addMonitor(quint64 mask) = 0;
    // The monitor is told nothing more, from now on.
    virtual void removeMonitor(Token token) = 0;

signals:
    // An event for the monitor `monitor`: emitted once for every monitor whose mask covers it.
    void monitoredEvent(brevilox::GlobalInputMonitor::Token monitor, const brevilox::GlobalInputMonitor::Event &event);
};

} // namespace brevilox
