#include "platform/linux/AtspiThread.h"

#include <atspi/atspi.h>
#include <glib.h>

namespace brevilox {

AtspiThread &AtspiThread::instance()
{
    // Deliberately never destroyed: the thread runs until the process exits.
    static AtspiThread *thread = new AtspiThread;
    return *thread;
}

AtspiThread::AtspiThread()
{
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    m_thread = std::thread([this] { run(); });
    m_thread.detach();
}

void AtspiThread::post(std::function<void()> job)
{
    GSource *source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()> *>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(job)),
        [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
    g_source_attach(source, m_context);
    g_source_unref(source);
}

void AtspiThread::run()
{
    g_main_context_push_thread_default(m_context);
    // atspi_init() connects to the accessibility bus and hooks it to the global default context
    // (the UI thread's); move it onto ours before anything is dispatched there.
    m_connected = atspi_init() >= 0 && atspi_get_a11y_bus() != nullptr;
    if (m_connected) {
        atspi_set_main_context(m_context);
        // Registering asks the registry to have applications send these events at all.
        AtspiEventListener *listener = atspi_event_listener_new(
            [](AtspiEvent *event, void *self) {
                static_cast<AtspiThread *>(self)->onFocusEvent(event);
                g_boxed_free(atspi_event_get_type(), event);
            },
            this, nullptr);
        atspi_event_listener_register(listener, "object:state-changed:focused", nullptr);
        // The listener stays registered for the life of the process.
    }
    g_main_loop_run(m_loop);
}

void AtspiThread::onFocusEvent(const AtspiEvent *event)
{
    if (!event->source) {
        return;
    }
    if (event->detail1 != 0) {
        if (m_trackedFocus) {
            g_object_unref(m_trackedFocus);
        }
        m_trackedFocus = static_cast<AtspiAccessible *>(g_object_ref(event->source));
    } else if (event->source == m_trackedFocus) {
        g_object_unref(m_trackedFocus);
        m_trackedFocus = nullptr;
    }
}

} // namespace brevilox
