#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kestal::sys {

// Calls its function from the event loop of the thread that made it whenever its channel has
// something to take, while enabled.
class ChannelWatch {
public:
    virtual ~ChannelWatch() = default;
    virtual void setEnabled(bool enabled) = 0;
};

// A local byte channel between two processes of the user, closed with the object: a
// Unix-domain stream socket on Unix, a named pipe on Windows. Plain system calls rather than Qt's
// local socket, which would make the program load Qt Network and its libraries at every start for
// this one exchange. Nothing here waits longer than the deadline it is given, and a program this
// one starts (a web browser for an update) does not inherit a channel.
class LocalChannel {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    enum class Accepted {
        Connection, // `into` holds the next connection
        NoneWaiting,
        Retry,  // a connection went away before it was taken: ask again
        Failed, // the system refuses for now (out of descriptors, say): rest before asking
    };

    // Whether a channel can be named so.
    static bool nameFits(const std::string& name);
    // Listening under `name`, where no channel may be; invalid on failure.
    static LocalChannel listenAt(const std::string& name);
    // Connected to what listens under `name`, without waiting; invalid when nothing there
    // accepts a connection now (none, or one whose queue is full).
    static LocalChannel connectTo(const std::string& name);
    // Removes what a listener that ended left under `name`.
    static void removeName(const std::string& name);

    LocalChannel();
    LocalChannel(LocalChannel&& other) noexcept;
    LocalChannel& operator=(LocalChannel&& other) noexcept;
    LocalChannel(const LocalChannel&) = delete;
    LocalChannel& operator=(const LocalChannel&) = delete;
    ~LocalChannel();

    bool isValid() const;
    // The system's own handle of it (a descriptor on Unix, a pipe's handle on Windows), for
    // tests of how it was made.
    std::intptr_t nativeHandle() const;
    void close();

    // Of a listening channel: takes the next connection waiting, if any.
    Accepted accept(LocalChannel& into) const;
    // Sends all of data, waiting for room no later than the deadline.
    bool sendAll(std::string_view data, Deadline deadline) const;
    // Appends what has arrived to text, without waiting, until text holds limit bytes: a peer
    // cannot make it grow further. False once the peer has hung up or the channel failed.
    bool receive(std::string& text, std::size_t limit) const;
    // Until something arrives, the peer hangs up or the deadline passes (false).
    bool waitReadable(Deadline deadline) const;
    // Of a connection to a listener: lets the process listening bring its window to the
    // front, where the system lets only the process the customer started last do that
    // (Windows); elsewhere nothing.
    void lendForegroundToPeer() const;
    // Of a connected channel: whether the process at the other end runs as this process's
    // user (as it was when it connected, or when it began to listen). Another user's is never
    // to be trusted with what goes over the channel, nor believed.
    bool peerIsThisUser() const;
    // Calls `ready` from the event loop of the calling thread whenever a connection waits
    // (listening) or something arrived (connected), for as long as the watch lives; it must go
    // before the channel does.
    std::unique_ptr<ChannelWatch> whenReadable(std::function<void()> ready) const;

    // What the system keeps of a channel; each system's half defines it.
    struct Native;

private:
    explicit LocalChannel(std::unique_ptr<Native> native);

    std::unique_ptr<Native> native_;
};

} // namespace kestal::sys
