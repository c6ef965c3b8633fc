// The X11 side of a later start's activation: the start's notification ended, and the
// window activated with the time of the customer's action.
#include "desktop/startup_activation.h"

#include "desktop/activation_request.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

template <typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply) {
    return {reply, &std::free};
}

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
    const auto reply = owned(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

bool windowManagerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t hint) {
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atomNamed(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, hint) != atoms + count;
}

// A startup-notification message goes to the root window in pieces of 20 bytes, the first
// as _NET_STARTUP_INFO_BEGIN, the others as _NET_STARTUP_INFO, its zero byte included.
void sendStartupMessage(xcb_connection_t* c, xcb_window_t root, xcb_window_t sender,
                        const std::string& message) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = sender;
    event.type = atomNamed(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atomNamed(c, "_NET_STARTUP_INFO");
    const std::size_t length = message.size() + 1;
    for (std::size_t sent = 0; sent < length; sent += 20) {
        if (sent > 0)
            event.type = more;
        std::memset(event.data.data8, 0, sizeof event.data.data8);
        std::memcpy(event.data.data8, message.c_str() + sent,
                    std::min<std::size_t>(20, length - sent));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

} // namespace

bool activateForStartup(QWindow& window, const std::string& startupId) {
    // The offscreen plugin answers for this interface too, with a connection of its own for
    // GL or none: only the X11 plugin's is the window's.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr)
        return false;
    const auto id = xcb_window_t(window.winId());
    const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    if (!tree)
        return false;
    const xcb_window_t root = tree->root;
    sendStartupMessage(c, root, id, startupRemovalMessage(startupId));
    const std::optional<std::uint32_t> time = startupTimestamp(startupId);
    const xcb_atom_t activeWindow = atomNamed(c, "_NET_ACTIVE_WINDOW");
    const bool asked = time && windowManagerSupports(c, root, activeWindow);
    if (asked) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = activeWindow;
        event.data.data32[0] = 1; // from an application
        event.data.data32[1] = *time;
        event.data.data32[2] = XCB_NONE; // none of ours is active
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
    return asked;
}

#else

bool activateForStartup(QWindow&, const std::string&) {
    return false;
}

#endif
