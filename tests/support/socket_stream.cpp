#include "support/socket_stream.h"

#include <array>
#include <openssl/ssl.h>

namespace kestal::test::detail {

SocketStream::SocketStream(NativeSocket socket, const StopSignal& stop)
    : socket_(socket), stop_(stop) {}

SocketStream::~SocketStream() {
    if (ssl_ != nullptr) {
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
    }
    closeSocket(socket_);
}

bool SocketStream::waitFor(bool writing) const {
    SocketWait wait{socket_, writing};
    return waitForAny({&wait, 1}, stop_);
}

bool SocketStream::acceptTls(SSL_CTX* context) {
    ssl_ = SSL_new(context);
    if (ssl_ == nullptr || SSL_set_fd(ssl_, static_cast<int>(socket_)) != 1)
        return false;
    for (;;) {
        const int result = SSL_accept(ssl_);
        if (result == 1)
            return true;
        const int error = SSL_get_error(ssl_, result);
        if (error == SSL_ERROR_WANT_READ ? !waitFor(false)
                                         : error != SSL_ERROR_WANT_WRITE || !waitFor(true)) {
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
            n = receiveSome(socket_, buffer.data(), buffer.size());
            error = n >= 0 ? SSL_ERROR_NONE
                           : (n == WouldBlock ? SSL_ERROR_WANT_READ : SSL_ERROR_SYSCALL);
        }
        if (n > 0) {
            appendTo.append(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        if (error == SSL_ERROR_WANT_READ ? !waitFor(false)
                                         : error != SSL_ERROR_WANT_WRITE || !waitFor(true))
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
            n = sendSome(socket_, bytes.data(), bytes.size());
            error = n >= 0 ? SSL_ERROR_NONE
                           : (n == WouldBlock ? SSL_ERROR_WANT_WRITE : SSL_ERROR_SYSCALL);
        }
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (error == SSL_ERROR_WANT_WRITE ? !waitFor(true)
                                          : error != SSL_ERROR_WANT_READ || !waitFor(false))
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
