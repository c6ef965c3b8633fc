#include "service/system/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kestal::sys {

// Not inherited by what the program starts (a web browser for an update), which would
// otherwise hold the lock after the program has ended.
FileLock::State FileLock::acquire(Clock::time_point deadline, std::chrono::milliseconds pause,
                                  const std::function<bool()>& betweenTries) {
    if (handle_ >= 0)
        return State::Held;
    const int fd =
        ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return State::Unavailable;
    handle_ = fd;
    // Someone else's lock file, which they could hold, is not used.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        release();
        return State::Unavailable;
    }
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return State::Held;
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR)
            break; // no locks here
        if (error == EWOULDBLOCK) {
            if ((betweenTries && betweenTries()) || Clock::now() >= deadline) {
                release();
                return State::Busy;
            }
            std::this_thread::sleep_for(pause);
        }
    }
    release();
    return State::Unavailable;
}

bool FileLock::held() const {
    return handle_ >= 0;
}

void FileLock::release() {
    // Closing the file releases the lock.
    if (handle_ >= 0)
        ::close(int(std::exchange(handle_, -1)));
}

} // namespace kestal::sys
