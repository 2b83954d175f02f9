#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace brevilox {

// xcb hands every reply, error and event over to the caller, who releases it with free().
struct XcbFree {
    void operator()(void *p) const noexcept { std::free(p); }
};

// A reply (or error, or event) owned until the end of its scope: XcbReply<xcb_get_property_reply_t>.
template<typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// The atom of `name`, interned (created when the server does not know it yet) in one round trip;
// XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    if (!connection) {
        return XCB_ATOM_NONE;
    }
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace brevilox
