#pragma once

#include <cstddef>

namespace kestal::sys {

// Overwrites `size` bytes at `bytes` with zeros, in a way the compiler may not leave out
// because nothing reads them afterwards: for memory that held a secret.
void wipeMemory(void* bytes, std::size_t size) noexcept;

} // namespace kestal::sys
