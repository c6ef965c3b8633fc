#pragma once

#include "service/transport/http_transport.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QObject;

namespace kestal {

// What the version service said, as the window needs it.
struct VersionAnswer {
    std::string body;                      // empty when no answer came in time
    std::optional<std::int32_t> startTime; // when the request started; none when given up
};

// Asks the version service at `url` (a GET with empty data) on a thread of its own, and runs
// `done` once on the thread of `context` (the main thread): with the answer when the
// exchange ends, or with no answer once one read time-out has passed since the question was
// asked, a slow load of the network module included, whichever comes first; an exchange
// still under way then is given up. When `context` is gone by then, `done` does not run.
void askVersionService(QObject* context, TransportOptions options, std::string url,
                       std::function<void(const VersionAnswer&)> done);

} // namespace kestal
