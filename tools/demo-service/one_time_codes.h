#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kestal::demo {

// Codes handed out to clients that are good for exactly one later request: the salts of
// the call-back service and the tokens of the account service. Safe to share between the
// server's worker threads.
class OneTimeCodes {
public:
    explicit OneTimeCodes(std::size_t length) : length_(length) {}

    std::string issue();

    // True when `code` was issued and not redeemed before; it is spent either way.
    bool redeem(std::string_view code);

private:
    std::size_t length_;
    std::mutex mutex_;
    std::unordered_set<std::string> outstanding_;
};

} // namespace kestal::demo
