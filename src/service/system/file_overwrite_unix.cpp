/*
 * Rewrites a file's bytes where they lie, then shortens it. overwriteInPlace opens the path and
 * owns the descriptor; overwrite examines that same descriptor, so what was checked is what is
 * written, and refuses before a byte changes. A failed step ends the sequence, its name and errno
 * put into `why` by failed.
 */
#include "service/system/file_overwrite.h"
#include "service/system/file_status_unix.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kestal::sys {
namespace {

bool failed(std::string& why, const char* step, int error) {
    why = std::string(step) + ": " + errorText(error);
    return false;
}

bool writeAllAt(int fd, std::string_view data) {
    off_t offset = 0;
    while (!data.empty()) {
        const ssize_t n = ::pwrite(fd, data.data(), data.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

bool overwrite(int fd, std::string_view contents, std::size_t keep, std::string& why) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return failed(why, "cannot examine the file", errno);
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return failed(why, "not a file of the user's own", EPERM);
    // For a file of 100 bytes, contents of 100 with keep 60 pass; contents of 101, or keep of 101,
    // are refused.
    if (static_cast<std::size_t>(status.st_size) < contents.size() || keep > contents.size())
        return failed(why, "the file would grow", EFBIG);
    if (!writeAllAt(fd, contents))
        return failed(why, "cannot write", errno);
    // Flushed before the cut, so the shorter length cannot reach the disk ahead of the new bytes.
    if (::fsync(fd) != 0)
        return failed(why, "cannot flush", errno);
    if (::ftruncate(fd, static_cast<off_t>(keep)) != 0)
        return failed(why, "cannot shorten", errno);
    if (::fsync(fd) != 0)
        return failed(why, "cannot flush", errno);
    return true;
}

} // namespace

bool overwriteInPlace(const std::string& path, std::string_view contents, std::size_t keep,
                      std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(why, "cannot open the file", errno);
    const bool written = overwrite(fd, contents, keep, why);
    // A failed close is reported only when all else succeeded, so an earlier reason in `why`
    // stays.
    if (::close(fd) != 0 && written)
        return failed(why, "cannot close", errno);
    return written;
}

} // namespace kestal::sys
