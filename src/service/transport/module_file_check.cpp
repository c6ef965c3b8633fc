#include "service/transport/module_file_check.h"

#include "service/system/file_access.h"

#include <algorithm>
#include <vector>

namespace kestal {
namespace {

using sys::FileAccess;
using sys::FileHandle;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The names of the folders from the root down to `folder`, an absolute path; false for a
// name that would not lead down ("." or "..").
bool namesDownTo(const std::string& folder, std::vector<std::string>& names) {
    std::size_t start = 1;
    while (start < folder.size()) {
        const std::size_t end = std::min(folder.find('/', start), folder.size());
        std::string name = folder.substr(start, end - start);
        if (name == "." || name == "..")
            return false;
        if (!name.empty())
            names.push_back(std::move(name));
        start = end + 1;
    }
    return true;
}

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

// The folder `path` walked down from the root, each folder opened in the one above it and
// examined; the last one opened, or the refusal.
CheckedModuleFile openCheckedFolder(const std::string& path) {
    CheckedModuleFile walk{FileHandle::root(), {}};
    std::vector<std::string> names;
    if (!walk.file.isOpen())
        walk.refusal = openingRefusal("/", walk.file);
    else if (!namesDownTo(path, names))
        walk.refusal = path + " is not a plain path";
    else
        walk.refusal = folderRefusal("/", walk.file);
    std::string walked;
    for (std::size_t i = 0; i < names.size() && walk.refusal.empty(); ++i) {
        walked += '/' + names[i];
        FileHandle next = walk.file.openFolder(names[i]);
        walk.refusal = next.isOpen() ? folderRefusal(walked, next) : openingRefusal(walked, next);
        walk.file = std::move(next);
    }
    if (!walk.refusal.empty())
        walk.file.close();
    return walk;
}

} // namespace

CheckedModuleFile openCheckedModuleFile(const std::string& path) {
    if (path.empty() || path.front() != '/' || path.back() == '/')
        return {FileHandle(), path + " is not the absolute path of a file"};
    CheckedModuleFile folder = openCheckedFolder(sys::resolvedPath(folderOf(path)));
    if (!folder.refusal.empty())
        return folder;
    CheckedModuleFile module{folder.file.openFile(path.substr(path.rfind('/') + 1)), {}};
    module.refusal =
        module.file.isOpen() ? fileRefusal(path, module.file) : openingRefusal(path, module.file);
    if (!module.refusal.empty())
        module.file.close();
    return module;
}

std::string moduleFileRefusal(const std::string& path) {
    return openCheckedModuleFile(path).refusal;
}

} // namespace kestal
