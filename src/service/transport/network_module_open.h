#pragma once

#include "service/transport/network_module.h"

#include <string>

namespace kestal {

// Opens the network module the build provides: loaded from the program's own folders
// (network_module_open.cpp), or linked into the program (network_module_linked.cpp). Null,
// with the reason in `failure`, when it cannot be used. Called once, by network_loader.cpp.
const network::Functions* openNetworkModule(std::string& failure);

} // namespace kestal
