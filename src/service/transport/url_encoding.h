#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestal {

// Percent-encoding of the account service's GET query: the 70 unreserved characters
// (A-Z a-z 0-9 * - . : @ _ { }) stay, the space becomes %20, every other byte %XX.
std::string EncodeUrl(std::string_view s);

constexpr bool isUnreservedInUrl(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("*-.:@_{}").find(static_cast<char>(c)) != std::string_view::npos;
}

// EncodeUrl appending to any text type (a SecretText for a request that holds a password).
template <class Out>
void appendEncodedUrl(std::string_view s, Out& out) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreservedInUrl(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
}

class DecodeUrlError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Inverse of EncodeUrl. "+" stays "+". Throws DecodeUrlError when a "%" is not followed
// by two hexadecimal digits (or by one that ends the text); nothing is returned then.
std::string DecodeUrl(std::string_view s);

} // namespace kestal
