#pragma once

#include "service/transport/network_module.h"

#include <chrono>
#include <string>

namespace kestal {

// The network module's table, loaded on first use. A caller that comes while the module is
// being loaded (on the preload thread or another caller's) waits for that load to end, so
// no request ever runs without it. Null when the module cannot be used; the reason is
// logged once (kestal.module) and kept in networkModuleFailure().
const network::Functions* networkModule();
std::string networkModuleFailure();

// Starts loading the module on a thread of its own and returns at once; later calls do
// nothing. The window calls it right after its first frame, so that the module is loaded
// by the time of the first request while the first frame never waits for it.
void preloadNetworkModule();

// Whether no load is under way, waiting up to `wait` for one to end. The program asks this
// before it exits: a load that hangs (a module on a stalled file system) is not waited for.
bool networkModuleSettled(std::chrono::milliseconds wait);

// The module at `path`, when it is a network module of this very build; otherwise null,
// with the reason in `failure`. Nothing of a module of another build is called.
const network::Functions* loadNetworkModuleFrom(const std::string& path, std::string& failure);

// Tests only: from now on the network module is `functions`, or none for `failure`.
void replaceNetworkModule(const network::Functions* functions, const std::string& failure);

} // namespace kestal
