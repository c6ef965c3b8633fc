#pragma once

#include <string_view>

namespace kestal::sys {

// Whether `text` is an IPv6 address as the system's resolver reads one, without brackets.
bool isIpv6Address(std::string_view text);

} // namespace kestal::sys
