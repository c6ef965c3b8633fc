/*
 * Runs an HTTP server on a background thread and gives its answers uniform logging and error
 * handling. The constructor sets the limits and installs both handlers, so routes added later
 * through server() are covered. Route handlers and the exception handler leave their outcome in a
 * response header, which the post-routing handler turns into the log line. start() binds on the
 * caller's thread, so a port failure reaches the caller as an exception, and stop() joins the
 * serving thread.
 */
#include "demo-service/service_host.h"

#include <stdexcept>
#include <thread>

namespace kestal::demo {

ServiceHost::ServiceHost(std::unique_ptr<httplib::Server> server, RequestLog& log,
                         HostLimits limits)
    : server_(std::move(server)), log_(log) {
    const auto idleSeconds = static_cast<time_t>(limits.idleTimeout.count());
    server_->set_read_timeout(idleSeconds, 0);
    server_->set_keep_alive_timeout(idleSeconds);
    server_->set_payload_max_length(limits.maxPayload);
    installLogging();
    installExceptionHandler();
}

ServiceHost::~ServiceHost() {
    // Destroying a thread that is still joinable would terminate the program, and the serving
    // thread uses members of this object.
    stop();
}

void ServiceHost::installLogging() {
    server_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        std::string outcome = res.get_header_value(OutcomeHeader);
        res.headers.erase(OutcomeHeader);
        // Covers answers for which no handler set an outcome, such as a 404 for an unknown path,
        // logged as "-> 404".
        if (outcome.empty())
            outcome = "-> " + std::to_string(res.status);
        log_.write(req.method.empty() ? "?" : req.method, req.path, outcome);
    });
}

void ServiceHost::installExceptionHandler() {
    server_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            res.status = 500;
            // The client gets an empty body; the exception's text goes only into the outcome, and
            // from there to the log.
            res.set_content("", "text/plain");
            setOutcome(res, "-> 500 (" + what + ")");
        });
}

int ServiceHost::start(int port) {
    const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                                : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        // Lets the wait below end even if the loop finishes before it was ever seen running.
        servingEnded_ = true;
    });
    // The server ignores stop() until its loop runs; waiting here means a stop() right after
    // start() cannot be lost and leave stop() joining a thread that never ends.
    while (!server_->is_running() && !servingEnded_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

void ServiceHost::stop() {
    if (!thread_.joinable())
        return;
    server_->stop();
    thread_.join();
}

} // namespace kestal::demo
