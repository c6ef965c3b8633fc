#pragma once

#include <algorithm>
#include <string_view>

namespace kestal {

// Letter case in the ASCII range only: the names compared this way (INI sections and keys,
// URL schemes and hosts, the topic list's "null") are ASCII, and a locale must not change
// how they match.
constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace kestal
