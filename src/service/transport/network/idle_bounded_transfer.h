#pragma once

#include <chrono>
#include <curl/curl.h>

namespace kestal {

struct TransferOutcome {
    CURLcode code = CURLE_OK;
    bool timedOut = false; // ended by one of the two bounds
};

// Runs one prepared easy handle to its end. The exchange ends `idleLimit` after the last
// byte received (or after its start while nothing has arrived yet), so every wait for the
// server, the connection attempt included, is bounded; libcurl's low-speed limit averages
// over whole seconds and cannot do this. It also ends `wholeLimit` after its start, so
// that a server trickling a byte now and then cannot keep it alive without end.
TransferOutcome runIdleBounded(CURL* easy, std::chrono::milliseconds idleLimit,
                               std::chrono::milliseconds wholeLimit);

} // namespace kestal
