#include "service/system/wipe.h"

#include <string.h> // NOLINT(modernize-deprecated-headers): explicit_bzero is not in <cstring>

namespace kestal::sys {

void wipeMemory(void* bytes, std::size_t size) noexcept {
    ::explicit_bzero(bytes, size);
}

} // namespace kestal::sys
