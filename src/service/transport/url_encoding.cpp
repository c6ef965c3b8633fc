/*
 * Converts text to and from percent escapes: encoding is left to appendEncodedUrl, while decoding
 * reads the hex digits here and throws DecodeUrlError on a malformed escape.
 */
#include "service/transport/url_encoding.h"

namespace kestal {
namespace {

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
    std::string out;
    out.reserve(s.size() * 3);
    appendEncodedUrl(s, out);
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
        // For a final "%4" the size is i + 2 and the digit alone gives byte 4; a final "%" has no
        // digit and is refused.
        const bool oneDigitAtEnd = i + 2 == s.size();
        const int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
        if (hi < 0 || (lo < 0 && !oneDigitAtEnd))
            throw DecodeUrlError("invalid percent escape at offset " + std::to_string(i));
        out.push_back(static_cast<char>(oneDigitAtEnd ? hi : hi * 16 + lo));
        // After a one-digit escape this steps one past the size, which the loop's "<" test still
        // ends on.
        i += 3;
    }
    return out;
}

} // namespace kestal
