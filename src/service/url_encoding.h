#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestal {

// Percent-encoding of the account service's GET query: the 70 unreserved characters
// (A-Z a-z 0-9 * - . : @ _ { }) stay, the space becomes %20, every other byte %XX.
std::string EncodeUrl(std::string_view s);

class DecodeUrlError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Inverse of EncodeUrl. "+" stays "+". Throws DecodeUrlError when a "%" is not followed
// by two hexadecimal digits (or by one that ends the text); nothing is returned then.
std::string DecodeUrl(std::string_view s);

} // namespace kestal
