#include "service/system/file_handle.h"

#include <algorithm>

namespace kestal::sys {

// In pieces, so that a limit far above the file's size costs no memory.
bool FileHandle::readAll(std::size_t limit, std::string& bytes) const {
    bytes.clear();
    std::string chunk;
    while (bytes.size() < limit) {
        if (!readAt(bytes.size(), std::min<std::size_t>(limit - bytes.size(), 65536), chunk))
            return false;
        if (chunk.empty())
            break;
        bytes += chunk;
    }
    return true;
}

} // namespace kestal::sys
