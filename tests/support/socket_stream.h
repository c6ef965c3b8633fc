#pragma once

#include <chrono>
#include <cstdint>
#include <openssl/types.h>
#include <string>
#include <string_view>

// Plumbing shared by the fakes: loopback sockets whose every wait also watches a stop pipe,
// so a fake can be stopped at once even while a peer stalls.
namespace kestal::test::detail {

// A pipe that, once raised, wakes every wait that watches it.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void raise();
    int fd() const { return readFd_; }
    // Waits for `duration` unless raised first; false when raised.
    bool sleepFor(std::chrono::milliseconds duration) const;

private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

// A peer that closes while a fake writes must not end the test program.
void ignoreSigpipe();

// A listening socket on 127.0.0.1 with a free port; -1 on failure.
int listenOnLoopback(std::uint16_t& port);

// Waits for the next connection; -1 when stopped or on failure.
int acceptConnection(int listenFd, const StopSignal& stop);

// A connection to 127.0.0.x; -1 on failure. Other addresses are refused: fakes never
// reach beyond loopback.
int connectLoopback(const std::string& host, std::uint16_t port);

// One connected socket, plain or TLS (server side). Non-blocking underneath; every call
// returns false on end of stream, error or stop.
class SocketStream {
public:
    SocketStream(int fd, const StopSignal& stop);
    ~SocketStream();
    SocketStream(const SocketStream&) = delete;
    SocketStream& operator=(const SocketStream&) = delete;

    bool acceptTls(SSL_CTX* context);
    bool readSome(std::string& appendTo);
    bool writeAll(std::string_view bytes);
    // Reads until `delimiter` is in `buffer`; false when the stream ends first.
    bool readUntil(std::string& buffer, std::string_view delimiter);
    // Reads until `buffer` holds at least `size` bytes.
    bool readAtLeast(std::string& buffer, std::size_t size);
    // Stays until the peer closes or the stop is raised, discarding what arrives.
    void drainUntilClosed();
    int fd() const { return fd_; }

private:
    bool waitFor(short events) const;
    int fd_;
    const StopSignal& stop_;
    SSL* ssl_ = nullptr;
};

} // namespace kestal::test::detail
