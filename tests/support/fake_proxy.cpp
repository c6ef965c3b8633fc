/*
 * Passes HTTP traffic from a client to an origin on the loopback interface and keeps the request
 * heads for the test. Each connection is served once: serve reads and records the head, then
 * refuses it if a status is set, opens a tunnel for CONNECT, or rewrites the head and forwards the
 * request. Both of the latter end in relay, which carries the remaining bytes. The heads are
 * guarded by a mutex and the refusal status is atomic, since the test's thread uses them while
 * connections run.
 */
#include "support/fake_proxy.h"

#include "support/connection_threads.h"
#include "support/http_head.h"
#include "support/socket_stream.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace kestal::test {

using namespace detail;

namespace {

struct Origin {
    std::string host;
    std::uint16_t port = 80;
    std::string target = "/"; // origin-form, for a forwarded request
};

std::optional<Origin> parseHostPort(std::string_view hostPort, std::uint16_t defaultPort) {
    Origin origin;
    // "localhost:8080" is split at the last colon into host and port. Without a colon, npos makes
    // substr take the whole text as the host.
    const std::size_t colon = hostPort.rfind(':');
    origin.host = std::string(hostPort.substr(0, colon));
    if (colon == std::string_view::npos)
        origin.port = defaultPort;
    else {
        const int port = std::atoi(std::string(hostPort.substr(colon + 1)).c_str());
        // atoi returns 0 for text that does not begin with a number, so an empty or wordy port is
        // turned down here as well.
        if (port < 1 || port > 65535)
            return std::nullopt;
        origin.port = static_cast<std::uint16_t>(port);
    }
    return origin;
}

std::optional<Origin> parseAbsoluteTarget(std::string_view target) {
    constexpr std::string_view prefix = "http://";
    if (target.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    target.remove_prefix(prefix.size());
    // min turns npos into the size, since substr throws for a start beyond the end.
    const std::size_t pathStart = std::min(target.find_first_of("/?"), target.size());
    auto origin = parseHostPort(target.substr(0, pathStart), 80);
    if (origin) {
        const std::string_view path = target.substr(pathStart);
        // Appended, not inserted in front: GCC 12 at -O3 takes the insert for an overlapping
        // copy.
        origin->target =
            path.empty() || path.front() != '/' ? std::string("/").append(path) : std::string(path);
    }
    return origin;
}

bool isProxyLine(std::string_view line) {
    constexpr std::string_view prefix = "proxy-";
    // Header names have no fixed case, so the line is lowered for the comparison. The size test
    // comes first because std::equal would otherwise read past a short line.
    return line.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), line.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// The head as the origin gets it: origin-form target, no Proxy- lines.
std::string forwardedHead(const std::string& head, const RequestLine& line, const Origin& origin) {
    const std::size_t firstEnd = head.find("\r\n");
    const std::string_view firstLine(head.data(), firstEnd);
    // The version is what follows the last space, so the origin sees the same one the client sent.
    const std::string_view version = firstLine.substr(firstLine.rfind(' ') + 1);
    std::string out = line.method + " " + origin.target + " ";
    out.append(version).append("\r\n");
    // The head ends in an empty line, which the last round finds as a header line of length 0 and
    // copies as a bare line end. That closes the new head, so none is added after the loop.
    for (std::size_t start = firstEnd + 2; start < head.size();) {
        const std::size_t end = head.find("\r\n", start);
        const std::string_view headerLine(head.data() + start, end - start);
        if (!isProxyLine(headerLine))
            out.append(headerLine).append("\r\n");
        start = end + 2;
    }
    return out;
}

std::string refusal(int status) {
    std::string head = "HTTP/1.0 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    // HTTP requires a 407 to name an authentication scheme; clients need it to know how to send
    // their credentials.
    if (status == 407)
        head += "Proxy-Authenticate: Basic realm=\"fake proxy\"\r\n";
    return head + "Content-Length: 0\r\n\r\n";
}

// Copies bytes both ways until either side closes or the proxy stops.
void relay(SocketStream& client, SocketStream& origin, const StopSignal& stop) {
    for (;;) {
        // Both sockets are watched together because either side may speak first, as in a TLS
        // handshake through the tunnel.
        std::array<SocketWait, 2> sides{{{client.socket()}, {origin.socket()}}};
        if (!waitForAny(sides, stop))
            return;
        std::string bytes;
        if (sides[0].ready && (!client.readSome(bytes) || !origin.writeAll(bytes)))
            return;
        // Emptied so that bytes just sent to the origin cannot go back to the client.
        bytes.clear();
        if (sides[1].ready && (!origin.readSome(bytes) || !client.writeAll(bytes)))
            return;
    }
}

} // namespace

struct FakeProxy::State {
    StopSignal stop;
    NativeSocket listener = NoSocket;
    std::uint16_t port = 0;
    std::atomic<int> refuseStatus{0};
    std::thread acceptor;
    ConnectionThreads connections;
    mutable std::mutex mutex;
    std::vector<std::string> heads;

