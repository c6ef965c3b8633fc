#pragma once

#include <string>
#include <string_view>

namespace kestal {

// The icon of a topic: its URL is the stem from the topic list + "_33x30.png"; the cache
// file is named after the MD5 digest of the URL's last non-empty "/" part.
std::string IconUrl(std::string_view stem);
std::string IconName(std::string_view iconUrl);
std::string IconFileName(std::string_view iconName); // 32 lower-case hex digits + ".png"

bool IsPng(std::string_view bytes);

// Writes a downloaded icon into the cache only when it is a PNG picture, through a
// temporary file renamed into place; anything else leaves no file, so that it is fetched
// again next time. Returns whether the file was written.
bool StoreIcon(const std::string& path, std::string_view bytes);

} // namespace kestal
