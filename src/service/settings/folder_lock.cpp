#include "service/settings/folder_lock.h"

namespace kestal {

FolderLock::FolderLock(const std::string& folder, std::chrono::milliseconds wait)
    : lock_(folder + (folder.empty() || folder.back() == '/' ? "" : "/") + LockFileName) {
    const auto state =
        lock_.acquire(sys::FileLock::Clock::now() + wait, std::chrono::milliseconds(5));
    busy_ = state == sys::FileLock::State::Busy;
}

FolderLock FolderLock::ofFileFolder(const std::string& path, std::chrono::milliseconds wait) {
    const std::size_t slash = path.rfind('/');
    return FolderLock(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1),
                      wait);
}

} // namespace kestal
