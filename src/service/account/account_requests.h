#pragma once

#include "service/text/secret_text.h"

#include <string>
#include <string_view>

namespace kestal {

// Request texts of the account service: JSON-like text in single quotes. The values the
// customer types and the token the service hands out are escaped, so that a quote or a
// backslash cannot end or change a member.
std::string escapeRequestValue(std::string_view typed);
std::string tokenRequestText();
std::string forgetPasswordRequestText(std::string_view token, std::string_view email);
// Holds the password, so it is built, escaped and kept in wiped memory only.
SecretText loginRequestText(std::string_view email, std::string_view password);

// "maps=" followed by the URL-encoded request text: the GET query and the POST body alike.
std::string mapsField(std::string_view requestText);
SecretText mapsField(const SecretText& requestText);

} // namespace kestal
