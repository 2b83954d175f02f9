#include "platform/linux/AtspiThread.h"

#include "base/LogCategories.h"
#include "platform/linux/AtspiMainContext.h"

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
    g_autoptr(GSource) source = g_idle_source_new();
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
}

void AtspiThread::run()
{
    g_main_context_push_thread_default(m_context);
    // libatspi hooks the accessibility bus, and later every application's own connection, to the
    // global default context (the UI thread's): route them all to ours from the start.
    AtspiMainContext::route(m_context);
    if (!AtspiMainContext::isRouting()) {
        qCWarning(lcPlatform) << "AT-SPI: connections to applications stay on the UI thread's context;"
                                " captures from GTK and browsers may stall";
    }
    // The registry's list listens on the bus before libatspi does: libatspi's filter keeps the
    // accessibility events it handles from every filter added after it.
    if (DBusConnection *bus = atspi_get_a11y_bus()) {
        m_applications.attach(bus);
    }
    m_connected = atspi_init() >= 0 && atspi_get_a11y_bus() != nullptr;
    if (m_connected) {
        // Also where libatspi schedules its deferred work.
        atspi_set_main_context(m_context);
        m_focus.startTracking();
        m_applications.readApplications();
    }
    g_main_loop_run(m_loop);
}

} // namespace brevilox
