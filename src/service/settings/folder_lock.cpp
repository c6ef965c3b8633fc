#include "service/settings/folder_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kestal {

FolderLock::FolderLock(const std::string& folder, std::chrono::milliseconds wait) {
    const std::string path =
        folder + (folder.empty() || folder.back() == '/' ? "" : "/") + LockFileName;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return;
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK && errno != EINTR)
            break; // no locks here
        if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() >= end) {
            busy_ = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd_);
    fd_ = -1;
}

FolderLock FolderLock::ofFileFolder(const std::string& path, std::chrono::milliseconds wait) {
    const std::size_t slash = path.rfind('/');
    return FolderLock(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1),
                      wait);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), busy_(other.busy_) {}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

} // namespace kestal
