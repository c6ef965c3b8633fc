/*
 * Serves HTTP exchanges over loopback sockets for a test in the same process. The acceptor thread
 * hands each connection to ConnectionThreads, where serve does the TLS handshake if a certificate
 * was loaded, reads one request, records it, asks the handler for a Reply and writes that in the
 * way its kind demands. The request list and the handler are shared with the test's thread under
 * one mutex. The port and the TLS context are set before the acceptor starts and are read without
 * a lock.
 */
#include "support/fake_http_server.h"

#include "support/connection_threads.h"
#include "support/http_head.h"
#include "support/socket_stream.h"
#include "support/tls_server_context.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace kestal::test {

using namespace detail;

namespace {

// With both flags set, chunked wins over closeDelimited. Content-Length names the full body even
// for StallAfter and CloseAfter: a 10-byte body cut after 4 bytes is still announced as 10, so the
// client can tell that 6 are missing.
std::string replyHead(const Reply& reply) {
    std::string head =
        "HTTP/1.0 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.empty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!reply.closeDelimited)
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    return head + reply.extraHeaders + "\r\n";
}

// Writes body pieces in the reply's framing.
class BodyWriter {
public:
    BodyWriter(SocketStream& stream, bool chunked) : stream_(stream), chunked_(chunked) {}

    bool write(std::string_view piece) {
        // In chunked coding a chunk of size 0 ends the body, so an empty piece must not reach the
        // stream.
        if (piece.empty())
            return true;
        if (!chunked_)
            return stream_.writeAll(piece);
        char size[32];
        // Chunk sizes are hexadecimal: a piece of 26 bytes is preceded by "1a".
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        return stream_.writeAll(size) && stream_.writeAll(piece) && stream_.writeAll("\r\n");
    }
    bool finish() { return !chunked_ || stream_.writeAll("0\r\n\r\n"); }

private:
    SocketStream& stream_;
    bool chunked_;
};

// Body in two pieces, so that a chunked answer has more than one chunk.
void sendWhole(BodyWriter& writer, const std::string& body) {
    const std::string_view view(body);
    // A body of 5 bytes goes out as 2 and 3; one of a single byte gives an empty first half, which
    // write skips.
    const std::size_t half = view.size() / 2;
    if (writer.write(view.substr(0, half)) && writer.write(view.substr(half)))
        writer.finish();
}

void sendTrickle(BodyWriter& writer, const std::string& body, std::chrono::milliseconds delay,
                 const StopSignal& stop) {
    for (char byte : body) {
        // The delay comes before each byte, the first included. A stop or a failed write leaves
        // the body unfinished, without the closing chunk.
        if (!stop.sleepFor(delay) || !writer.write(std::string_view(&byte, 1)))
            return;
    }
    writer.finish();
}

} // namespace

struct FakeHttpServer::State {
    StopSignal stop;
    NativeSocket listener = NoSocket;
    std::uint16_t port = 0;
    TlsServerContext tls;
    std::thread acceptor;
    ConnectionThreads connections;

    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::vector<RecordedRequest> requests;
    std::function<Reply(const RecordedRequest&)> handler;

    void acceptLoop() {
        for (NativeSocket socket; (socket = acceptConnection(listener, stop)) != NoSocket;)
            connections.start([this, socket] { serve(socket); });
    }

    void serve(NativeSocket socket) {
        SocketStream stream(socket, stop);
        // The handshake runs here and not in acceptLoop, so that a client that is slow at it does
        // not keep others from being accepted.
        if (tls.context() != nullptr && !stream.acceptTls(tls.context()))
            return;
        std::optional<RecordedRequest> request = readRequest(stream);
        if (!request)
            return;
        record(*request);
        answer(stream, replyFor(*request));
    }