    void acceptLoop() {
        for (NativeSocket socket; (socket = acceptConnection(listener, stop)) != NoSocket;)
            connections.start([this, socket] { serve(socket); });
    }

    void serve(NativeSocket socket) {
        SocketStream client(socket, stop);
        std::string buffer;
        if (!client.readUntil(buffer, "\r\n\r\n"))
            return;
        const std::size_t headEnd = buffer.find("\r\n\r\n") + 4;
        const std::string head = buffer.substr(0, headEnd);
        {
            // Recorded ahead of the refusal and of any answer, so a client that has its answer
            // finds its head in receivedHeads(), even if it was refused.
            std::lock_guard lock(mutex);
            heads.push_back(head);
        }
        // Loaded once, so that the test and the answer use the same status even if refuseWith is
        // called in between.
        if (const int status = refuseStatus.load(); status != 0) {
            client.writeAll(refusal(status));
            return;
        }
        const RequestLine line = parseRequestLine(head);
        if (line.method == "CONNECT")
            tunnel(client, line, buffer.substr(headEnd));
        else
            forward(client, head, line, buffer.substr(headEnd));
    }

    void tunnel(SocketStream& client, const RequestLine& line, const std::string& early) {
        // A CONNECT target is host and port without a scheme, with 443 taken when the port is left
        // out.
        const auto origin = parseHostPort(line.target, 443);
        const NativeSocket originSocket =
            origin ? connectLoopback(origin->host, origin->port) : NoSocket;
        if (originSocket == NoSocket) {
            client.writeAll(refusal(502));
            return;
        }
        SocketStream upstream(originSocket, stop);
        // The client may have sent its first tunnel bytes along with the CONNECT head. They are
        // already out of the socket, so relay would not see them and they are passed on here
        // first.
        if (client.writeAll("HTTP/1.0 200 Connection established\r\n\r\n") &&
            upstream.writeAll(early))
            relay(client, upstream, stop);
    }

    void forward(SocketStream& client, const std::string& head, const RequestLine& line,
                 std::string body) {
        const auto origin = parseAbsoluteTarget(line.target);
        const NativeSocket originSocket =
            origin ? connectLoopback(origin->host, origin->port) : NoSocket;
        if (originSocket == NoSocket) {
            client.writeAll(refusal(502));
            return;
        }
        SocketStream upstream(originSocket, stop);
        // The body starts with what was read along with the head; the rest is awaited before the
        // origin gets its first byte. A client that breaks off causes no partial request.
        if (!client.readAtLeast(body, contentLength(head)))
            return;
        if (upstream.writeAll(forwardedHead(head, line, *origin)) && upstream.writeAll(body))
            relay(client, upstream, stop);
    }
};

FakeProxy::FakeProxy() : state_(std::make_unique<State>()) {
    startSockets();
    state_->listener = listenOnLoopback(state_->port);
    // Thrown before the acceptor exists, so no running thread is left behind when the constructor
    // fails.
    if (state_->listener == NoSocket)
        throw std::runtime_error("FakeProxy: cannot listen on 127.0.0.1");
    state_->acceptor = std::thread([state = state_.get()] { state->acceptLoop(); });
}

FakeProxy::~FakeProxy() {
    // Raise first, or the joins could wait for an open tunnel; the listener is closed once
    // acceptLoop no longer uses it.
    state_->stop.raise();
    state_->acceptor.join();
    state_->connections.joinAll();
    closeSocket(state_->listener);
}

std::uint16_t FakeProxy::port() const {
    return state_->port;
}

void FakeProxy::refuseWith(int status) {
    state_->refuseStatus.store(status);
}

std::vector<std::string> FakeProxy::receivedHeads() const {
    std::lock_guard lock(state_->mutex);
    return state_->heads;
}

} // namespace kestal::test
