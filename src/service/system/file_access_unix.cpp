#include "service/system/file_access.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestal::sys {
namespace {

// The system's words for errno `error`.
std::string errorText(int error) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): constant texts for errno values
    return std::strerror(error);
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

FileAccess::Kind kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return FileAccess::Kind::Folder;
    if (S_ISREG(mode))
        return FileAccess::Kind::Regular;
    return FileAccess::Kind::Other;
}

FileAccess::Owner ownerOf(uid_t uid) {
    if (uid == ::geteuid())
        return FileAccess::Owner::User;
    return uid == 0 ? FileAccess::Owner::System : FileAccess::Owner::Other;
}

FileAccess::Writers writersOf(const struct stat& status) {
    if ((status.st_mode & S_IWOTH) != 0)
        return FileAccess::Writers::Everyone;
    if ((status.st_mode & S_IWGRP) == 0)
        return FileAccess::Writers::OwnerOnly;
    gid_t ownersGroup = 0;
    return primaryGroupOf(status.st_uid, ownersGroup) && status.st_gid == ownersGroup
               ? FileAccess::Writers::OwnersGroup
               : FileAccess::Writers::OtherGroup;
}

FileAccess accessFrom(int result, const struct stat& status) {
    FileAccess access;
    if (result != 0) {
        access.error = errorText(errno);
        return access;
    }
    access.kind = kindOf(status.st_mode);
    access.owner = ownerOf(status.st_uid);
    access.writers = writersOf(status);
    access.privateToOwner = (status.st_mode & 077) == 0;
    return access;
}

} // namespace

FileAccess fileAccess(const std::string& path) {
    struct stat status {};
    const int result = ::stat(path.c_str(), &status);
    return accessFrom(result, status);
}

FileAccess fileAccessOfLink(const std::string& path) {
    struct stat status {};
    const int result = ::lstat(path.c_str(), &status);
    return accessFrom(result, status);
}

bool makeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool makePrivateToOwner(const std::string& folder, std::string& why) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 ||
        ::chmod(folder.c_str(), status.st_mode & 0700) != 0) {
        why = errorText(errno);
        return false;
    }
    return true;
}

std::string resolvedPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : path;
}

} // namespace kestal::sys
