#include "service/system/environment.h"

#include <cstdlib>

namespace kestal::sys {

std::optional<std::string> environmentVariable(const char* name) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read on the main thread, the one that changes it
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

} // namespace kestal::sys
