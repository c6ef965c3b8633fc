#include "service/settings/config_dir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace kestal {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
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
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace kestal
