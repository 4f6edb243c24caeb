#include "platform/linux/desktop/x11_input_focus.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace platform::linux_impl {
namespace {

// xcb's replies are the caller's to free.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> owned(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

// An atom the server already knows, XCB_ATOM_NONE otherwise: a name no
// client ever used is listed on no window.
xcb_atom_t knownAtom(xcb_connection_t* connection, const char* name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window manager of `root` says it activates windows on request,
// as Qt asks it to.
bool windowManagerActivates(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t supported = knownAtom(connection, "_NET_SUPPORTED");
    const xcb_atom_t activeWindow = knownAtom(connection, "_NET_ACTIVE_WINDOW");
    if (supported == XCB_ATOM_NONE || activeWindow == XCB_ATOM_NONE)
        return false;
    // Window managers list a few hundred atoms at most; past the first
    // thousand the list is not read.
    constexpr uint32_t kAtomsRead = 1024;
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, kAtomsRead), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, activeWindow) != atoms + count;
}

} // namespace

void FocusWhereNoWindowManagerDoes(QWindow& window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform answers as X11 too, without a connection.
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window.isVisible())
        return;
    const auto id = xcb_window_t(window.winId());
    const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
    if (!tree || windowManagerActivates(connection, tree->root))
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

} // namespace platform::linux_impl
