#pragma once

#include "service/callback/topic_list.h"
#include "service/settings/endpoints.h"
#include "service/text/secret_text.h"
#include "service/transport/http_transport.h"
#include "service/worker/session.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestal {

// Copies of what a worker's chain needs, taken on the main thread when it is created; the
// worker never reads the window.
struct CallContext {
    std::uint64_t session = 0; // the customer session the worker belongs to
    // The session in force, read by the worker on its own thread; none: never ends.
    std::shared_ptr<const SessionClock> sessions;
    std::string email;   // e-mail, as typed
    SecretText password; // password, as typed: for a login worker only
    std::string userId;
    std::string salt;
    std::string selectedCompetence;
    Endpoints endpoints;
    TransportOptions transport;
    std::string configDir; // ends with "/"; holds the icon cache
    std::string keySuffix;
    LevelGroups levelGroups{};
    // What the icons of one topic list may take in all; those left are tried next start.
    std::chrono::milliseconds iconBudget{15000};
    // Measures how long a request waited for its answer; replaceable in tests.
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;

    bool sessionEnded() const { return sessions && sessions->current() != session; }
};

} // namespace kestal
