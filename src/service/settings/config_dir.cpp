#include "service/settings/config_dir.h"

#include "service/log_categories.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kestal {
namespace {

std::string env(const char* name) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): called on the main thread, the one that sets them
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
}

// The folder holds the proxy password and who the customer is: one that an earlier version,
// a copy or the customer made readable by others is made the user's alone again. Only the
// folder itself, only when it is a real folder of the user's own.
void makePrivate(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid() || (status.st_mode & 077) == 0)
        return;
    if (::chmod(path.c_str(), status.st_mode & 0700) == 0)
        qCInfo(lcSettings) << "settings folder made private to its owner";
    else
        // NOLINTNEXTLINE(concurrency-mt-unsafe): constant texts for errno values
        qCWarning(lcSettings) << "settings folder cannot be made private:" << std::strerror(errno);
}

} // namespace

std::string configDirectory() {
    std::string base = env("XDG_CONFIG_HOME");
    base = base.empty() ? withSlash(env("HOME")) + ".config/" : withSlash(base);
    return base + ApplicationTitle + "/";
}

bool makeDirectories(const std::string& path) {
    // Every prefix up to a "/" and the whole path, from the outermost in.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos || end + 1 == path.size())
            break;
    }
    makePrivate(path);
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace kestal
