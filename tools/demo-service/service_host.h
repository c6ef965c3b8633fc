#pragma once

#include "demo-service/request_log.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <httplib.h>
#include <memory>
#include <string>
#include <thread>

namespace kestal::demo {

struct HostLimits {
    // Far above any request of the client; a larger body is refused with 413 unread.
    std::size_t maxPayload = 64 * 1024;
    // How long a connection may stay silent, before a request or within one, before the
    // server closes it.
    std::chrono::seconds idleTimeout{5};
};

// One listening server on 127.0.0.1, serving on a thread of its own. The services add
// their routes to server() before start(); every answer is logged in one line.
class ServiceHost {
public:
    ServiceHost(std::unique_ptr<httplib::Server> server, RequestLog& log, HostLimits limits);
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    httplib::Server& server() { return *server_; }

    // Binds `port` (0: a free port chosen by the system) and starts serving. Returns the
    // bound port; throws std::runtime_error when the port cannot be bound.
    int start(int port);

    // Stops accepting and waits for the serving thread. Safe to call twice.
    void stop();

private:
    void installLogging();
    void installExceptionHandler();

    std::unique_ptr<httplib::Server> server_;
    RequestLog& log_;
    std::thread thread_;
    std::atomic<bool> servingEnded_{false};
};

// Handlers describe the outcome of a request in this header; the host logs it and takes
// it off before the answer goes out.
inline constexpr const char* OutcomeHeader = "X-Kestal-Outcome";

// Control characters are replaced first: the server drops a header value holding a line
// break, and the outcome with it.
inline void setOutcome(httplib::Response& res, const std::string& outcome) {
    res.set_header(OutcomeHeader, printable(outcome));
}

} // namespace kestal::demo
