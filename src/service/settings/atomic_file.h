#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kestal {

// Writes `contents` to a temporary file (mode 0600) in the folder of `path` and renames it
// over `path`, so that readers see the old file or the new one, never a part. Returns false,
// leaving `path` untouched, when any step fails; `why` then says which (the system's words).
// Writers of one folder hold its FolderLock around the write, so that a copy of the program
// starting meanwhile can tell their temporary files from leftovers.
bool writeFileAtomically(const std::string& path, std::string_view contents,
                         std::string* why = nullptr);

// How old a temporary file must be to count as left over when another copy of the program
// may be writing in the folder.
inline constexpr std::chrono::minutes LeftoverAge{10};

// Removes the temporary files that an interrupted writeFileAtomically left in `folder`
// (its own naming pattern only; nothing else is touched). When another copy of the program
// holds the folder's lock, it may be writing one of them: only those older than
// LeftoverAge go then.
void removeLeftoverTemporaryFiles(const std::string& folder);

} // namespace kestal
