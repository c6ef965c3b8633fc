#include "service/transport/module_file_check.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestal {
namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The primary group of the user `uid`, or nothing when the user database does not know it.
bool primaryGroupOf(uid_t uid, gid_t& group) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return false;
    group = found->pw_gid;
    return true;
}

// Why the file or folder `path` (in the state `status`) lets someone else change what is
// loaded, or nothing.
std::string writerRefusal(const std::string& path, const struct stat& status) {
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        return path + " belongs to another user";
    if ((status.st_mode & S_IWOTH) != 0)
        return path + " can be written by everyone";
    gid_t ownersGroup = 0;
    if ((status.st_mode & S_IWGRP) != 0 &&
        (!primaryGroupOf(status.st_uid, ownersGroup) || status.st_gid != ownersGroup))
        return path + " can be written by a group other than its owner's";
    return {};
}

std::string folderRefusal(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        // NOLINTNEXTLINE(concurrency-mt-unsafe): constant texts for errno values
        return folder + " cannot be read: " + std::strerror(errno);
    return writerRefusal(folder, status);
}

std::string resolved(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : path;
}

} // namespace

std::string moduleFileRefusal(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        // NOLINTNEXTLINE(concurrency-mt-unsafe): constant texts for errno values
        return path + " cannot be found: " + std::strerror(errno);
    if (!S_ISREG(status.st_mode))
        return path + " is not a regular file";
    if (std::string why = writerRefusal(path, status); !why.empty())
        return why;
    const std::string named = folderOf(path);
    const std::string real = folderOf(resolved(path));
    for (const std::string& folder : {named, real}) {
        if (std::string why = folderRefusal(folder); !why.empty())
            return why;
    }
    return {};
}

} // namespace kestal
