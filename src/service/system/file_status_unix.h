#pragma once

// What the Unix halves of the seam share about a file's status, for the files that examine a
// path (file_access_unix.cpp) and those that examine what is held open (file_handle_unix.cpp)
// alike.
#include "service/system/file_access.h"

#include <string>
#include <sys/stat.h>

namespace kestal::sys {

// The file's access as the rules of this program ask it, from its status.
FileAccess accessOfStatus(const struct stat& status);

// The system's words for errno `error`.
std::string errorText(int error);

} // namespace kestal::sys
