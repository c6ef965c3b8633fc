/*
 * Follows what happens to the windows of an X display over one xcb connection used by two threads.
 * The constructor interns atoms, selects events on the root, makes a small window of its own and
 * only then starts the reader thread, which turns server events into records until the destructor
 * sends it a stop message. Records, startup texts and the clock are shared under mutex_, and the
 * accessors hand out copies of them. Questions about windows are round trips made by the calling
 * thread, while the reader goes on waiting for events.
 */
#include "support/x11_spy.h"

#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kestal::test {
namespace {

// xcb returns replies and events in malloc'ed memory, so the deleter is std::free. A failed
// request gives a null reply, which the callers test for.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
Reply<T> owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

X11Spy::Event windowEvent(X11Spy::Event::Kind kind, xcb_window_t window) {
    X11Spy::Event event;
    event.kind = kind;
    event.window = window;
    return event;
}

// Structure events selected on a window itself arrive with event equal to window; read() uses this
// to tell them from the copies that the root's mask brings.
constexpr std::uint32_t TopLevelMask =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

} // namespace

X11Spy::X11Spy(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name.constData(), &screenNumber);
    // xcb_connect gives an object even on failure, and that object must be released too.
    // connection_ stays null, so isValid() is false and the destructor has no thread to join.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The number comes from the display name: for ":1.2" it is 2, and two steps lead to the third
    // screen.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    root_ = screens.data->root;
    // All atoms and own_ are set before the thread starts, since the reader uses them without a
    // lock.
    opacity_ = atom("_NET_WM_WINDOW_OPACITY");
    startupBegin_ = atom("_NET_STARTUP_INFO_BEGIN");
    startupMore_ = atom("_NET_STARTUP_INFO");
    clock_ = atom("KESTAL_SPY_CLOCK");
    stop_ = atom("KESTAL_SPY_STOP");
    // New top-level windows (and reparentings) are reported by the root; startup messages
    // go to whoever selects property changes on it.
    const std::uint32_t rootMask =
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootMask);
    own_ = xcb_generate_id(connection_);
    const std::uint32_t ownMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // An input-only window needs depth 0, which XCB_COPY_FROM_PARENT is here, and no border. It is
    // not mapped; it serves as an address for messages and as the place of the clock property.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, own_, root_, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &ownMask);
    xcb_flush(connection_);
    reader_ = std::thread([this] { read(); });
}

X11Spy::~X11Spy() {
    if (!connection_)
        return;
    // The reader blocks in xcb_wait_for_event, so it is woken by a message. With an empty event
    // mask the server delivers it to the client that created the window, which is this one. The
    // flush must come before the join, or the message could stay in the buffer, and the join
    // before the disconnect, because the reader uses the connection.
    xcb_client_message_event_t wake{};
    wake.response_type = XCB_CLIENT_MESSAGE;
    wake.format = 32;
    wake.window = own_;
    wake.type = stop_;
    xcb_send_event(connection_, false, own_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&wake));
    xcb_flush(connection_);
    reader_.join();
    xcb_disconnect(connection_);
}

// The 0 asks the server to create the atom if it does not exist yet, so XCB_NONE means a failed
// request. Each call is a round trip.
xcb_atom_t X11Spy::atom(const char* name) const {
    auto reply = owned(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

void X11Spy::watch(xcb_window_t window) {
    // An event mask belongs to one client, so this leaves the masks of the window manager and of
    // the window's owner as they are.
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &TopLevelMask);
    xcb_flush(connection_);
}

void X11Spy::record(Event event) {
    std::lock_guard lock(mutex_);
    // Numbering and appending under one lock keep order equal to the event's index in events_,
    // starting at 0.
    event.order = next_++;
    events_.push_back(event);
}

void X11Spy::read() {
    // A null event means the connection broke, which ends the thread as well.
    while (xcb_generic_event_t* raw = xcb_wait_for_event(connection_)) {
        auto guard = owned(raw);
        // The high bit marks events made by xcb_send_event. A sent client message arrives as 161,
        // that is 33 + 128, and must be masked to match XCB_CLIENT_MESSAGE.
        switch (raw->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(raw);
            if (e->parent == root_ && e->window != own_)
                watch(e->window);
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(raw);
            // The same move can be reported through the root and through the watched window;
            // keeping the root's copy avoids a double record.
            if (e->event == root_)
                record(windowEvent(Event::Kind::Reparent, e->window));
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(raw);
            // Here the window's own copy is kept, not the root's: once a client sits inside a
            // frame, the root no longer hears of it.
            if (e->event == e->window)
                record(windowEvent(Event::Kind::Map, e->window));
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(raw);
            if (e->event == e->window)
                record(windowEvent(Event::Kind::Unmap, e->window));
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(raw);
            if (e->event == e->window)
                record(windowEvent(Event::Kind::Destroy, e->window));
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(raw);
            // The answer to serverTime(). Time and tick count change together under the lock, and
            // the change is not recorded as an event.
            if (e->window == own_ && e->atom == clock_) {
                std::lock_guard lock(mutex_);
                lastClock_ = e->time;
                ++clockTicks_;
                break;
            }
            // Changes of root properties are dropped. The root's property mask is still needed,
            // since startup messages are sent to the clients that select it.
            if (e->window == root_)
                break;
            Event event = windowEvent(Event::Kind::Property, e->window);
            event.atom = e->atom;
            event.time = e->time;
            event.deleted = e->state == XCB_PROPERTY_DELETE;
            // The value as it is when the event is read: later changes may be in already.
            if (e->atom == opacity_ && !event.deleted)
                event.cardinal = cardinalProperty(e->window, e->atom);
            record(event);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* e = reinterpret_cast<xcb_client_message_event_t*>(raw);
            if (e->window == own_ && e->type == stop_)
                return;
            if (e->format == 8 && (e->type == startupBegin_ || e->type == startupMore_))
                addStartupChunk(*e);
            break;
        }
        // Also takes errors, type 0, from requests without a reply, such as watching a window that
        // is already gone.
        default:
            break;
        }
    }
}

