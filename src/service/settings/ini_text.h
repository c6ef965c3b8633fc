#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestal {

// The INI text of the settings file, as bytes in memory; IniFile reads and writes the file
// around these. A line ends at LF, and a CR before it is dropped. Spaces around keys and
// values are dropped; section and key names match without regard to case; only the first
// section of a name, and the first line of a key in it, count.

// Value of `key` in `section`, or nothing when the section or the key is missing. The view
// points into `text`.
std::optional<std::string_view> iniValue(std::string_view text, std::string_view section,
                                         std::string_view key);

// `text` with `key` of `section` set to `value`, every other section, key and line kept in
// its order and every line ended by LF. A key of the file keeps its own spelling; a missing
// key goes after the last key of its section, a missing section at the end. `key` and
// `value` must hold no CR, LF or NUL: they would add lines of their own.
std::string iniTextWithValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

} // namespace kestal
