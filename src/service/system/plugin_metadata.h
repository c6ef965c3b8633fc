#pragma once

#include "service/system/file_handle.h"

#include <string>

namespace kestal::sys {

// The metadata that Qt's build tools put into a plugin, read from the file held open without
// loading anything of it: the payload of Qt's note, four bytes of header (the format's
// version, Qt's major and minor versions, the build's requirements) and then CBOR. Empty, with
// the reason in `why`, when the file holds none or is not a library of this system's kind.
// Qt's own reader takes a file name, which is what must not be trusted between the check and
// the load.
std::string pluginMetadata(const FileHandle& file, std::string& why);

} // namespace kestal::sys
