#pragma once

#include <string>

namespace kestal {

inline constexpr const char* ApplicationTitle = "Application Kestal Orvane";

// The per-user configuration directory, always ending with the separator: the folder under
// which the user's programs keep their settings (sys::userSettingsBase: on Unix
// $XDG_CONFIG_HOME/ when it is an absolute path, otherwise the home folder's .config/),
// followed by the application title. Never a relative path, which would put the settings,
// with the proxy password, wherever the program was started from: empty when no absolute
// base is known.
std::string configDirectory();

// Creates the directory with its missing parents, each the user's alone (mode 0700): the folder
// holds the settings, with the proxy password. The directory itself, when it was there
// already and belongs to the user, is made 0700 too. False when it cannot be made, or when
// it belongs to another user (who could have put settings of their own there): the caller
// then keeps nothing there and reads nothing from it; the reason goes to the log's warnings.
bool makeDirectories(const std::string& path);

} // namespace kestal
