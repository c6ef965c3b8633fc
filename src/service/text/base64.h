#pragma once

#include <string>
#include <string_view>

namespace kestal {

// Standard base64 (with "+", "/" and "=" padding, no line breaks).
std::string base64(std::string_view bytes);

} // namespace kestal
