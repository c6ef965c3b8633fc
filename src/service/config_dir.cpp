/*
 * Finds the settings folder from the environment, and creates folders with their missing parents.
 */
#include "service/config_dir.h"

#include <cstdlib>
#include <filesystem>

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

std::string ConfigDirectory() {
    std::string base = env("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME wins when not empty; otherwise a HOME of "/home/u" gives "/home/u/.config/".
    base = base.empty() ? withSlash(env("HOME")) + ".config/" : withSlash(base);
    return base + ApplicationTitle + "/";
}

bool MakeDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // A folder that already exists is no error.
    return !error;
}

} // namespace kestal
