#pragma once

#include <string>
#include <string_view>

namespace kestal {

// Standard Base64 (with "+", "/" and "=" padding, no line breaks).
std::string Base64(std::string_view bytes);

} // namespace kestal
