#include "service/settings/atomic_file.h"

#include "service/work_meter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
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
           std::all_of(unique.begin(), unique.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view contents) {
    const MeasuredWork measured(Work::DiskWrite);
    std::string temp = path + std::string(TemporaryMarker) + "XXXXXX";
    const int fd = ::mkstemp(temp.data()); // created 0600
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temp.c_str());
    return false;
}

void removeLeftoverTemporaryFiles(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && isLeftover(entry.path().filename().native()))
            std::filesystem::remove(entry.path(), ignored);
    }
}

} // namespace kestal
