#pragma once

#include "service/transport/network_module.h"

#include <string>

namespace kestal {

// The folder of the running program, as the file system names it; empty before the
// application object exists. Asked on the main thread where it can be.
std::string currentProgramFolder();

// Opens the network module the build provides: loaded from its place relative to
// `programFolder` (network_module_open.cpp), or linked into the program
// (network_module_linked.cpp). Null, with the reason in `failure`, when it cannot be used.
// Called once, by network_loader.cpp.
const network::Functions* openNetworkModule(const std::string& programFolder, std::string& failure);

} // namespace kestal
