#include "service/settings/config_dir.h"

#include "service/log_categories.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestal {
namespace {

// The variable's value when it names a folder whatever the current folder is; otherwise
// nothing (empty).
std::string absoluteFolderIn(const char* variable) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): called on the main thread, the one that sets them
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : "";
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

std::string homeFolder() {
    std::string home = absoluteFolderIn("HOME");
    return home.empty() ? homeOfUser() : home;
}

// Whether the folder belongs to the user; otherwise says so.
bool ownedByUser(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    if (status.st_uid == ::geteuid())
        return true;
    qCWarning(lcSettings) << "settings folder" << QFile::decodeName(QByteArray::fromStdString(path))
                          << "not used: it belongs to another user";
    return false;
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
    std::string base = withSlash(absoluteFolderIn("XDG_CONFIG_HOME"));
    if (base.empty()) {
        const std::string home = homeFolder();
        if (home.empty())
            return {};
        base = withSlash(home) + ".config/";
    }
    return base + ApplicationTitle + "/";
}

bool makeDirectories(const std::string& path) {
    if (path.empty())
        return false;
    // Every prefix up to a "/" and the whole path, from the outermost in.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos || end + 1 == path.size())
            break;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(path, error) || !ownedByUser(path))
        return false;
    makePrivate(path);
    return true;
}

} // namespace kestal
