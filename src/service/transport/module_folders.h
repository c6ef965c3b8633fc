#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestal {

// The folders the network module may be loaded from: the entries of the program's own run
// path (`runPath`, as the dynamic section holds it, entries separated by ":") that are
// absolute, or relative to the program's folder `origin` through $ORIGIN or ${ORIGIN}.
// An empty entry (the current folder to the dynamic loader), a relative one and one with
// any other token are left out, so that where the process was started from, or what its
// environment says, never chooses the code that it runs.
std::vector<std::string> moduleFolders(std::string_view runPath, std::string_view origin);

} // namespace kestal
