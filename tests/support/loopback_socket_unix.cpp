/*
 * Implements the fakes' loopback sockets with BSD calls. Every wait goes through poll, which also
 * watches the read end of the StopSignal's pipe, so one raise ends them all. Sockets are handed
 * out non-blocking: callers try a transfer or an accept, and on WouldBlock or NoSocket wait with
 * waitForAny before trying again. Failures come back as values, except in the StopSignal
 * constructor, which throws.
 */
#include "support/loopback_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kestal::test::detail {
namespace {

int fdOf(NativeSocket socket) {
    return static_cast<int>(socket);
}

void makeNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

sockaddr_in loopbackAddress(std::uint32_t hostOrderAddress, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(hostOrderAddress);
    address.sin_port = htons(port);
    return address;
}

} // namespace

void startSockets() {
    ::signal(SIGPIPE, SIG_IGN);
}

StopSignal::StopSignal() {
    int fds[2];
    // Non-blocking at both ends, so that raising again and again cannot hang on a full pipe.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe2 failed");
    read_ = fds[0];
    write_ = fds[1];
}

StopSignal::~StopSignal() {
    ::close(fdOf(read_));
    ::close(fdOf(write_));
}

void StopSignal::raise() {
    const char byte = 1;
    // The byte is never read back, which keeps the pipe readable and so the signal raised for
    // good. A failed write on a full pipe loses nothing, as bytes are already waiting in it.
    [[maybe_unused]] const auto written = ::write(fdOf(write_), &byte, 1);
}

bool StopSignal::sleepFor(std::chrono::milliseconds duration) const {
    pollfd fd{fdOf(read_), POLLIN, 0};
    // poll returns 0 only when the time ran out with nothing to read.
    return ::poll(&fd, 1, static_cast<int>(duration.count())) == 0;
}

bool waitForAny(std::span<SocketWait> waits, const StopSignal& stop, int timeoutMs) {
    std::vector<pollfd> fds;
    for (const SocketWait& wait : waits)
        fds.push_back(
            {fdOf(wait.socket), static_cast<short>(wait.forWriting ? POLLOUT : POLLIN), 0});
    // The stop goes last, so that fds[i] still matches waits[i] below.
    fds.push_back({fdOf(stop.watched()), POLLIN, 0});
    for (;;) {
        const int n = ::poll(fds.data(), fds.size(), timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // The stop wins over sockets that became ready at the same moment, and the ready flags are
        // then left as they were.
        if (n <= 0 || fds.back().revents != 0)
            return false;
        // Any event counts, since poll also reports POLLHUP and POLLERR unasked: the transfer that
        // follows then finds out about the close or the error.
        for (std::size_t i = 0; i < waits.size(); ++i)
            waits[i].ready = fds[i].revents != 0;
        return true;
    }
}

NativeSocket listenOnLoopback(std::uint16_t& port, int backlog) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return NoSocket;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Port 0 lets the system choose a free one; getsockname then fills in the choice, still in
    // network byte order.
    sockaddr_in address = loopbackAddress(INADDR_LOOPBACK, 0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return NoSocket;
    }
    port = ntohs(address.sin_port);
    makeNonBlocking(fd);
    return fd;
}

NativeSocket acceptWaiting(NativeSocket listener) {
    for (;;) {
        const int fd = ::accept4(fdOf(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0 || errno != EINTR)
            return fd >= 0 ? fd : NoSocket;
    }
}

NativeSocket acceptConnection(NativeSocket listener, const StopSignal& stop) {
    SocketWait wait{listener};
    while (waitForAny({&wait, 1}, stop)) {
        const NativeSocket connection = acceptWaiting(listener);
        if (connection != NoSocket)
            return connection;
        // The waiting connection may be gone by the time it is accepted, which is no reason to
        // give up listening. errno still comes from accept4, so nothing that could change it may
        // be put in between.
        if (errno != EAGAIN && errno != ECONNABORTED)
            return NoSocket;
    }
    return NoSocket;
}

NativeSocket connectLoopback(const std::string& host, std::uint16_t port) {
    in_addr parsed{};
    if (host == "localhost")
        parsed.s_addr = htonl(INADDR_LOOPBACK);
    else if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1)
        return NoSocket;
    if ((ntohl(parsed.s_addr) >> 24) != 127)
        return NoSocket;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return NoSocket;
    const sockaddr_in address = loopbackAddress(ntohl(parsed.s_addr), port);
    // Connects while the socket still blocks, so the outcome is known here; it becomes
    // non-blocking only afterwards.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return NoSocket;
    }
    makeNonBlocking(fd);
    return fd;
}

NativeSocket startConnection(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return NoSocket;
    // On a non-blocking socket connect normally returns at once with EINPROGRESS, so its result
    // says little; waiting for writing tells when the attempt has ended.
    const sockaddr_in address = loopbackAddress(INADDR_LOOPBACK, port);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

void closeSocket(NativeSocket socket) {
    if (socket != NoSocket)
        ::close(fdOf(socket));
}

long receiveSome(NativeSocket socket, char* buffer, std::size_t size) {
    const ssize_t n = ::recv(fdOf(socket), buffer, size, 0);
    if (n >= 0)
        return static_cast<long>(n);
    // An interrupted call moved nothing and may be repeated, just like one that found no data.
    return errno == EAGAIN || errno == EINTR ? WouldBlock : Failed;
}

long sendSome(NativeSocket socket, const char* bytes, std::size_t size) {
    const ssize_t n = ::send(fdOf(socket), bytes, size, MSG_NOSIGNAL);
    if (n >= 0)
        return static_cast<long>(n);
    return errno == EAGAIN || errno == EINTR ? WouldBlock : Failed;
}

} // namespace kestal::test::detail
