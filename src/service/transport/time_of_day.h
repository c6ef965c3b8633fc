#pragma once

#include <cstdint>

namespace kestal {

// Local time of day in milliseconds since midnight (0 .. 86 399 999).
std::int32_t timeOfDayMs();

} // namespace kestal
