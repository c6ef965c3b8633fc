#include "service/system/environment.h"
#include "service/system/win_text.h"

#include <cstdlib>

namespace kestal::sys {

// The wide environment, which holds every name and value whatever the code page.
std::optional<std::string> environmentVariable(const char* name) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read on the main thread, the one that changes it
    const wchar_t* value = ::_wgetenv(win::wide(name).c_str());
    if (value == nullptr)
        return std::nullopt;
    return win::utf8(value);
}

} // namespace kestal::sys
