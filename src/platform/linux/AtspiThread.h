#pragma once

#include "platform/linux/AtspiApplicationRegistry.h"
#include "platform/linux/AtspiFocus.h"

#include <functional>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace brevilox {

// The one thread on which this process talks AT-SPI. libatspi keeps process-global state (its bus
// connection, its object cache, its time-out) and dispatches events through a GLib main context, so
// there is exactly one such thread per process and every call goes through it: jobs run one after
// another, in the order they were posted, on a private main context that also delivers the bus's
// events. The UI thread's own (default) context never sees AT-SPI traffic.
//
// The thread also follows focus (AtspiFocus), because AT-SPI has no call that answers "what is
// focused system-wide", and the registry's list of applications (AtspiApplicationRegistry).
class AtspiThread {
public:
    // Started on first use; lives as long as the process (libatspi cannot be re-initialised onto
    // another context reliably, so it is never torn down).
    static AtspiThread &instance();

    AtspiThread(const AtspiThread &) = delete;
    AtspiThread &operator=(const AtspiThread &) = delete;

    // Runs `job` on the thread. Safe from any thread.
    void post(std::function<void()> job);

    // On the thread only. Whether the accessibility bus could be reached.
    bool isConnected() const { return m_connected; }
    // On the thread only, and only while connected.
    AtspiFocus &focus() { return m_focus; }
    // The applications the registry knows; its knows() from any thread.
    const AtspiApplicationRegistry &applications() const { return m_applications; }

private:
    AtspiThread();
    ~AtspiThread() = default;
    void run();

    GMainContext *m_context = nullptr;
    GMainLoop *m_loop = nullptr;
    bool m_connected = false;
    AtspiFocus m_focus;
    AtspiApplicationRegistry m_applications;
    std::thread m_thread;
};

} // namespace brevilox
