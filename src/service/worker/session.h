#pragma once

#include <atomic>
#include <cstdint>

namespace kestal {

// The customer session in force. The window starts a new one at every log-out and login, on
// the main thread; a worker reads it from its own thread without a hand-over, so that it
// sends nothing for a session that has ended and abandons an exchange under way as soon as
// its session ends.
class SessionClock {
public:
    std::uint64_t current() const { return current_.load(std::memory_order_acquire); }
    // The number of the session that starts now.
    std::uint64_t startNext() { return current_.fetch_add(1, std::memory_order_acq_rel) + 1; }

private:
    std::atomic<std::uint64_t> current_{0};
};

} // namespace kestal
