#pragma once

#include <chrono>
#include <curl/curl.h>
#include <functional>

namespace kestal {

struct TransferOutcome {
    CURLcode code = CURLE_OK;
    bool timedOut = false;  // ended by one of the two bounds
    bool abandoned = false; // ended because `abandoned` said so
};

// Runs one prepared easy handle to its end. The exchange ends `idleLimit` after the last
// byte received (or after its start while nothing has arrived yet), so every wait for the
// server, the connection attempt included, is bounded; libcurl's low-speed limit averages
// over whole seconds and cannot do this. It also ends `wholeLimit` after its start, so
// that a server trickling a byte now and then cannot keep it alive without end. When
// `abandoned` is given, it is asked at least every AbandonCheckInterval and the transfer
// ends as soon as it says so.
inline constexpr std::chrono::milliseconds AbandonCheckInterval{50};
TransferOutcome runIdleBounded(CURL* easy, std::chrono::milliseconds idleLimit,
                               std::chrono::milliseconds wholeLimit,
                               const std::function<bool()>& abandoned);

} // namespace kestal
