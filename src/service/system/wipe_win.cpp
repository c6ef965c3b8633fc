#include "service/system/wipe.h"

#include <windows.h>

namespace kestal::sys {

void wipeMemory(void* bytes, std::size_t size) noexcept {
    ::SecureZeroMemory(bytes, size);
}

} // namespace kestal::sys
