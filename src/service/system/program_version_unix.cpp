/*
 * Copies the first four numbers of the build's FileVersion.
 */
#include "build_config.h"
#include "service/system/program_version.h"

namespace kestal::sys {

std::array<int, 4> programFileVersion() {
    const auto& v = build::FileVersion;
    return {v[0], v[1], v[2], v[3]};
}

} // namespace kestal::sys
