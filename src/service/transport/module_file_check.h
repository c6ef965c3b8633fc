#pragma once

#include "service/system/file_handle.h"

#include <string>

namespace kestal {

// The module file at `path`, opened once, without following a link, and examined on what was
// opened, as OpenSSH's safe_path examines what it trusts: it must be a regular file (a pipe
// there would hang whoever reads it), and it, its folder and every folder above it up to the
// root must belong to the user or to root and be writable by nobody else, since whoever may
// write one of them may put their own code in its place. A folder whose entries only their
// owners may rename or remove (sticky, as /tmp) may be open to all. Writable by a group of the
// owner alone is allowed, as desktops that give each user a group of their own give them a
// umask of 002; a group shared with other users is not. The folders are taken as their links
// lead when the check begins, and then walked from the root, each opened in the one before
// it: a folder swapped afterwards changes nothing of what is checked or loaded.
struct CheckedModuleFile {
    sys::FileHandle file; // open, when it may be loaded
    std::string refusal;  // why it may not, otherwise
};
CheckedModuleFile openCheckedModuleFile(const std::string& path);

// Only the reason: empty when the file at `path` may be loaded.
std::string moduleFileRefusal(const std::string& path);

} // namespace kestal
