#pragma once

#include "service/endpoints.h"
#include "service/http_transport.h"
#include "service/secret_text.h"
#include "service/topic_list.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace kestal {

// Copies of what a worker's chain needs, taken on the main thread when it is created; the
// worker never reads the window.
struct CallContext {
    std::uint64_t Session = 0; // the customer session the worker belongs to
    std::string Edit1Text;     // e-mail, as typed
    SecretText Edit2Text;      // password, as typed: for a login worker only
    std::string UserID;
    std::string Salt;
    std::string SelectedCompetence;
    Endpoints endpoints;
    TransportOptions transport;
    std::string ConfigDir; // ends with "/"; holds the icon cache
    std::string KeySuffix;
    LevelGroups Groups{};
    // Measures how long a request waited for its answer; replaceable in tests.
    std::function<std::chrono::steady_clock::time_point()> Clock = std::chrono::steady_clock::now;
};

} // namespace kestal
