#pragma once

#include <QChar>
#include <algorithm>
#include <iterator>
#include <string_view>

namespace kestal {

// The services' texts and the login fields count every character of code 0x20 or below as a
// blank: the space, tabs, line breaks and the other control characters.
constexpr bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
constexpr bool isBlank(QChar c) {
    return c.unicode() <= 0x20;
}

// Whether `text` holds blanks only, or nothing: what is left once they are trimmed from both
// ends is empty. It reads the text where it is, without a copy, as it is also asked of the
// password.
template <class Text>
bool isBlankText(const Text& text) {
    return std::all_of(std::begin(text), std::end(text), [](auto c) { return isBlank(c); });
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
