#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace kestal::sys {

// An exclusive lock on a lock file, held by one process: the system drops it when the holder
// ends, however it ends, so a lock file left behind locks nothing. The file is made for it
// (the user's alone) when missing, never through a link, and opened for writing: network
// file systems lock only files open for writing. A lock file that is not a regular file of
// the user's is not used (someone else put it there, and could hold it): Unavailable.
class FileLock {
public:
    enum class State {
        Held,        // this process holds the lock
        Busy,        // another holder kept it all the time we tried
        Unavailable, // the file cannot be opened or is not the user's, or its file system has
                     // no such locks
    };
    using Clock = std::chrono::steady_clock;

    FileLock() = default;
    explicit FileLock(std::string path) : path_(std::move(path)) {}
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;

    // Tries to take the lock until `deadline`, resting `pause` between tries; `betweenTries`,
    // when given, runs after each busy try, and true from it stops trying (State::Busy).
    State acquire(Clock::time_point deadline, std::chrono::milliseconds pause,
                  const std::function<bool()>& betweenTries = {});
    bool held() const;
    void release();

private:
    std::string path_;
    std::intptr_t handle_ = -1; // the system's own: a descriptor, or a handle; -1 for none
};

} // namespace kestal::sys
