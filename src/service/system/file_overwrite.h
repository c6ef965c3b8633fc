#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestal::sys {

// Writes `contents` over the user's regular file `path` from its first byte, where its bytes
// lie, flushes it, then cuts the file to its first `keep` bytes: the file never grows, so no
// room is asked of the disk, and no new file is made beside it. That works where
// writeAndReplace cannot (a full disk, a folder the user may not write in), but is not atomic:
// `contents` should be the new text padded to the file's old size with what its readers skip,
// so that a stop between the two steps leaves a whole text. False, with the reason in the
// system's words in `why`, when the file is missing, a link, someone else's, shorter than
// `contents`, or a step fails.
bool overwriteInPlace(const std::string& path, std::string_view contents, std::size_t keep,
                      std::string& why);

} // namespace kestal::sys
