#include "service/settings/atomic_file.h"

#include "service/settings/folder_lock.h"
#include "service/text/ascii_case.h"
#include "service/work_meter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace kestal {
namespace {

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The temporary file's name: the target's, this marker, and six characters of mkstemp.
constexpr std::string_view TemporaryMarker = ".kestal-tmp.";
constexpr std::size_t UniquePartLength = 6;

bool isLeftover(std::string_view name) {
    if (name.size() <= TemporaryMarker.size() + UniquePartLength)
        return false;
    const std::string_view unique = name.substr(name.size() - UniquePartLength);
    const std::string_view marker = name.substr(
        name.size() - UniquePartLength - TemporaryMarker.size(), TemporaryMarker.size());
    return marker == TemporaryMarker &&
           std::all_of(unique.begin(), unique.end(), isAsciiLetterOrDigit);
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view contents, std::string* why) {
    const MeasuredWork measured(Work::DiskWrite);
    auto failed = [why](const char* step, int error) {
        if (why != nullptr)
            // NOLINTNEXTLINE(concurrency-mt-unsafe): constant texts for errno values
            *why = std::string(step) + ": " + std::strerror(error);
        return false;
    };
    std::string temp = path + std::string(TemporaryMarker) + "XXXXXX";
    const int fd = ::mkstemp(temp.data()); // created 0600
    if (fd < 0)
        return failed("cannot create a temporary file", errno);
    const char* step = nullptr;
    int error = 0;
    if (!writeAll(fd, contents)) {
        step = "cannot write";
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
    return failed(step, error);
}

void removeLeftoverTemporaryFiles(const std::string& folder) {
    // Holding the lock, no copy is writing here: every temporary file is a leftover.
    const FolderLock lock(folder, std::chrono::milliseconds(200));
    const auto oldest = std::filesystem::file_time_type::clock::now() - LeftoverAge;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored) || !isLeftover(entry.path().filename().native()))
            continue;
        const auto written = entry.last_write_time(ignored);
        if (lock.locked() || (!ignored && written < oldest))
            std::filesystem::remove(entry.path(), ignored);
    }
}

} // namespace kestal
