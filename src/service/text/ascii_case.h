#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace kestal {

// Letter case in the ASCII range only: the names compared this way (INI sections and keys,
// URL schemes and hosts, the topic list's "null") are ASCII, and a locale must not change
// how they match (in a Turkish locale the C library lower-cases "I" to a dotless "ı").
constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters and digits of ASCII alone, as the C library's tests are in the "C" locale only.
constexpr bool isAsciiLetterOrDigit(char c) {
    const char lower = asciiLower(c);
    return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9');
}

// `text` with its ASCII capitals in lower case; every other byte as it is.
inline std::string asciiLowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

} // namespace kestal