// Each message goes in pieces of 20 bytes, the first one as _NET_STARTUP_INFO_BEGIN, the
// others as _NET_STARTUP_INFO, all naming the sender's window; a zero byte ends it.
void X11Spy::addStartupChunk(const xcb_client_message_event_t& message) {
    std::lock_guard lock(mutex_);
    auto partial = std::find_if(partialStartup_.begin(), partialStartup_.end(),
                                [&](const auto& p) { return p.first == message.window; });
    // A new beginning from the same window discards its unfinished text. A continuation with no
    // beginning is ignored, as its start is unknown.
    if (message.type == startupBegin_) {
        if (partial != partialStartup_.end())
            partial->second.clear();
        else
            partial = partialStartup_.insert(partialStartup_.end(), {message.window, {}});
    } else if (partial == partialStartup_.end()) {
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(message.data.data8);
    const char* end = static_cast<const char*>(std::memchr(bytes, '\0', 20));
    // Without a zero all 20 bytes are text. A text of exactly 20 characters therefore ends with a
    // second piece that adds nothing.
    partial->second.append(bytes, end ? std::size_t(end - bytes) : 20);
    if (end) {
        startupMessages_.push_back(partial->second);
        partialStartup_.erase(partial);
    }
}

std::vector<X11Spy::Event> X11Spy::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::uint64_t X11Spy::mark() const {
    std::lock_guard lock(mutex_);
    return next_;
}

std::vector<std::string> X11Spy::startupMessages() const {
    std::lock_guard lock(mutex_);
    return startupMessages_;
}

std::optional<std::uint32_t> X11Spy::cardinalProperty(xcb_window_t window,
                                                      xcb_atom_t property) const {
    // Reads one 32-bit unit of whatever type, so it also serves WM_STATE and _NET_ACTIVE_WINDOW,
    // which are not of type CARDINAL. An absent property has format 0 and gives nullopt.
    auto reply = owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_ANY, 0, 1),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

std::vector<QSize> X11Spy::iconSizes(xcb_window_t window) const {
    // Each picture is its width, its height and as many pixels; 16 M of 32-bit values is
    // more than the largest request a server takes.
    auto reply =
        owned(xcb_get_property_reply(connection_,
                                     xcb_get_property(connection_, 0, window, atom("_NET_WM_ICON"),
                                                      XCB_ATOM_CARDINAL, 0, 1U << 24),
                                     nullptr));
    std::vector<QSize> sizes;
    if (!reply || reply->format != 32)
        return sizes;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const std::size_t count = std::size_t(xcb_get_property_value_length(reply.get())) / 4;
    // For icons of 16x16 and 32x32 the position goes 0, 258, 1284, the last being the count. The
    // product is taken in size_t so that it does not wrap at 32 bits, and the condition keeps both
    // header values inside the data.
    for (std::size_t at = 0; at + 2 <= count;) {
        const std::size_t pixels = std::size_t(values[at]) * values[at + 1];
        sizes.emplace_back(int(values[at]), int(values[at + 1]));
        at += 2 + pixels;
    }
    return sizes;
}

std::vector<xcb_atom_t> X11Spy::atomsProperty(xcb_window_t window, xcb_atom_t property) const {
    // The length counts 32-bit units, so at most 64 atoms are returned. A property of another type
    // comes without value bytes and gives an empty list.
    auto reply = owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return {atoms, atoms + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<xcb_window_t> X11Spy::windowsProperty(xcb_window_t window, xcb_atom_t property) const {
    auto reply = owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_WINDOW, 0, 1024),
        nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {windows, windows + xcb_get_property_value_length(reply.get()) / 4};
}

std::string X11Spy::windowClass(xcb_window_t window) const {
    auto reply = owned(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
        nullptr));
    if (!reply || reply->format != 8)
        return {};
    // "instance\0class\0"
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const std::string both(text, std::size_t(xcb_get_property_value_length(reply.get())));
    const std::size_t split = both.find('\0');
    // For "xterm\0XTerm\0" split is 5 and the next zero is at 11, so 5 characters from 6 on are
    // taken: "XTerm". If the last zero is missing, the huge length is cut by substr to the rest of
    // the text.
    return split == std::string::npos
               ? both
               : both.substr(split + 1, both.find('\0', split + 1) - split - 1);
}

bool X11Spy::viewable(xcb_window_t window) const {
    auto reply = owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped. A window destroyed in the
    // meantime gives no reply and counts as not viewable.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The top-level windows and, for a reparenting window manager, the children of its frames.
xcb_window_t X11Spy::findTopLevel(const std::function<bool(xcb_window_t)>& matches) const {
    auto tree =
        owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree)
        return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The server lists children from bottom to top, so going backwards finds the topmost match
    // first. The list is a snapshot; windows that vanish during the walk are passed over.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        const xcb_window_t top = children[i];
        if (!viewable(top))
            continue;
        if (matches(top))
            return top;
        auto inner =
            owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, top), nullptr));
        if (!inner)
            continue;
        const xcb_window_t* framed = xcb_query_tree_children(inner.get());
        for (int j = 0; j < xcb_query_tree_children_length(inner.get()); ++j)
            if (viewable(framed[j]) && matches(framed[j]))
                return framed[j];
    }
    return XCB_NONE;
}

