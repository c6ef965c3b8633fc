#pragma once

#include <string>
#include <string_view>

namespace kestal {

// The icon of a topic: its URL is the stem from the topic list + "_33x30.png"; the cache
// file is named after the MD5 digest of the URL's last non-empty "/" part.
std::string iconUrl(std::string_view stem);
std::string iconName(std::string_view iconUrl);
std::string iconFileName(std::string_view iconName); // 32 lower-case hex digits + ".png"

// Larger icons are refused: the menu shows them at 33 x 30.
inline constexpr unsigned MaxIconSide = 256;

// Whether `bytes` decode completely as a PNG picture of at most MaxIconSide pixels a side.
// The size is checked from the header before any pixel is decoded.
bool isUsableIcon(std::string_view bytes);

// Writes a downloaded icon into the cache only when it is usable, through a temporary file
// renamed into place; anything else leaves no file. Returns whether the file was written,
// and otherwise says why in `why` when given.
bool storeIcon(const std::string& path, std::string_view bytes, std::string* why = nullptr);

// The bytes of the cached icon at `path`, read by the file system's own name for it: empty
// when there is none, when the file is not a usable icon, or when it may have been put there
// by someone else (settings/own_file.h; the log says so then), so that no picture decoder is
// handed a broken or planted file.
std::string cachedIcon(const std::string& path);
// Whether the cache holds an icon at `path` that is the user's own: one planted by someone
// else is fetched again, which replaces it.
bool iconCached(const std::string& path);

// Icons that could not be fetched during this run of the program, by cache path: they are
// not asked for again before the next start. Safe from several threads.
bool iconFailed(const std::string& path);
void markIconFailed(const std::string& path);

} // namespace kestal
