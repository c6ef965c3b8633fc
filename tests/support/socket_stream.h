#pragma once

#include "support/loopback_socket.h"

#include <openssl/types.h>
#include <string>
#include <string_view>

// Plumbing shared by the fakes: loopback sockets (support/loopback_socket.h) whose every wait
// also watches a stop signal, so a fake can be stopped at once even while a peer stalls.
namespace kestal::test::detail {

// One connected socket, plain or TLS (server side). Non-blocking underneath; every call
// returns false on end of stream, error or stop.
class SocketStream {
public:
    SocketStream(NativeSocket socket, const StopSignal& stop);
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
    NativeSocket socket() const { return socket_; }

private:
    bool waitFor(bool writing) const;
    NativeSocket socket_;
    const StopSignal& stop_;
    SSL* ssl_ = nullptr;
};

} // namespace kestal::test::detail
