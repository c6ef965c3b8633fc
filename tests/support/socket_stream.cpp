#include "support/socket_stream.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace kestal::test::detail {
namespace {

void makeNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Waits until `fd` is ready for `events` or `stop` is raised; false when stopped.
bool waitReady(int fd, short events, const StopSignal& stop, int timeoutMs = -1) {
    for (;;) {
        std::array<pollfd, 2> fds{{{fd, events, 0}, {stop.fd(), POLLIN, 0}}};
        const int n = ::poll(fds.data(), fds.size(), timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || fds[1].revents != 0)
            return false;
        return fds[0].revents != 0;
    }
}

sockaddr_in loopbackAddress(std::uint32_t hostOrderAddress, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(hostOrderAddress);
    address.sin_port = htons(port);
    return address;
}

} // namespace

StopSignal::StopSignal() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe2 failed");
    readFd_ = fds[0];
    writeFd_ = fds[1];
}

StopSignal::~StopSignal() {
    ::close(readFd_);
    ::close(writeFd_);
}

void StopSignal::raise() {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(writeFd_, &byte, 1);
}

bool StopSignal::sleepFor(std::chrono::milliseconds duration) const {
    pollfd fd{readFd_, POLLIN, 0};
    return ::poll(&fd, 1, static_cast<int>(duration.count())) == 0;
}

void ignoreSigpipe() {
    ::signal(SIGPIPE, SIG_IGN);
}

int listenOnLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopbackAddress(INADDR_LOOPBACK, 0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    makeNonBlocking(fd);
    return fd;
}

int acceptConnection(int listenFd, const StopSignal& stop) {
    while (waitReady(listenFd, POLLIN, stop)) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0)
            return fd;
        if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
            return -1;
    }
    return -1;
}

int connectLoopback(const std::string& host, std::uint16_t port) {
    in_addr parsed{};
    if (host == "localhost")
        parsed.s_addr = htonl(INADDR_LOOPBACK);
    else if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1)
        return -1;
    if ((ntohl(parsed.s_addr) >> 24) != 127)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in address = loopbackAddress(ntohl(parsed.s_addr), port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    makeNonBlocking(fd);
    return fd;
}

SocketStream::SocketStream(int fd, const StopSignal& stop) : fd_(fd), stop_(stop) {
    makeNonBlocking(fd_);
}

SocketStream::~SocketStream() {
    if (ssl_ != nullptr) {
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
    }
    ::close(fd_);
}

bool SocketStream::waitFor(short events) const {
    return waitReady(fd_, events, stop_);
}

bool SocketStream::acceptTls(SSL_CTX* context) {
    ssl_ = SSL_new(context);
    if (ssl_ == nullptr || SSL_set_fd(ssl_, fd_) != 1)
        return false;
    for (;;) {
        const int result = SSL_accept(ssl_);
        if (result == 1)
            return true;
        const int error = SSL_get_error(ssl_, result);
        if (error == SSL_ERROR_WANT_READ ? !waitFor(POLLIN)
                                         : error != SSL_ERROR_WANT_WRITE || !waitFor(POLLOUT)) {
            // A failed handshake must not leave a close_notify to be sent on a dead link.
            SSL_free(ssl_);
            ssl_ = nullptr;
            return false;
        }
    }
}

bool SocketStream::readSome(std::string& appendTo) {
    std::array<char, 16384> buffer{};
    for (;;) {
        long n = 0;
        int error = 0;
        if (ssl_ != nullptr) {
            n = SSL_read(ssl_, buffer.data(), static_cast<int>(buffer.size()));
            error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, static_cast<int>(n));
        } else {
            n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            error = n >= 0 ? SSL_ERROR_NONE
                           : (errno == EAGAIN || errno == EINTR ? SSL_ERROR_WANT_READ
                                                                : SSL_ERROR_SYSCALL);
        }
        if (n > 0) {
            appendTo.append(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        if (error == SSL_ERROR_WANT_READ ? !waitFor(POLLIN)
                                         : error != SSL_ERROR_WANT_WRITE || !waitFor(POLLOUT))
            return false;
    }
}

bool SocketStream::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        long n = 0;
        int error = 0;
        if (ssl_ != nullptr) {
            n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
            error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, static_cast<int>(n));
        } else {
            n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            error = n >= 0 ? SSL_ERROR_NONE
                           : (errno == EAGAIN || errno == EINTR ? SSL_ERROR_WANT_WRITE
                                                                : SSL_ERROR_SYSCALL);
        }
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (error == SSL_ERROR_WANT_WRITE ? !waitFor(POLLOUT)
                                          : error != SSL_ERROR_WANT_READ || !waitFor(POLLIN))
            return false;
    }
    return true;
}

bool SocketStream::readUntil(std::string& buffer, std::string_view delimiter) {
    while (buffer.find(delimiter) == std::string::npos) {
        if (!readSome(buffer))
            return false;
    }
    return true;
}

bool SocketStream::readAtLeast(std::string& buffer, std::size_t size) {
    while (buffer.size() < size) {
        if (!readSome(buffer))
            return false;
    }
    return true;
}

void SocketStream::drainUntilClosed() {
    std::string discarded;
    while (readSome(discarded))
        discarded.clear();
}

} // namespace kestal::test::detail