xcb_window_t X11Spy::clientWindowOf(qint64 pid) const {
    // Interned once here, since inside the predicate it would cost a round trip for each window
    // tried.
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    const xcb_atom_t state = atom("WM_STATE");
    return findTopLevel([&](xcb_window_t window) {
        const auto value = cardinalProperty(window, pidAtom);
        // Qt's other windows of the process (its group leader) are never mapped; the
        // window manager's state marks the managed one.
        return value && qint64(*value) == pid && cardinalProperty(window, state).has_value();
    });
}

xcb_window_t X11Spy::clientWindowOfClass(const QString& className) const {
    const std::string wanted = className.toStdString();
    return findTopLevel([&](xcb_window_t window) { return windowClass(window) == wanted; });
}

xcb_window_t X11Spy::activeWindow() const {
    const auto value = cardinalProperty(root_, atom("_NET_ACTIVE_WINDOW"));
    return value ? *value : XCB_NONE;
}

QRect X11Spy::rootGeometry(xcb_window_t window) const {
    auto geometry =
        owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // The geometry's own x and y are relative to the parent, which may be a frame. Translating the
    // window's origin gives its place on the root.
    auto place = owned(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!geometry || !place)
        return {};
    return {place->dst_x, place->dst_y, geometry->width, geometry->height};
}

QImage X11Spy::grab(xcb_drawable_t drawable, const QRect& area) const {
    // An area reaching outside the drawable is refused by the server and ends as a null image.
    auto reply = owned(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(area.x()),
                      std::int16_t(area.y()), std::uint16_t(area.width()),
                      std::uint16_t(area.height()), ~0U),
        nullptr));
    // Depth 24 in 32-bit pixels, as Xvfb's screens of depth 24 are.
    if (!reply || reply->depth != 24 ||
        xcb_get_image_data_length(reply.get()) < area.width() * area.height() * 4)
        return {};
    QImage image(xcb_get_image_data(reply.get()), area.width(), area.height(), area.width() * 4,
                 QImage::Format_RGB32);
    // The QImage above only wraps the reply's memory, which is freed on return, so a deep copy
    // must leave.
    return image.copy();
}

xcb_timestamp_t X11Spy::serverTime() {
    std::uint64_t before = 0;
    {
        std::lock_guard lock(mutex_);
        // Taken before the request; read later, the count could already include the answer and the
        // wait would run out.
        before = clockTicks_;
    }
    const std::uint32_t value = 0;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, own_, clock_, XCB_ATOM_CARDINAL, 32, 1,
                        &value);
    xcb_flush(connection_);
    // Waits for the count, not the time, because two calls within one millisecond get equal times.
    // The lock is held just for each look, so that the reader can get in. After 5 seconds without
    // an answer the result is 0.
    const bool ticked = QTest::qWaitFor(
        [&] {
            std::lock_guard lock(mutex_);
            return clockTicks_ != before;
        },
        5000);
    std::lock_guard lock(mutex_);
    return ticked ? lastClock_ : 0;
}

void X11Spy::setUserTime(xcb_window_t window, xcb_timestamp_t time) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_USER_TIME"),
                        XCB_ATOM_CARDINAL, 32, 1, &time);
    xcb_flush(connection_);
}

void X11Spy::sendStartupMessage(const std::string& message) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    // Names the sender, by which a receiver joins the pieces. This spy selects the same root
    // events, so its own messages also appear in startupMessages().
    event.window = own_;
    event.type = startupBegin_;
    // The closing zero is part of what is sent: 45 characters make 46 bytes, in pieces of 20, 20
    // and 6.
    const std::string text = message + '\0';
    for (std::size_t sent = 0; sent < text.size(); sent += 20) {
        if (sent > 0)
            event.type = startupMore_;
        // Clears the previous piece, so a short last one is padded with zeros.
        std::memset(event.data.data8, 0, 20);
        std::memcpy(event.data.data8, text.data() + sent,
                    std::min<std::size_t>(20, text.size() - sent));
        xcb_send_event(connection_, false, root_, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection_);
}

} // namespace kestal::test
