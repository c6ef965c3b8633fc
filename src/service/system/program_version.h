#pragma once

#include <array>

namespace kestal::sys {

// The four numbers of the running program's file version: on Windows from the program's
// version resource (all four zero when it has none), elsewhere the numbers the build compiled
// in, which stand for that resource.
std::array<int, 4> programFileVersion();

} // namespace kestal::sys
