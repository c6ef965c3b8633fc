#include "service/settings/config_dir.h"

#include "service/log_categories.h"
#include "service/system/file_access.h"
#include "service/system/native_path.h"
#include "service/system/user_folders.h"

#include <filesystem>

namespace kestal {
namespace {

// Every folder of the path that is missing, from the outermost in, each the user's alone.
bool makeMissingFolders(const std::string& path) {
    std::filesystem::path folder;
    for (const std::filesystem::path& part : sys::fileSystemPath(path)) {
        folder /= part;
        if (!part.empty() && !sys::makeFolder(sys::pathString(folder)))
            return false;
    }
    return true;
}

// Whether the folder belongs to the user; otherwise says so.
bool ownedByUser(const std::string& path) {
    const sys::FileAccess access = sys::fileAccess(path);
    if (access.kind == sys::FileAccess::Kind::Missing)
        return false;
    if (access.owner == sys::FileAccess::Owner::User)
        return true;
    qCWarning(lcSettings) << "settings folder" << sys::pathText(path)
                          << "not used: it belongs to another user";
    return false;
}

// The folder holds the proxy password and who the customer is: one that an earlier version,
// a copy or the customer made readable by others is made the user's alone again. Only the
// folder itself, only when it is a real folder of the user's own.
void makePrivate(const std::string& path) {
    const sys::FileAccess access = sys::fileAccessOfLink(path);
    if (access.kind != sys::FileAccess::Kind::Folder ||
        access.owner != sys::FileAccess::Owner::User || access.privateToOwner)
        return;
    if (std::string why; sys::makePrivateToOwner(path, why))
        qCInfo(lcSettings) << "settings folder made private to its owner";
    else
        qCWarning(lcSettings) << "settings folder cannot be made private:" << why.c_str();
}

} // namespace

std::string configDirectory() {
    const std::string base = sys::userSettingsBase();
    if (base.empty())
        return {};
    return base + ApplicationTitle + "/";
}

bool makeDirectories(const std::string& path) {
    if (path.empty())
        return false;
    if (!makeMissingFolders(path) || sys::fileAccess(path).kind != sys::FileAccess::Kind::Folder ||
        !ownedByUser(path))
        return false;
    makePrivate(path);
    return true;
}

} // namespace kestal
