#include "service/transport/module_file_check.h"

#include "service/system/file_access.h"

#include <vector>

namespace kestal {
namespace {

using sys::FileAccess;
using sys::FileHandle;

std::string openingRefusal(const std::string& path, const FileHandle& entry) {
    switch (entry.failure()) {
    case FileHandle::Failure::Missing:
        return path + " cannot be found: " + entry.error();
    case FileHandle::Failure::Link:
        return path + " is a link, which is not followed";
    case FileHandle::Failure::None:
    case FileHandle::Failure::Other:
        break;
    }
    return path + " cannot be read: " + entry.error();
}

// Why the file or folder `path` lets someone else change what is loaded, or nothing.
std::string writerRefusal(const std::string& path, const FileAccess& access) {
    if (access.owner == FileAccess::Owner::Other)
        return path + " belongs to another user";
    // Like /tmp: others may add entries of their own, but only their owner, the folder's (the
    // user or root, as checked above) or root may rename or remove ours.
    if (access.kind == FileAccess::Kind::Folder && access.entriesKeptByOwners)
        return {};
    if (access.writers == FileAccess::Writers::Everyone)
        return path + " can be written by everyone";
    if (access.writers == FileAccess::Writers::OtherGroup)
        return path + " can be written by a group that is not its owner's alone";
    return {};
}

std::string folderRefusal(const std::string& path, const FileHandle& folder) {
    const FileAccess access = folder.access();
    if (access.kind != FileAccess::Kind::Folder)
        return path + " is not a folder";
    return writerRefusal(path, access);
}

std::string fileRefusal(const std::string& path, const FileHandle& file) {
    const FileAccess access = file.access();
    if (access.kind != FileAccess::Kind::Regular)
        return path + " is not a regular file";
    return writerRefusal(path, access);
}

} // namespace

// Walked down from the root, each folder opened in the one above it and examined, then the
// file opened in the last of them.
CheckedModuleFile openCheckedModuleFile(const std::string& path) {
    std::vector<std::string> names;
    CheckedModuleFile walk{FileHandle::rootOf(path, names), {}};
    if (!walk.file.isOpen())
        return {FileHandle(), path + " cannot be checked: " + walk.file.error()};
    walk.refusal = folderRefusal("/", walk.file);
    std::string walked;
    for (std::size_t i = 0; i < names.size() && walk.refusal.empty(); ++i) {
        const bool last = i + 1 == names.size();
        walked += '/' + names[i];
        // The folder that opened it is closed as the entry takes its place.
        walk.file = last ? walk.file.openFile(names[i]) : walk.file.openFolder(names[i]);
        const std::string shown = last ? path : walked;
        if (!walk.file.isOpen())
            walk.refusal = openingRefusal(shown, walk.file);
        else
            walk.refusal = last ? fileRefusal(shown, walk.file) : folderRefusal(shown, walk.file);
    }
    if (!walk.refusal.empty())
        walk.file.close();
    return walk;
}

std::string moduleFileRefusal(const std::string& path) {
    return openCheckedModuleFile(path).refusal;
}

} // namespace kestal
