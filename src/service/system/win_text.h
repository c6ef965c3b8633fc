#pragma once

// Windows only, inside the seam: the system speaks UTF-16 and numbers its errors; the program
// keeps UTF-8.
#include <string>
#include <string_view>

namespace kestal::sys::win {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view wide);
// The system's words for error `code` (GetLastError), in UTF-8, without the final line break.
std::string errorText(unsigned long code);

} // namespace kestal::sys::win
