// The running window brought to the front for a later start of the program.
#include "desktop/activation_request.h"
#include "desktop/window_system.h"
#include "service/system/environment.h"
#include "window/form1.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>
#endif

namespace {

constexpr int ActivationRetryMs = 100;

#if QT_CONFIG(xcb)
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

// A start from a launcher: the running copy ends the start's notification in its place (the
// later start leaves without a window, so the launcher would show it under way until its
// own time-out), and asks for the activation with the time of the customer's action that
// the launcher put in the identifier. Qt's own request carries the time of the last event
// this window received, older than whatever the customer did in another program since, and
// mutter refuses to bring forward a window for a request older than the customer's last
// input. False when the window system is not X11 or the window manager cannot be asked.
bool activateForStartup(const QWidget& window, const std::string& startupId) {
    // The offscreen plugin answers for this interface too, with a connection of its own for
    // GL or none: only the X11 plugin's is the window's.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || window.windowHandle() == nullptr)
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
#endif

} // namespace

// The compositor activates a window only for a token it gave out; Qt's Wayland plugin takes
// the one in XDG_ACTIVATION_TOKEN. The variable is set only while no other thread reads the
// environment (a request under way): until then the activation waits, with the newest token.
void TForm1::activateWithToken(const std::string& token) {
    const bool waiting = pendingActivationToken_.has_value();
    pendingActivationToken_ = token;
    if (waiting)
        return;
    auto activate = [this] {
        if (QWindow* window = windowHandle())
            window->requestActivate();
    };
    bool done = true;
    if (token.empty())
        activate();
    else
        done = kestal::sys::withEnvironmentVariable("XDG_ACTIVATION_TOKEN", token, activate);
    if (done) {
        pendingActivationToken_.reset();
        return;
    }
    QTimer::singleShot(ActivationRetryMs, this, [this] {
        const std::string newest = *std::exchange(pendingActivationToken_, std::nullopt);
        if (isVisible() && !FadeOutTimer->isActive())
            activateWithToken(newest);
    });
}

bool TForm1::bringWindowToFront(const ActivationRequest& request) {
    // A window fading out or closed is going away: the later start opens its own once this
    // copy has ended.
    if (!isVisible() || FadeOutTimer->isActive())
        return false;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        activateWithToken(request.waylandToken);
        return true;
    }
#if QT_CONFIG(xcb)
    if (!request.startupId.empty() && activateForStartup(*this, request.startupId))
        return true;
#endif
    if (windowsAreStacked(QGuiApplication::platformName()))
        raise();
    activateWindow();
    return true;
}
