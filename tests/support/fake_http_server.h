#pragma once

#include "certs/certificate_authority.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestal::test {

// One request as the fake server received it.
struct RecordedRequest {
    std::string raw;    // every byte received: head + body
    std::string method; // "GET", "POST", ...
    std::string target; // as written in the request line
    std::string head;   // up to and including the empty line
    std::string body;   // Content-Length bytes after the head
};

// How the fake server answers one request. Every answer is HTTP/1.0 and the connection is
// closed after it.
struct Reply {
    Reply() = default;
    Reply(int status_, std::string body_, std::string contentType_ = "text/plain; charset=utf-8")
        : status(status_), body(std::move(body_)), contentType(std::move(contentType_)) {}

    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8"; // empty: no Content-Type line
    std::string extraHeaders; // further header lines, each ending in "\r\n"

    enum class Kind {
        Normal,      // head and body
        Silent,      // read the request, then never answer
        CloseAtOnce, // close the connection without answering
        StallAfter,  // head and `stallAfterBytes` body bytes, then silence
        CloseAfter,  // head and `stallAfterBytes` body bytes, then close
        Trickle,     // head, then one body byte every `trickleDelay`
    } kind = Kind::Normal;
    std::size_t stallAfterBytes = 0;           // StallAfter, CloseAfter
    std::chrono::milliseconds trickleDelay{0}; // Trickle

    bool chunked = false;        // chunked transfer coding instead of Content-Length
    bool closeDelimited = false; // no Content-Length: the close ends the body
};

// An HTTP (or, given a server certificate, HTTPS) server on 127.0.0.1 with a free port.
// It runs on its own threads with plain sockets, so a test whose main thread is blocked
// in a synchronous request is still answered. Every request is recorded before the handler
// is asked for its reply. Without a handler every request gets Reply{}.
class FakeHttpServer {
public:
    explicit FakeHttpServer(std::optional<certs::KeyAndCert> tlsServerCert = std::nullopt);
    ~FakeHttpServer(); // stops at once, even while a connection is stalled
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    std::uint16_t port() const;
    std::string url(const std::string& path) const; // "http(s)://127.0.0.1:<port><path>"

    // Called on a server thread, possibly on several at once.
    void setHandler(std::function<Reply(const RecordedRequest&)> handler);

    std::vector<RecordedRequest> requests() const; // a copy, in arrival order
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kestal::test
