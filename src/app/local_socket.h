#pragma once

#include <chrono>
#include <string>
#include <string_view>

// A Unix-domain stream socket, closed with the object. Plain system calls rather than Qt's
// local socket, which would make the program load Qt Network and its libraries at every start
// for this one exchange. Every socket is non-blocking, so that nothing here waits longer
// than the deadline it is given, and close-on-exec, so that a program this one starts (a web
// browser for an update) does not keep it open.
class LocalSocket {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Whether a socket's address can hold this path.
    static bool pathFits(const std::string& path);
    // Listening at path, where no file may be; invalid on failure.
    static LocalSocket listenAt(const std::string& path);
    // Connected to what listens at path, without waiting; invalid when nothing there accepts
    // a connection now (no file, no listener, or one whose queue is full).
    static LocalSocket connectTo(const std::string& path);

    LocalSocket() = default;
    LocalSocket(LocalSocket&& other) noexcept;
    LocalSocket& operator=(LocalSocket&& other) noexcept;
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;
    ~LocalSocket() { close(); }

    bool isValid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

    // Of a listening socket: the next connection waiting, or an invalid socket with errno
    // telling why (EAGAIN when none waits).
    LocalSocket accept() const;
    // Sends all of data, waiting for room no later than the deadline.
    bool sendAll(std::string_view data, Deadline deadline) const;
    // Appends what has arrived to text, without waiting, until text holds limit bytes: a peer
    // cannot make it grow further. False once the peer has hung up or the socket failed.
    bool receive(std::string& text, std::size_t limit) const;
    // Until something arrives, the peer hangs up or the deadline passes (false).
    bool waitReadable(Deadline deadline) const;

private:
    explicit LocalSocket(int fd) : fd_(fd) {}
    bool waitFor(short events, Deadline deadline) const;

    int fd_ = -1;
};
