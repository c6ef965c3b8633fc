#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestal::test {

// An HTTP proxy on 127.0.0.1 with a free port that records the head of every request it
// receives. It forwards a plain request to the origin named in its absolute target
// (without the Proxy- lines) and relays the answer back; it answers a CONNECT with
// "200 Connection established" and then relays bytes both ways. It only ever connects to
// 127.0.0.x or localhost. Runs on its own threads, like FakeHttpServer.
class FakeProxy {
public:
    FakeProxy();
    ~FakeProxy(); // stops at once, also with tunnels open
    FakeProxy(const FakeProxy&) = delete;
    FakeProxy& operator=(const FakeProxy&) = delete;

    std::uint16_t port() const;
    // Answer every request (CONNECT too) with this status and close; 0: behave normally.
    void refuseWith(int status);
    // Each request head or CONNECT head as received, up to and including the empty line.
    std::vector<std::string> receivedHeads() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kestal::test
