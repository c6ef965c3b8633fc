#pragma once

#include <chrono>
#include <curl/curl.h>

namespace kestal {

struct TransferOutcome {
    CURLcode code = CURLE_OK;
    bool idleTimeout = false; // ended because no byte arrived within the idle limit
};

// Runs one prepared easy handle to its end. The exchange ends `idleLimit` after the last
// byte received (or after its start while nothing has arrived yet), so every wait for the
// server, the connection attempt included, is bounded, while a slow but steady answer is
// never cut. libcurl's low-speed limit averages over whole seconds and cannot do this.
TransferOutcome RunIdleBounded(CURL* easy, std::chrono::milliseconds idleLimit);

} // namespace kestal
