/*
 * Writes a file by way of a temporary one: create, write, flush, close, then rename over the
 * target. The first step that fails sets `step` and `error`, and the later ones are skipped,
 * except the close, which must still give the descriptor back. `failed` turns the pair into the
 * caller's text.
 */
#include "service/system/atomic_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestal::sys {
namespace {

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take only part of the data; the loop goes on with the rest.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool failed(std::string& why, const char* step, int error) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): constant texts for errno values
    why = std::string(step) + ": " + std::strerror(error);
    return false;
}

} // namespace

bool writeAndReplace(const std::string& path, std::string_view marker, std::string_view contents,
                     std::string& why) {
    // mkstemp wants six X at the end and overwrites them in place, so `temp` then holds the real
    // name.
    std::string temp = path + std::string(marker) + std::string(TemporaryUniqueLength, 'X');
    const int fd = ::mkstemp(temp.data()); // created 0600
    if (fd < 0)
        return failed(why, "cannot create a temporary file", errno);
    const char* step = nullptr;
    int error = 0;
    if (!writeAll(fd, contents)) {
        step = "cannot write";
        // Saved at once: the close and the remove below may change errno.
        error = errno;
    } else if (::fsync(fd) != 0) {
        step = "cannot flush";
        error = errno;
    }
    if (::close(fd) != 0 && step == nullptr) {
        step = "cannot close";
        error = errno;
    }
    if (step == nullptr && std::rename(temp.c_str(), path.c_str()) != 0) {
        step = "cannot replace the file";
        error = errno;
    }
    if (step == nullptr)
        return true;
    // NOLINTNEXTLINE(cert-err33-c): the failure that matters is the one reported below
    std::remove(temp.c_str());
    return failed(why, step, error);
}

} // namespace kestal::sys
