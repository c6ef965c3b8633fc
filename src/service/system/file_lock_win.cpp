#include "service/system/file_lock.h"
#include "service/system/win_text.h"

#include <thread>
#include <utility>
#include <windows.h>

namespace kestal::sys {
namespace {

HANDLE handleOf(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value); // NOLINT(performance-no-int-to-ptr): a kept handle
}

} // namespace

// The handle is not inherited by what the program starts (a web browser for an update), and
// a link in the lock file's place is opened as itself, not followed.
FileLock::State FileLock::acquire(Clock::time_point deadline, std::chrono::milliseconds pause,
                                  const std::function<bool()>& betweenTries) {
    if (held())
        return State::Held;
    HANDLE file =
        ::CreateFileW(win::wide(path_).c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return State::Unavailable;
    handle_ = reinterpret_cast<std::intptr_t>(file);
    for (;;) {
        OVERLAPPED whole{};
        if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                         &whole))
            return State::Held;
        if (::GetLastError() != ERROR_LOCK_VIOLATION)
            break; // no locks here
        if ((betweenTries && betweenTries()) || Clock::now() >= deadline) {
            release();
            return State::Busy;
        }
        std::this_thread::sleep_for(pause);
    }
    release();
    return State::Unavailable;
}

bool FileLock::held() const {
    return handle_ != -1;
}

void FileLock::release() {
    // Closing the handle releases the lock.
    if (held())
        ::CloseHandle(handleOf(std::exchange(handle_, -1)));
}

} // namespace kestal::sys
