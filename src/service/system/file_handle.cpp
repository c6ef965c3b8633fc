/*
 * Holds the parts of `FileHandle` that make no system call of their own: passing on ownership,
 * splitting a folder's path into names, and reading a whole file by repeated `readAt`. A handle of
 * -1 means nothing is held, and a move leaves its source so, which keeps two objects from closing
 * the same handle.
 */
#include "service/system/file_handle.h"

#include <algorithm>
#include <utility>

namespace kestal::sys {

FileHandle::FileHandle(FileHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), failure_(other.failure_),
      error_(std::move(other.error_)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        // What was held so far is closed first, or it would leak.
        close();
        handle_ = std::exchange(other.handle_, -1);
        failure_ = other.failure_;
        error_ = std::move(other.error_);
    }
    return *this;
}

bool FileHandle::namesBelow(const std::string& folder, std::size_t start,
                            std::vector<std::string>& names) {
    while (start < folder.size()) {
        const std::size_t end = std::min(folder.find('/', start), folder.size());
        std::string name = folder.substr(start, end - start);
        if (name == "." || name == "..")
            return false;
        // Empty names are passed over: `/a//b/` from 1 gives `a` and `b`.
        if (!name.empty())
            names.push_back(std::move(name));
        start = end + 1;
    }
    return true;
}

// In pieces, so that a limit far above the file's size costs no memory.
bool FileHandle::readAll(std::size_t limit, std::string& bytes) const {
    bytes.clear();
    std::string chunk;
    while (bytes.size() < limit) {
        // The bytes read so far give the next offset.
        if (!readAt(bytes.size(), std::min<std::size_t>(limit - bytes.size(), 65536), chunk))
            return false;
        if (chunk.empty())
            break;
        bytes += chunk;
    }
    return true;
}

} // namespace kestal::sys
