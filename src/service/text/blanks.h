#pragma once

#include <string_view>

namespace kestal {

// The services' texts count every character of code 0x20 or below as a blank: the space,
// tabs, line breaks and the other control characters.
constexpr bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// `s` without blanks at either end.
constexpr std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace kestal
