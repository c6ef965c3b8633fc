#include "service/transport/module_file_check.h"

#include "service/system/file_access.h"

namespace kestal {
namespace {

using sys::FileAccess;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why the file or folder `path` lets someone else change what is loaded, or nothing.
std::string writerRefusal(const std::string& path, const FileAccess& access) {
    if (access.owner == FileAccess::Owner::Other)
        return path + " belongs to another user";
    if (access.writers == FileAccess::Writers::Everyone)
        return path + " can be written by everyone";
    if (access.writers == FileAccess::Writers::OtherGroup)
        return path + " can be written by a group other than its owner's";
    return {};
}

std::string folderRefusal(const std::string& folder) {
    const FileAccess access = sys::fileAccess(folder);
    if (access.kind == FileAccess::Kind::Missing)
        return folder + " cannot be read: " + access.error;
    return writerRefusal(folder, access);
}

} // namespace

std::string moduleFileRefusal(const std::string& path) {
    const FileAccess access = sys::fileAccess(path);
    if (access.kind == FileAccess::Kind::Missing)
        return path + " cannot be found: " + access.error;
    if (access.kind != FileAccess::Kind::Regular)
        return path + " is not a regular file";
    if (std::string why = writerRefusal(path, access); !why.empty())
        return why;
    const std::string named = folderOf(path);
    const std::string real = folderOf(sys::resolvedPath(path));
    for (const std::string& folder : {named, real}) {
        if (std::string why = folderRefusal(folder); !why.empty())
            return why;
    }
    return {};
}

} // namespace kestal
