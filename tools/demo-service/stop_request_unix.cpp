#include "demo-service/stop_request.h"

#include <csignal>
#include <pthread.h>

namespace kestal::demo {
namespace {

sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

// Blocked before any server thread exists, so that every thread inherits the mask and the
// signals wait for sigwait() in main instead of interrupting a request.
void prepareForStopRequest() {
    // A client that hangs up before its TLS answer is written must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

std::string waitForStopRequest() {
    const sigset_t signals = stopSignals();
    int received = 0;
    sigwait(&signals, &received);
    return "signal " + std::to_string(received);
}

} // namespace kestal::demo
