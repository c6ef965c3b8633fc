#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace kestal::demo {

// One line per request on the console: method, path and outcome. Callers never pass
// passwords, request passwords or whole request texts. Safe to share between threads.
class RequestLog {
public:
    explicit RequestLog(std::ostream& out) : out_(out) {}

    void write(std::string_view method, std::string_view path, std::string_view outcome);

private:
    std::ostream& out_;
    std::mutex mutex_;
};

// `text` with control characters replaced by "?", so that a value taken from a request
// cannot start a line of its own in the log.
std::string printable(std::string_view text);

} // namespace kestal::demo
