#pragma once

#include <string>

namespace kestal::test {

// A PNG picture of one colour, made with libpng.
std::string pngPicture(unsigned width, unsigned height);

// `png` with the size in its header replaced (and the header's checksum made right again),
// as a hostile server would send a picture that claims to be huge.
std::string withDeclaredSize(std::string png, unsigned width, unsigned height);

} // namespace kestal::test