    static std::optional<RecordedRequest> readRequest(SocketStream& stream) {
        std::string buffer;
        if (!stream.readUntil(buffer, "\r\n\r\n"))
            return std::nullopt;
        // The 4 takes the empty line into the head. The buffer may already hold part of the body,
        // so the total is counted from its start: a head of 80 bytes with Content-Length 20 gives
        // 100.
        const std::size_t headEnd = buffer.find("\r\n\r\n") + 4;
        const std::size_t total =
            headEnd + contentLength(std::string_view(buffer).substr(0, headEnd));
        // A request whose body does not arrive in full is neither recorded nor answered.
        if (!stream.readAtLeast(buffer, total))
            return std::nullopt;
        RecordedRequest request;
        request.raw = buffer.substr(0, total);
        request.head = buffer.substr(0, headEnd);
        request.body = buffer.substr(headEnd, total - headEnd);
        RequestLine line = parseRequestLine(request.head);
        request.method = std::move(line.method);
        request.target = std::move(line.target);
        return request;
    }

    void record(const RecordedRequest& request) {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        arrived.notify_all();
    }

    Reply replyFor(const RecordedRequest& request) {
        std::function<Reply(const RecordedRequest&)> current;
        {
            // The handler is copied under the lock and called after it is released, so it may
            // itself call requests() or setHandler(), and a slow one does not hold up other
            // connections.
            std::lock_guard lock(mutex);
            current = handler;
        }
        if (!current)
            return Reply{};
        try {
            return current(request);
        } catch (...) {
            // An exception that left the connection's thread would end the whole test program; the
            // client gets a 500 instead.
            return Reply{500, "the test's handler threw"};
        }
    }

    void answer(SocketStream& stream, const Reply& reply) {
        if (reply.kind == Reply::Kind::CloseAtOnce)
            return;
        if (reply.kind == Reply::Kind::Silent || !stream.writeAll(replyHead(reply))) {
            // Returning here would end the connection, and the client would see a close where the
            // test wants silence.
            stream.drainUntilClosed();
            return;
        }
        BodyWriter writer(stream, reply.chunked);
        switch (reply.kind) {
        case Reply::Kind::StallAfter:
            // substr cuts the count to the body's size, so a stallAfterBytes beyond the end sends
            // the whole body. finish is not called, so a chunked body stays without its last
            // chunk.
            writer.write(std::string_view(reply.body).substr(0, reply.stallAfterBytes));
            stream.drainUntilClosed();
            break;
        case Reply::Kind::CloseAfter:
            writer.write(std::string_view(reply.body).substr(0, reply.stallAfterBytes));
            break;
        case Reply::Kind::Trickle:
            sendTrickle(writer, reply.body, reply.trickleDelay, stop);
            break;
        default:
            sendWhole(writer, reply.body);
            break;
        }
    }
};

FakeHttpServer::FakeHttpServer(std::optional<certs::KeyAndCert> tlsServerCert)
    : state_(std::make_unique<State>()) {
    startSockets();
    if (tlsServerCert)
        state_->tls.load(*tlsServerCert);
    state_->listener = listenOnLoopback(state_->port);
    if (state_->listener == NoSocket)
        throw std::runtime_error("FakeHttpServer: cannot listen on 127.0.0.1");
    // The thread holds a bare pointer to the State, which stays valid because the destructor joins
    // the thread before state_ is released.
    state_->acceptor = std::thread([state = state_.get()] { state->acceptLoop(); });
}

FakeHttpServer::~FakeHttpServer() {
    // The order matters: the signal ends the waits, joining the acceptor makes sure that no
    // further connection is started, and the listener is closed last because acceptLoop uses it.
    state_->stop.raise();
    state_->acceptor.join();
    state_->connections.joinAll();
    closeSocket(state_->listener);
}

std::uint16_t FakeHttpServer::port() const {
    return state_->port;
}

std::string FakeHttpServer::url(const std::string& path) const {
    const char* scheme = state_->tls.context() != nullptr ? "https" : "http";
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(state_->port) + path;
}

void FakeHttpServer::setHandler(std::function<Reply(const RecordedRequest&)> handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

bool FakeHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    // The condition is tested before the first wait, so requests that came earlier count too. The
    // result is false when the time runs out first.
    return state_->arrived.wait_for(lock, timeout,
                                    [&] { return state_->requests.size() >= count; });
}

void FakeHttpServer::clearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

} // namespace kestal::test
