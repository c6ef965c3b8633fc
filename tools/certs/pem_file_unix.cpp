#include "certs/certificate_authority.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kestal::certs {

void writeFile(const std::string& path, const std::string& text, bool privateFile) {
    const mode_t mode = privateFile ? 0600 : 0644;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    // An existing file keeps its old mode through open(); a key must not stay readable.
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(savedErrno));
}

} // namespace kestal::certs
