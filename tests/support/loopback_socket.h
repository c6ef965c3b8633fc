#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The system's sockets as the fakes use them, on 127.0.0.1 only. One half per system:
// loopback_socket_unix.cpp (BSD sockets, a pipe for the stop) and loopback_socket_win.cpp
// (Winsock, whose poll watches sockets only, so the stop is a pair of loopback sockets).
// Every socket made here is non-blocking and not inherited by programs the tests start.
namespace kestal::test::detail {

// A socket of the system: a descriptor on Unix, a SOCKET on Windows (whose invalid value,
// every bit set, reads as -1 here too).
using NativeSocket = std::intptr_t;
constexpr NativeSocket NoSocket = -1;

// Readies the system's sockets for this process: Winsock started on Windows; on Unix, a peer
// that closes while a fake writes must not end the test program (SIGPIPE). Any number of
// times, from any thread.
void startSockets();

// Once raised, wakes every wait that watches it, and every later one.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void raise();
    // What a wait watches for the raise: readable once raised.
    NativeSocket watched() const { return read_; }
    // Waits for `duration` unless raised first; false when raised.
    bool sleepFor(std::chrono::milliseconds duration) const;

private:
    NativeSocket read_ = NoSocket;
    NativeSocket write_ = NoSocket;
};

// One socket a wait watches, and whether it became ready.
struct SocketWait {
    NativeSocket socket = NoSocket;
    bool forWriting = false;
    bool ready = false; // readable (or writable), closed by the peer, or failed
};

// Waits until one of `waits` is ready (each says whether it is), the stop is raised or
// `timeoutMs` passes (negative: no limit). False when stopped, timed out or failed.
bool waitForAny(std::span<SocketWait> waits, const StopSignal& stop, int timeoutMs = -1);

// A listening socket on 127.0.0.1 with a free port; NoSocket on failure. A backlog of 0
// keeps at most one connection waiting to be accepted.
NativeSocket listenOnLoopback(std::uint16_t& port, int backlog = 64);

// Waits for the next connection; NoSocket when stopped or on failure.
NativeSocket acceptConnection(NativeSocket listener, const StopSignal& stop);

// Takes a connection already waiting on `listener`; NoSocket when none is.
NativeSocket acceptWaiting(NativeSocket listener);

// A connection to 127.0.0.x (or "localhost"); NoSocket on failure. Other addresses are
// refused: fakes never reach beyond loopback.
NativeSocket connectLoopback(const std::string& host, std::uint16_t port);

// A connection to 127.0.0.1:port asked for without waiting for it to be made.
NativeSocket startConnection(std::uint16_t port);

void closeSocket(NativeSocket socket);

// A transfer without waiting moved this many bytes (> 0), or none: 0 when receiving means
// the peer has closed, else one of these.
constexpr long WouldBlock = -1; // nothing now: wait and try again
constexpr long Failed = -2;
long receiveSome(NativeSocket socket, char* buffer, std::size_t size);
long sendSome(NativeSocket socket, const char* bytes, std::size_t size);

} // namespace kestal::test::detail
