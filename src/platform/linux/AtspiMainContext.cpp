#include "platform/linux/AtspiMainContext.h"

#include <atspi/atspi.h>
#include <dlfcn.h>
#include <glib.h>

#include <atomic>

namespace {

std::atomic<GMainContext *> routedContext{nullptr};

using Setup = void (*)(DBusConnection *, GMainContext *);

Setup librarySetup()
{
    static const Setup setup =
        reinterpret_cast<Setup>(dlsym(RTLD_NEXT, "atspi_dbus_connection_setup_with_g_main"));
    return setup;
}

} // namespace

// Replaces libatspi's definition for the whole process (see AtspiMainContext.h).
extern "C" void atspi_dbus_connection_setup_with_g_main(DBusConnection *connection, GMainContext *context)
{
    // Only what libatspi does on the AT-SPI thread (whose thread-default context is ours): a GTK
    // accessibility bridge loaded into this process (Qt's GTK platform theme brings one) serves
    // our own windows from the UI thread and must stay there.
    GMainContext *routed = routedContext.load();
    if (routed && (!context || context == g_main_context_default()) &&
        g_main_context_get_thread_default() == routed) {
        context = routed;
    }
    if (const Setup setup = librarySetup()) {
        setup(connection, context);
    }
}

namespace brevilox {

void AtspiMainContext::route(GMainContext *context) { routedContext.store(context); }

bool AtspiMainContext::isRouting()
{
    return reinterpret_cast<void *>(dlsym(RTLD_DEFAULT, "atspi_dbus_connection_setup_with_g_main")) ==
               reinterpret_cast<void *>(&atspi_dbus_connection_setup_with_g_main) &&
           librarySetup() != nullptr;
}

} // namespace brevilox
