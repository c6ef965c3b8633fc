#pragma once

#include <string>

namespace kestal::sys {

// The folder under which the user's programs keep their settings, ending with the system's
// separator, always an absolute path: on Unix $XDG_CONFIG_HOME when it is one, otherwise the
// home folder's .config (the home folder is $HOME when it is absolute, otherwise the user
// database's). A relative path would put the settings, with the proxy password, wherever the
// program was started from: empty when no absolute base is known.
std::string userSettingsBase();

// The folder the system gives the user for sockets and locks of running programs ($XDG_RUNTIME_DIR
// on Unix), ending with the separator; empty when there is none. Whether only the user may
// enter it is for the caller to check.
std::string userRuntimeFolder();

} // namespace kestal::sys
