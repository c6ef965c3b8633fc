#include "support/loopback_socket.h"

#include <mutex>
#include <stdexcept>
#include <vector>
#include <winsock2.h>
// (after winsock2.h, which it extends)
#include <ws2tcpip.h>

namespace kestal::test::detail {
namespace {

SOCKET socketOf(NativeSocket socket) {
    return static_cast<SOCKET>(socket);
}

NativeSocket nativeOf(SOCKET socket) {
    return socket == INVALID_SOCKET ? NoSocket : static_cast<NativeSocket>(socket);
}

void makeNonBlocking(SOCKET socket) {
    u_long on = 1;
    ::ioctlsocket(socket, FIONBIO, &on);
}

// Winsock's sockets are inheritable handles: a program a test starts must not keep a fake's
// connection open after the fake has closed it.
SOCKET newSocket() {
    const SOCKET socket =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket != INVALID_SOCKET)
        makeNonBlocking(socket);
    return socket;
}

sockaddr_in loopbackAddress(std::uint32_t hostOrderAddress, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(hostOrderAddress);
    address.sin_port = htons(port);
    return address;
}

bool wouldBlock() {
    const int error = ::WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

// Waits until `socket` can be written (a connection under way is made) or `timeoutMs` passes.
bool waitWritable(SOCKET socket, int timeoutMs) {
    WSAPOLLFD fd{socket, POLLWRNORM, 0};
    return ::WSAPoll(&fd, 1, timeoutMs) == 1 && (fd.revents & (POLLERR | POLLHUP)) == 0;
}

// A blocking connect on a non-blocking socket: Winsock reports a refused connection through
// the socket's error, which WSAPoll may not flag, so the error is read back.
bool connectNow(SOCKET socket, const sockaddr_in& address) {
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    if (::WSAGetLastError() != WSAEWOULDBLOCK || !waitWritable(socket, 30000))
        return false;
    int error = 0;
    int length = sizeof error;
    return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) ==
               0 &&
           error == 0;
}

sockaddr_in localAddressOf(SOCKET socket) {
    sockaddr_in address{};
    int length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return address;
}

} // namespace

void startSockets() {
    // Winsock counts its starts; one for the whole program, never cleaned up, as sockets of
    // fakes may outlive any one test.
    static std::once_flag started;
    std::call_once(started, [] {
        WSADATA data{};
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
            throw std::runtime_error("WSAStartup failed");
    });
}

// WSAPoll cannot watch a pipe: the stop is a connected pair of loopback sockets, made through a
// listener that takes the one connection whose address is the connecting end's, then goes.
StopSignal::StopSignal() {
    startSockets();
    std::uint16_t port = 0;
    const NativeSocket listener = listenOnLoopback(port, 1);
    const SOCKET writer = newSocket();
    bool paired = listener != NoSocket && writer != INVALID_SOCKET &&
                  connectNow(writer, loopbackAddress(INADDR_LOOPBACK, port));
    SOCKET reader = INVALID_SOCKET;
    while (paired && reader == INVALID_SOCKET) {
        WSAPOLLFD fd{socketOf(listener), POLLRDNORM, 0};
        if (::WSAPoll(&fd, 1, 30000) != 1) {
            paired = false;
            break;
        }
        sockaddr_in peer{};
        int length = sizeof peer;
        const SOCKET accepted =
            ::accept(socketOf(listener), reinterpret_cast<sockaddr*>(&peer), &length);
        if (accepted == INVALID_SOCKET) {
            paired = wouldBlock();
            continue;
        }
        const sockaddr_in mine = localAddressOf(writer);
        if (peer.sin_port == mine.sin_port && peer.sin_addr.s_addr == mine.sin_addr.s_addr)
            reader = accepted;
        else
            ::closesocket(accepted); // someone else's
    }
    closeSocket(listener);
    if (!paired) {
        if (writer != INVALID_SOCKET)
            ::closesocket(writer);
        throw std::runtime_error("StopSignal: no loopback socket pair");
    }
    makeNonBlocking(reader);
    ::SetHandleInformation(reinterpret_cast<HANDLE>(reader), HANDLE_FLAG_INHERIT, 0);
    read_ = nativeOf(reader);
    write_ = nativeOf(writer);
}

StopSignal::~StopSignal() {
    closeSocket(read_);
    closeSocket(write_);
}

