#include "service/system/file_access.h"
#include "service/system/file_status_unix.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kestal::sys {
namespace {

// Where the user and group databases keep an entry's texts; a group with many members (a
// directory service's) needs more than the usual.
constexpr std::size_t DatabaseBufferBytes = 16384;
constexpr std::size_t LargestDatabaseBuffer = 1 << 22;

// The entry of the group `gid`, its texts in `buffer`; null when the database does not know it.
const group* groupEntry(gid_t gid, group& entry, std::vector<char>& buffer) {
    for (buffer.resize(DatabaseBufferBytes); buffer.size() <= LargestDatabaseBuffer;
         buffer.resize(buffer.size() * 2)) {
        group* found = nullptr;
        const int error = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
        if (error != ERANGE)
            return error == 0 ? found : nullptr;
    }
    return nullptr;
}

// Whether `gid` is a group of the user `uid` alone: their primary group, named as they are,
// with no member but them. That is the group a desktop that gives each user one makes (and
// why its umask is 002); a primary group shared by many users (users, a directory service's
// domain users) is not, though it is theirs too. Who else has it as their primary group is
// not asked: the user database cannot be listed where a directory service holds it.
bool groupOfUserAlone(uid_t uid, gid_t gid) {
    std::vector<char> userBuffer(DatabaseBufferBytes);
    passwd user{};
    passwd* foundUser = nullptr;
    if (::getpwuid_r(uid, &user, userBuffer.data(), userBuffer.size(), &foundUser) != 0 ||
        foundUser == nullptr || user.pw_gid != gid || user.pw_name == nullptr)
        return false;
    std::vector<char> groupBuffer;
    group entry{};
    const group* found = groupEntry(gid, entry, groupBuffer);
    if (found == nullptr || found->gr_name == nullptr ||
        std::strcmp(found->gr_name, user.pw_name) != 0)
        return false;
    for (char** member = found->gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (std::strcmp(*member, user.pw_name) != 0)
            return false;
    }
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
    return groupOfUserAlone(status.st_uid, status.st_gid) ? FileAccess::Writers::OwnersGroup
                                                          : FileAccess::Writers::OtherGroup;
}

FileAccess accessFrom(int result, const struct stat& status) {
    if (result != 0) {
        FileAccess access;
        access.error = errorText(errno);
        return access;
    }
    return accessOfStatus(status);
}

} // namespace

FileAccess accessOfStatus(const struct stat& status) {
    FileAccess access;
    access.kind = kindOf(status.st_mode);
    access.owner = ownerOf(status.st_uid);
    access.writers = writersOf(status);
    access.privateToOwner = (status.st_mode & 077) == 0;
    access.entriesKeptByOwners = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
    return access;
}

std::string errorText(int error) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): constant texts for errno values
    return std::strerror(error);
}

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
