#pragma once

// Windows only, inside the seam: who the user is, and access lists that admit the user alone.
#include "service/system/file_access.h"

#include <memory>
#include <string>

namespace kestal::sys::win {

// The user this process runs as, as a security identifier in its text form ("S-1-5-21-...").
const std::string& currentUserSid();
// Whether the identifier names the system's own accounts (SYSTEM, the Administrators group,
// the installer service), which may write anything anyway.
bool isSystemSid(const void* sid);
// Whether the process `processId` runs as this process's user.
bool processOfCurrentUser(unsigned long processId);

// What the open file or folder `file` (a HANDLE opened with READ_CONTROL) is, whose, and who
// else may write it; a link there, opened as itself, is FileAccess::Kind::Other when
// `linkIsOther`.
FileAccess accessOfHandle(void* file, bool linkIsOther);

// A security descriptor whose access list, protected from inheritance, grants everything to
// the user, the system and the administrators and nothing to anyone else; for what it is
// given to (a folder: its files and folders inherit it). Null when it cannot be made.
struct LocalFreeDeleter {
    void operator()(void* memory) const;
};
using SecurityDescriptor = std::unique_ptr<void, LocalFreeDeleter>;
SecurityDescriptor privateSecurityDescriptor(bool folder);

} // namespace kestal::sys::win