void StopSignal::raise() {
    const char byte = 1;
    ::send(socketOf(write_), &byte, 1, 0);
}

bool StopSignal::sleepFor(std::chrono::milliseconds duration) const {
    WSAPOLLFD fd{socketOf(read_), POLLRDNORM, 0};
    return ::WSAPoll(&fd, 1, static_cast<int>(duration.count())) == 0;
}

bool waitForAny(std::span<SocketWait> waits, const StopSignal& stop, int timeoutMs) {
    std::vector<WSAPOLLFD> fds;
    for (const SocketWait& wait : waits)
        fds.push_back({socketOf(wait.socket),
                       static_cast<SHORT>(wait.forWriting ? POLLWRNORM : POLLRDNORM), 0});
    fds.push_back({socketOf(stop.watched()), POLLRDNORM, 0});
    for (;;) {
        const int n = ::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeoutMs);
        if (n < 0 && ::WSAGetLastError() == WSAEINTR)
            continue;
        if (n <= 0 || fds.back().revents != 0)
            return false;
        for (std::size_t i = 0; i < waits.size(); ++i)
            waits[i].ready = fds[i].revents != 0;
        return true;
    }
}

NativeSocket listenOnLoopback(std::uint16_t& port, int backlog) {
    startSockets();
    const SOCKET socket = newSocket();
    if (socket == INVALID_SOCKET)
        return NoSocket;
    // Not SO_REUSEADDR: on Windows it would let another program bind the same port.
    const BOOL exclusive = TRUE;
    ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                 sizeof exclusive);
    sockaddr_in address = loopbackAddress(INADDR_LOOPBACK, 0);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket, backlog) != 0) {
        ::closesocket(socket);
        return NoSocket;
    }
    port = ntohs(localAddressOf(socket).sin_port);
    return nativeOf(socket);
}

NativeSocket acceptWaiting(NativeSocket listener) {
    const SOCKET socket = ::accept(socketOf(listener), nullptr, nullptr);
    if (socket == INVALID_SOCKET)
        return NoSocket;
    // An accepted socket takes its listener's modes, inheritance included.
    makeNonBlocking(socket);
    ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return nativeOf(socket);
}

NativeSocket acceptConnection(NativeSocket listener, const StopSignal& stop) {
    SocketWait wait{listener};
    while (waitForAny({&wait, 1}, stop)) {
        const NativeSocket connection = acceptWaiting(listener);
        if (connection != NoSocket)
            return connection;
        const int error = ::WSAGetLastError();
        if (error != WSAEWOULDBLOCK && error != WSAEINTR && error != WSAECONNRESET)
            return NoSocket;
    }
    return NoSocket;
}

NativeSocket connectLoopback(const std::string& host, std::uint16_t port) {
    startSockets();
    in_addr parsed{};
    if (host == "localhost")
        parsed.s_addr = htonl(INADDR_LOOPBACK);
    else if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1)
        return NoSocket;
    if ((ntohl(parsed.s_addr) >> 24) != 127)
        return NoSocket;
    const SOCKET socket = newSocket();
    if (socket == INVALID_SOCKET)
        return NoSocket;
    if (!connectNow(socket, loopbackAddress(ntohl(parsed.s_addr), port))) {
        ::closesocket(socket);
        return NoSocket;
    }
    return nativeOf(socket);
}

NativeSocket startConnection(std::uint16_t port) {
    startSockets();
    const SOCKET socket = newSocket();
    if (socket == INVALID_SOCKET)
        return NoSocket;
    const sockaddr_in address = loopbackAddress(INADDR_LOOPBACK, port);
    ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return nativeOf(socket);
}

void closeSocket(NativeSocket socket) {
    if (socket != NoSocket)
        ::closesocket(socketOf(socket));
}

long receiveSome(NativeSocket socket, char* buffer, std::size_t size) {
    const int n =
        ::recv(socketOf(socket), buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
    if (n >= 0)
        return n;
    return wouldBlock() ? WouldBlock : Failed;
}

// Windows has no SIGPIPE: a write to a closed peer fails with WSAECONNRESET or WSAESHUTDOWN.
long sendSome(NativeSocket socket, const char* bytes, std::size_t size) {
    const int n =
        ::send(socketOf(socket), bytes, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
    if (n >= 0)
        return n;
    return wouldBlock() ? WouldBlock : Failed;
}

} // namespace kestal::test::detail
