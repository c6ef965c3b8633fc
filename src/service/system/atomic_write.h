#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestal::sys {

// The temporary file's name is the target's, a marker of the caller's, and this many letters
// and digits chosen by the system.
inline constexpr std::size_t TemporaryUniqueLength = 6;

// Writes `contents` to a new temporary file beside `path` (named `path` + `marker` + the
// unique letters), the user's alone from its first byte, flushes it to the disk, and puts it
// in the place of `path` in one step, so that readers see the old file or the new one, never
// a part. False, leaving `path` as it was and no temporary file, when any step fails; `why`
// then says which, in the system's words.
bool writeAndReplace(const std::string& path, std::string_view marker, std::string_view contents,
                     std::string& why);

} // namespace kestal::sys
