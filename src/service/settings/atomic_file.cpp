#include "service/settings/atomic_file.h"

#include "service/settings/folder_lock.h"
#include "service/system/atomic_write.h"
#include "service/system/native_path.h"
#include "service/text/ascii_case.h"
#include "service/work_meter.h"

#include <algorithm>
#include <filesystem>

namespace kestal {
namespace {

// The temporary file's name: the target's, this marker, and the system's unique letters.
constexpr std::string_view TemporaryMarker = ".kestal-tmp.";

bool isLeftover(std::string_view name) {
    constexpr std::size_t unique = sys::TemporaryUniqueLength;
    if (name.size() <= TemporaryMarker.size() + unique)
        return false;
    const std::string_view letters = name.substr(name.size() - unique);
    const std::string_view marker =
        name.substr(name.size() - unique - TemporaryMarker.size(), TemporaryMarker.size());
    return marker == TemporaryMarker &&
           std::all_of(letters.begin(), letters.end(), isAsciiLetterOrDigit);
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view contents, std::string* why) {
    const MeasuredWork measured(Work::DiskWrite);
    std::string reason;
    const bool written = sys::writeAndReplace(path, TemporaryMarker, contents, reason);
    if (!written && why != nullptr)
        *why = std::move(reason);
    return written;
}

void removeLeftoverTemporaryFiles(const std::string& folder) {
    // Holding the lock, no copy is writing here: every temporary file is a leftover.
    const FolderLock lock(folder, std::chrono::milliseconds(200));
    const auto oldest = std::filesystem::file_time_type::clock::now() - LeftoverAge;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(sys::fileSystemPath(folder), error)) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored) ||
            !isLeftover(sys::pathString(entry.path().filename())))
            continue;
        const auto written = entry.last_write_time(ignored);
        if (lock.locked() || (!ignored && written < oldest))
            std::filesystem::remove(entry.path(), ignored);
    }
}

} // namespace kestal
