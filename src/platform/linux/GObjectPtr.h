#pragma once

#include <glib-object.h>

#include <memory>

namespace brevilox {

// Drops one GObject reference.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject (an AT-SPI accessible, state set or interface), as g_autoptr
// does for a local, but also for members, containers and return values. libatspi defines no
// autoptr cleanups for its types; plain glib allocations (strings, GError, boxed ranges) use
// g_autofree and g_autoptr directly.
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A new reference to `object` (which may be null).
template<typename T>
GObjectPtr<T> addRef(T *object)
{
    return GObjectPtr<T>(object ? static_cast<T *>(g_object_ref(object)) : nullptr);
}

} // namespace brevilox
