/*
 * Converts text to and from percent-encoding one byte at a time, without regard to character
 * encoding, so a two-byte UTF-8 letter becomes two escapes. Encoding accepts any input, while
 * decoding throws on a malformed escape.
 */
#include "service/url_encoding.h"

#include <array>

namespace kestal {
namespace {

constexpr bool isUnreserved(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    constexpr std::string_view extra = "*-.:@_{}";
    return extra.find(static_cast<char>(c)) != std::string_view::npos;
}

// Takes both letter cases, though EncodeUrl writes capitals only; -1 marks a character that is no
// digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string EncodeUrl(std::string_view s) {
    static constexpr std::array<char, 16> hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string out;
    // Three characters per byte is the worst case, so the text never reallocates while growing.
    out.reserve(s.size() * 3);
    for (char ch : s) {
        // Unsigned, so that the shift below gives an index from 0 to 15: byte 0xE9 becomes "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

std::string DecodeUrl(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            ++i;
            continue;
        }
        // Up to two characters are read: a "%" and one digit that end the text still
        // form a number.
        const int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
        const bool oneDigitAtEnd = i + 2 == s.size();
        const int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
        if (hi < 0 || (lo < 0 && !oneDigitAtEnd))
            throw DecodeUrlError("invalid percent escape at offset " + std::to_string(i));
        // "%41" gives 4 * 16 + 1 = 65, "A"; a final "%4" gives byte 4, and the step of 3 then
        // passes the end and stops the loop.
        out.push_back(static_cast<char>(oneDigitAtEnd ? hi : hi * 16 + lo));
        i += 3;
    }
    return out;
}

} // namespace kestal
