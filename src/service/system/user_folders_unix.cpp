#include "service/system/environment.h"
#include "service/system/user_folders.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kestal::sys {
namespace {

// The variable's value when it names a folder whatever the current folder is; otherwise
// nothing (empty).
std::string absoluteFolderIn(const char* variable) {
    std::string value = environmentVariable(variable).value_or(std::string());
    return value.starts_with('/') ? value : std::string();
}

std::string homeOfUser() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
}

} // namespace

std::string userSettingsBase() {
    if (std::string xdg = absoluteFolderIn("XDG_CONFIG_HOME"); !xdg.empty())
        return withSlash(std::move(xdg));
    std::string home = absoluteFolderIn("HOME");
    if (home.empty())
        home = homeOfUser();
    if (home.empty())
        return {};
    return withSlash(std::move(home)) + ".config/";
}

std::string userRuntimeFolder() {
    return withSlash(environmentVariable("XDG_RUNTIME_DIR").value_or(std::string()));
}

} // namespace kestal::sys
