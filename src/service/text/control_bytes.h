#pragma once

#include <algorithm>
#include <string_view>

namespace kestal {

// Which bytes count as control bytes. ASCII's control characters are the C0 codes 0x00 to
// 0x1F and DEL (0x7F); a rule that names the C0 codes alone, as JSON's escaping does, says
// so with C0Only. Bytes from 0x80 up are never control bytes here: they are parts of UTF-8.
enum class ControlSet {
    C0AndDelete,
    C0Only,
};

constexpr bool isControlByte(char c, ControlSet set = ControlSet::C0AndDelete) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || (b == 0x7F && set == ControlSet::C0AndDelete);
}

constexpr bool holdsControlByte(std::string_view text, ControlSet set = ControlSet::C0AndDelete) {
    return std::any_of(text.begin(), text.end(), [set](char c) { return isControlByte(c, set); });
}

} // namespace kestal
