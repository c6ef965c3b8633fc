#pragma once

#include <string>

namespace kestal {

inline constexpr const char* ApplicationTitle = "Application Kestal Orvane";

// The per-user configuration directory, always ending with "/":
// $XDG_CONFIG_HOME/ when set and not empty, otherwise $HOME/.config/ (a relative
// .config/ when HOME is empty), followed by the application title and "/".
std::string configDirectory();

// Creates the directory with its missing parents, each made with mode 0700: the folder
// holds the settings, with the proxy password. The directory itself, when it was there
// already and belongs to the user, is made 0700 too. Failures are ignored by the callers.
bool makeDirectories(const std::string& path);

} // namespace kestal
