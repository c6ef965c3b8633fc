#pragma once

#include "service/system/file_lock.h"

#include <chrono>
#include <string>

namespace kestal {

// An exclusive lock on a folder, held by one running copy of the program while it writes a
// file there; the system drops it when the copy ends, however it ends. It is the lock of the
// folder's lock file (LockFileName), not of the folder: network file systems lock only files
// open for writing, and refuse a lock on a folder. Where the file system has no such locks,
// nothing is locked and the holder goes on as before. One lock at a time per process: a
// second one on the same folder waits for the first like another copy's.
class FolderLock {
public:
    static constexpr const char* LockFileName = ".lock";

    // Tries for up to `wait` to take the lock.
    FolderLock(const std::string& folder, std::chrono::milliseconds wait);
    // The lock on the folder that holds the file `path`.
    static FolderLock ofFileFolder(const std::string& path, std::chrono::milliseconds wait);

    // Whether this copy holds the lock now.
    bool locked() const { return lock_.held(); }
    // Whether another copy held it all the time we tried (not: the file system has none).
    bool busy() const { return busy_; }

private:
    sys::FileLock lock_;
    bool busy_ = false;
};

} // namespace kestal
