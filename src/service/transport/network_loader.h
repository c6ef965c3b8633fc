#pragma once

#include "service/system/file_handle.h"
#include "service/transport/network_module.h"

#include <string>

namespace kestal {

// The network module's table, loaded on first use: a caller that comes while it is being
// loaded waits for that load, however long a slow disk makes it, so no request ever runs
// without it. Null when the module cannot be used (absent, refused, or failed to load); the
// reason is logged once (kestal.module) and kept in networkModuleFailure().
const network::Functions* networkModule();
std::string networkModuleFailure();

// Starts loading the module on a thread of Qt's pool and returns at once; later calls do
// nothing. The window calls it right after its first frame, so that the module is loaded
// by the time of the first request while the first frame never waits for it.
void preloadNetworkModule();
// Whether that load is still under way (a slow disk): the program's exit does not wait for it.
bool networkModuleLoading();

// The module at `path`, when it is a network module of this very build in a place that only
// its owner (the user or root) can write (module_file_check.h); otherwise null, with the
// reason in `failure`. Nothing of a module that is refused is run, and what runs is the very
// file that was checked, never a file beside it.
const network::Functions* loadNetworkModuleFrom(const std::string& path, std::string& failure);
// The same, of the module file that openCheckedModuleFile opened at `path` and accepted. A file
// that is loaded stays open for the rest of the run: Qt keeps a loaded library under the name
// it was given, /proc/self/fd/<n>, which must never come to mean another file.
const network::Functions* loadCheckedNetworkModule(sys::FileHandle file, const std::string& path,
                                                   std::string& failure);

// Tests only: from now on the network module is the one at `path`, loaded, refused and logged
// as the program's own is.
void useNetworkModuleFrom(const std::string& path);

// Tests only: from now on the network module is `functions`, or none for `failure`.
void replaceNetworkModule(const network::Functions* functions, const std::string& failure);

} // namespace kestal
