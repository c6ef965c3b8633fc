#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace kestal::test {

// What one client of the X server sees of the others: it watches every top-level window
// made after it connected (and the window managers' frames, which are top-level too) and
// the root window, on a thread of its own, and records in arrival order what changed, with
// the server's own clock where the event carries it. Its questions to the server (a window's
// place, its pixels, the active window) are asked from the caller's thread.
class X11Spy {
public:
    // One event, in the order the server sent it.
    struct Event {
        enum class Kind { Property, Map, Unmap, Destroy, Reparent } kind = Kind::Property;
        xcb_window_t window = XCB_NONE;
        xcb_atom_t atom = XCB_NONE;            // Property only
        xcb_timestamp_t time = 0;              // Property only: the server's clock, ms
        bool deleted = false;                  // Property only
        std::optional<std::uint32_t> cardinal; // Property: its first 32-bit value, read at once
        std::uint64_t order = 0;               // its place among all events recorded
    };

    explicit X11Spy(const QString& display);
    ~X11Spy();
    X11Spy(const X11Spy&) = delete;
    X11Spy& operator=(const X11Spy&) = delete;

    bool isValid() const { return connection_ != nullptr; }
    xcb_atom_t atom(const char* name) const;
    xcb_window_t root() const { return root_; }

    std::vector<Event> events() const;
    // The place the next event will have: a mark between what came before and after.
    std::uint64_t mark() const;
    // The whole startup-notification messages sent to the root window, as sent.
    std::vector<std::string> startupMessages() const;

    // The mapped top-level window of the process (_NET_WM_PID), inside its frame or not.
    xcb_window_t clientWindowOf(qint64 pid) const;
    // A mapped top-level window whose WM_CLASS names the class.
    xcb_window_t clientWindowOfClass(const QString& className) const;
    xcb_window_t activeWindow() const;
    std::optional<std::uint32_t> cardinalProperty(xcb_window_t window, xcb_atom_t property) const;
    std::vector<xcb_atom_t> atomsProperty(xcb_window_t window, xcb_atom_t property) const;
    // The sizes of the pictures in the window's _NET_WM_ICON, in their order.
    std::vector<QSize> iconSizes(xcb_window_t window) const;
    std::vector<xcb_window_t> windowsProperty(xcb_window_t window, xcb_atom_t property) const;
    // The window's place on the screen, in root coordinates.
    QRect rootGeometry(xcb_window_t window) const;
    // The pixels of a drawable: of the root window, what the screen shows (a compositing
    // manager's output included); of a window, what the server holds for it.
    QImage grab(xcb_drawable_t drawable, const QRect& area) const;
    // The server's clock now, as a launcher takes it for a start it makes.
    xcb_timestamp_t serverTime();
    // The time of the last input the window's program took, as desktop programs write it at
    // each key press (_NET_WM_USER_TIME).
    void setUserTime(xcb_window_t window, xcb_timestamp_t time);
    // A startup-notification message to the root window, as a launcher sends one.
    void sendStartupMessage(const std::string& message);

private:
    void read();
    void watch(xcb_window_t window);
    void record(Event event);
    void addStartupChunk(const xcb_client_message_event_t& message);
    std::string windowClass(xcb_window_t window) const;
    xcb_window_t findTopLevel(const std::function<bool(xcb_window_t)>& matches) const;
    bool viewable(xcb_window_t window) const;

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t own_ = XCB_NONE; // for the server's clock, and to wake the reader
    xcb_atom_t opacity_ = XCB_NONE;
    xcb_atom_t startupBegin_ = XCB_NONE;
    xcb_atom_t startupMore_ = XCB_NONE;
    xcb_atom_t clock_ = XCB_NONE;
    xcb_atom_t stop_ = XCB_NONE;

    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::uint64_t next_ = 0;
    std::vector<std::pair<xcb_window_t, std::string>> partialStartup_;
    std::vector<std::string> startupMessages_;
    xcb_timestamp_t lastClock_ = 0;
    std::uint64_t clockTicks_ = 0;
    std::thread reader_;
};

} // namespace kestal::test
