#pragma once

#include <string>
#include <string_view>

namespace kestal {

// Writes `contents` to a temporary file (mode 0600) in the folder of `path` and renames it
// over `path`, so that readers see the old file or the new one, never a part. Returns false,
// leaving `path` untouched, when any step fails.
bool writeFileAtomically(const std::string& path, std::string_view contents);

// Removes the temporary files that an interrupted writeFileAtomically left in `folder`
// (its own naming pattern only; nothing else is touched).
void removeLeftoverTemporaryFiles(const std::string& folder);

} // namespace kestal
