/*
 * Opens files and folders by descriptor and examines and reads them through it. `rootOf` resolves
 * the folders of a path and gives the root with the names to walk; `openFolder` and `openFile`
 * then each go one name further, relative to the descriptor held. They and `openPath` end in
 * `opened`, which takes over the descriptor or turns the errno value into a `Failure`. `access`
 * and `readAt` use the descriptor alone, so a rename does not touch them.
 */
#include "service/system/file_access.h"
#include "service/system/file_handle.h"
#include "service/system/file_status_unix.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace kestal::sys {
namespace {

// Folders are held only to look into them: on Linux without the right to read their list.
#ifdef O_PATH
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif
// O_NOCTTY keeps a terminal opened here from becoming the program's controlling one.
constexpr int FileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int descriptorOf(std::intptr_t handle) {
    return static_cast<int>(handle);
}

} // namespace

FileHandle FileHandle::rootOf(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    FileHandle root;
    const std::size_t last = path.rfind('/');
    // The last name is cut off before resolving, so that a link there stays visible as a link.
    // With `/lib` leading to `/usr/lib`, `/lib/a.so` gives `usr`, `lib`, `a.so`. If resolving
    // fails, the folder comes back as written, and a "." or ".." in it is refused.
    if (path.empty() || path.front() != '/' || last + 1 == path.size() ||
        !namesBelow(resolvedPath(last == 0 ? "/" : path.substr(0, last)), 1, names)) {
        names.clear();
        root.failure_ = Failure::Other;
        root.error_ = "not the absolute path of an entry";
        return root;
    }
    names.push_back(path.substr(last + 1));
    const int fd = ::open("/", FolderFlags);
    if (fd < 0) {
        root.failure_ = Failure::Other;
        root.error_ = errorText(errno);
        return root;
    }
    root.handle_ = fd;
    return root;
}

void FileHandle::close() {
    // Set to -1 as it is closed, so that a second call, such as the destructor's, does nothing.
    if (handle_ >= 0)
        ::close(descriptorOf(std::exchange(handle_, -1)));
}

FileHandle FileHandle::openFolder(const std::string& name) const {
    return openEntry(name, true);
}

FileHandle FileHandle::openFile(const std::string& name) const {
    return openEntry(name, false);
}

FileHandle FileHandle::openEntry(const std::string& name, bool folder) const {
    // A slash could lead through further folders, and openat ignores the folder held when the path
    // is absolute. EBADF makes `opened` answer Other without looking for a link.
    if (!isOpen() || name.find('/') != std::string::npos)
        return opened(-1, EBADF, AT_FDCWD, name.c_str());
    const int fd = ::openat(descriptorOf(handle_), name.c_str(), folder ? FolderFlags : FileFlags);
    return opened(fd, errno, descriptorOf(handle_), name.c_str());
}

FileHandle FileHandle::openPath(const std::string& path) {
    const int fd = ::open(path.c_str(), FileFlags);
    return opened(fd, errno, AT_FDCWD, path.c_str());
}

// What an open of `name` in `folder` gave: `fd`, or the failure of `error`.
FileHandle FileHandle::opened(int fd, int error, int folder, const char* name) {
    FileHandle entry;
    if (fd >= 0) {
        entry.handle_ = fd;
        return entry;
    }
    struct stat status {};
    // O_NOFOLLOW refuses a link with ELOOP, O_DIRECTORY with ENOTDIR: the entry itself says.
    if (error == ENOENT)
        entry.failure_ = Failure::Missing;
    else if (error != EBADF && ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISLNK(status.st_mode))
        entry.failure_ = Failure::Link;
    else
        entry.failure_ = Failure::Other;
    entry.error_ = errorText(error);
    return entry;
}

FileAccess FileHandle::access() const {
    struct stat status {};
    if (!isOpen() || ::fstat(descriptorOf(handle_), &status) != 0) {
        FileAccess missing;
        missing.error = errorText(isOpen() ? errno : EBADF);
        return missing;
    }
    return accessOfStatus(status);
}

bool FileHandle::readAt(std::uint64_t offset, std::size_t size, std::string& bytes) const {
    bytes.assign(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        // pread leaves the descriptor's own position alone, so reads at different offsets do not
        // disturb each other.
        const ssize_t n = ::pread(descriptorOf(handle_), bytes.data() + got, size - got,
                                  static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the zeros that were put there only to make room.
    bytes.resize(got);
    return true;
}

std::string FileHandle::pathOfOpenFile() const {
#ifdef __linux__
    return "/proc/self/fd/" + std::to_string(handle_);
#else
    return "/dev/fd/" + std::to_string(handle_);
#endif
}

} // namespace kestal::sys
