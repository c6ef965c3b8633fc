#pragma once

#include <cstddef>
#include <string>

namespace kestal::demo {

// `length` letters and digits from the system's cryptographic generator: salts and tokens
// stand for secrets, so they must not be guessable from earlier ones.
std::string randomAlphanumeric(std::size_t length);

} // namespace kestal::demo
