/*
 * Moves a lock between FileLock objects: the source is left with -1, so the open handle keeps a
 * single owner.
 */
#include "service/system/file_lock.h"

#include <utility>

namespace kestal::sys {

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

} // namespace kestal::sys
