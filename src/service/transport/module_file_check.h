#pragma once

#include <string>

namespace kestal {

// Why the module file at `path` must not be loaded, or nothing (empty) when it may. It must
// be a regular file (a pipe there would hang whoever reads it), and the file and its folder,
// as named and as the links lead, must belong to the user or to root and be writable by
// nobody else: a folder anyone can write is a folder anyone can put their own code into.
// Writable by the owner's primary group is allowed, as many desktops give each user a group
// of their own and a umask of 002.
std::string moduleFileRefusal(const std::string& path);

} // namespace kestal
