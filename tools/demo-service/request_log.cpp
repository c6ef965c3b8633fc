#include "demo-service/request_log.h"

#include "service/text/control_bytes.h"

namespace kestal::demo {

void RequestLog::write(std::string_view method, std::string_view path, std::string_view outcome) {
    const std::string line =
        printable(method) + " " + printable(path) + " " + printable(outcome) + "\n";
    const std::lock_guard lock(mutex_);
    out_ << line << std::flush;
}

std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (isControlByte(c))
            c = '?';
    return out;
}

} // namespace kestal::demo
